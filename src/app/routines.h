#pragma once
// Small routines shared by forms and the data layer: amount formatting, the
// launcher of the suite's other programs, the server's date, text to
// Boolean, date format texts, the folder chooser, file tests and copy, the
// decimal separator and opening a document with the shell.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/basic/date.h"

namespace app {

// Formats the amount text `importe` with `decimales` decimals (-1: the
// configured gCantidadDecimales, 0: the regional setting, -2: none, -3: the
// text unchanged), grouped in thousands when `conMiles`. An `ancho` above 0
// fits the text to that width (at most 25; the caller's variable changes too).
std::string FmtMoneda(const std::string& importe, int decimales, bool conMiles, int16_t& ancho);
std::string FmtMoneda(const std::string& importe, int decimales, bool conMiles = true);

// Starts another program of the suite with the current connection and user
// on its command line. `parametros` holding a blank keeps only the text after
// the first blank (the caller's variable too). `idProceso` receives the
// started program's identifier, 0 when it could not be started.
void MenuExes(const std::string& exe, std::string& parametros, int32_t& idProceso);

// How MenuExes starts a program: `exe` is the program's path, `cmdline` the
// whole command line (the path followed by the parameter tail). Returns the
// process identifier, 0 when nothing was started; throws
// basic::RuntimeError 53 when the program does not exist on this machine,
// 70 when it is there but cannot be run here.
using ProgramLauncher = std::function<int32_t(const std::string& exe, const std::string& cmdline)>;
// nullptr (an empty function) restores the system's launcher.
void SetProgramLauncher(ProgramLauncher launcher);

// The main server's date and time; falls back to the day setting or the
// machine's clock. Never fails.
basic::Date ObtenerFechaServidor();

// Text to Boolean with a default; an empty `texto` becomes "0".
bool ValorLogico(std::string& texto, bool porDefecto);

std::string FormatoFechaHora();  // "dd/mm/yy hh:mm"
std::string FormatoFecha();      // "dd/mm/yy"
std::string FormatoHora();       // "hh:mm"

// The folder-browse dialog ("Select Directory"); "" when cancelled.
std::string SeleccionarDirectorio();

// True when the file can be opened for reading.
bool ExisteArchivo(const std::string& ruta);
// As ExisteArchivo, after removing every double quote from the path.
bool PuedeAbrirArchivo(const std::string& ruta);
// Copies `origen` to `destino`; False on any failure, and when both name the
// same file (which is then left intact).
bool CopiarArchivo(const std::string& origen, const std::string& destino);

// "," when the regional profile writes decimals with a comma, else ".".
std::string ObtenerSeparadorDecimal();

// A number as a 16-bit integer, as the runtime assigns it: nearest, halves to
// the even neighbour; beyond the range raises 6.
int16_t Entero16(double valor);
// The number at the start of a text (the runtime's Val) as a 16-bit integer.
int16_t NumeroEntero16(const std::string& texto);

// Opens a document with the desktop's associated program.
void AbrirDocumento(const std::string& ruta, bool minimizado);

}  // namespace app
