#pragma once
// The free numeric article identifier: the first hole in the numbering of
// the blank-led (numeric) identifiers, else the proposed code, checked
// against every code an article answers to.
#include <optional>
#include <string>

namespace data {
class DB_Dll;
}

namespace articles {

struct CodigoLibre {
  std::string codigo;                // the code to use
  std::optional<std::string> hueco;  // the hole found, when there is one
};

// Identifiers above 1 are read in ascending order, in pieces of `tramo` rows
// (memory does not grow with the table); the walk lets the event loop run at
// most every 50 ms, without user input. A non-numeric identifier is passed
// over and no hole is reported across it. With no identifier above 1 the
// proposed code is returned as it came. A code some article already answers
// to is replaced by the highest numeric identifier + 1, checked again (three
// rounds at most).
CodigoLibre BuscarCodigoLibre(data::DB_Dll& db, const std::string& Codigo, int tramo = 5000);

}  // namespace articles
