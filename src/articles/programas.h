#pragma once
// The suite's programs whose name changes what the article form does.
#include <string>

namespace articles {

// The executable name of the suite's purchases program.
inline constexpr const char* kProgramaCompras = "compras";

// True when the running program is the purchases program (its executable
// name compared without regard to case).
bool EsProgramaCompras();

}  // namespace articles
