#pragma once
// The operating system's error texts in the operator's language. The
// program's messages are Spanish; the C library's texts follow the process
// locale, which stays "C" so that numbers and dates convert the same
// everywhere. Every message that carries an operating-system error takes its
// text from here.
#include <string>

namespace basic {

// The Spanish text of the error number `numero` (an errno value), for
// example "No existe el archivo o el directorio" for ENOENT; an unknown
// number gives "Error del sistema <n>".
std::string TextoErrorSistema(int numero);

}  // namespace basic
