#pragma once
// The log-in context values the data layer reads. Start-up sets them; until
// then they hold their empty values.
#include <string>

namespace data {

// The application user and that user's password (the access form is
// prefilled with them; the administrator flag is read for the user).
inline std::string gUsuarioActual;
inline std::string gClaveUsuario;

// The company setting "SS_CONFIDENCIALIDAD" is "SI": statements on the
// accounting entries are redirected to the restricted views too.
inline bool gConfidencialidad = false;

}  // namespace data
