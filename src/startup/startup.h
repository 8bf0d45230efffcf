#pragma once
// Start-up: from the parameter string of the command line to a validated
// user on an open connection (IniciarAplicacion), then the main form (Main).
// It sits above the subsystems it brings up: the application frame, the
// query driver and its masks.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace startup {

// The items of a parameter string: "@Key=value;" each, in any order, keys
// in any letter case, blanks allowed around the "=" and between items.
struct ParametrosInicio {
  std::string parametroAdicional;             // "@ParametroAdicional"
  std::string menu;                           // "@Menu"
  std::string servidor;                       // "@Server"
  std::string baseDatos;                      // "@DbName"
  std::string usuario;                        // "@Usuario"
  std::optional<std::string> usuarioLogeado;  // "@UsuarioLogeado"
  std::optional<std::string> password;        // "@Password"
  std::string caja = "1";                     // "@Caja"
};

// The value of `clave` in `parametros`, nullopt when the key is absent. The
// first occurrence of the key counts where it is not part of a longer word
// ("@Usuario" is not found inside "@UsuarioLogeado"). The value runs from
// after the key to the next ";" (or the end of the text); the "=" after the
// key and the outer blanks are dropped, an "=" inside the value is kept.
std::optional<std::string> ValorParametro(std::string_view parametros, std::string_view clave);

// Every item of the parameter string.
ParametrosInicio LeerParametros(std::string_view parametros);

// The application user the parameter string names: "@UsuarioLogeado", else
// (absent or blank) "@Usuario", trimmed.
std::string UsuarioDeParametros(const ParametrosInicio& p);

// The marker that stands for the password of a user already logged in to the
// suite: "@Password" equal to "@DbName".
inline constexpr const char* kMarcaClaveSuite = "~ ~";

// The password the parameter string gives the user: the marker when
// "@Password" equals a non-empty "@DbName" (any case), else "@Password";
// nullopt without "@Password" (the user's password is left as it is).
std::optional<std::string> ClaveDeParametros(const ParametrosInicio& p);

// The process command line: main() sets it from its arguments, joined by
// blanks.
void FijarLineaComando(std::string linea);
void FijarLineaComando(int argc, char** argv);
const std::string& LineaComando();

// The program's help file, set at start-up.
const std::string& ArchivoAyuda();

// The parameter string built from the workstation's connection in the INI
// file (section "<PC>|<USER>BaseDeDatos").
std::string ParametrosDesdeIni(const std::string& archivoIni);

// Points the query driver at "consultas.kdw" in `carpeta` (an existing file
// of any letter case is used as it is) and writes the default masks when
// there is none. A mask file that cannot be written is reported and logged;
// start-up goes on without it.
void PrepararMascarasConsultas(const std::string& carpeta);

// Brings the program up: progress notice, parameter string (or, with
// `usarIni` and no parameters, the INI file), connection, statistics
// connection, query masks, company settings, the log-in (at most three
// attempts through the access form) and the access row. Returns with a
// validated user and an open connection, or ends the program (through
// basic::EndProgram). `parametros` empty: the process command line.
// `cadenaConexion` may be filled for an Oracle server.
void IniciarAplicacion(bool usarIni, const std::string& parametros, std::string& cadenaConexion,
                       long tipoCursor);

// True when the additional parameter asks for the request-files form.
bool EsSolicitud(std::string_view parametroAdicional);

// The two main forms are built above this library: the program registers
// their factories before Main runs. Each returns a new, unshown form.
using FabricaFormulario = std::function<QWidget*()>;
void SetFormularioPrincipalFactory(FabricaFormulario resultadoFaena, FabricaFormulario solicitud);

// The entry point: IniciarAplicacion, then the main form shown modeless
// (deleted when it closes). Returns that form.
QWidget* Main();

}  // namespace startup
