#pragma once
// The column-width file CONSULTASLEN.KDW: one line per table or view,
// "table","w1|w2|...|" in the ANSI code page with CR LF, the widths in twips
// in column order. A look-up opens with the widths stored for its table; the
// list form stores the operator's widths, and the tropa masks store their
// defaults. The file is rewritten whole through CONSULTASLEN.AUX.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace query {

inline constexpr char kArchivoAnchos[] = "CONSULTASLEN.KDW";
inline constexpr char kArchivoAnchosNuevo[] = "CONSULTASLEN.AUX";

// The width file of the data folder, found whatever the case of its name. A
// lone CONSULTASLEN.AUX (a rewrite that stopped before its rename left it)
// stands for it. nullopt when there is neither.
std::optional<std::string> ArchivoAnchos();

// One stored width read the same way on every machine: digits with "." or
// "," as the decimal point, no grouping, blanks around ignored; an empty
// entry reads 0. nullopt for anything else.
std::optional<double> LeerAncho(std::string_view texto);

// The widths stored for `tabla` (compared without regard to case), in column
// order. Every line of the table is applied in file order, each setting as
// many leading columns as it has readable widths (a width ends with "|"; the
// first unreadable one ends the line), so a later line wins. Empty when
// there is no file, no line or the file cannot be read; never raises.
std::vector<double> AnchosConsulta(std::string_view tabla);

// `actual` (the width file's bytes) with the lines of `tabla` removed, the
// other lines kept in order, and the line of `tabla` with `anchos` last.
std::string ReemplazarAnchos(std::string_view actual, std::string_view tabla,
                             std::string_view anchos);

// Stores `anchos` (every width followed by "|") as the widths of `tabla`,
// replacing its lines. The new file, CONSULTASLEN.AUX, is complete on disk
// before it takes the width file's place (a power cut may bring back the
// widths stored before, never a damaged file), and another program storing
// widths in the same folder waits for this one. Raises RuntimeError on
// failure, leaving the width file as it was.
void GuardarAnchosConsulta(const std::string& tabla, const std::string& anchos);

// The same, never raising: a failure leaves the width file as it was.
void GrabarAnchosConsulta(const std::string& Tabla, const std::string& Anchos);

}  // namespace query
