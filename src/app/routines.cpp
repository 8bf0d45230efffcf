/*
 * Gathers conversions, file checks and program launching that keep just one value of their own
 * between calls: the installed launcher. MenuExes builds a command line from the current
 * connection and user, then hands it to that launcher or, when none is installed, to
 * LanzarPrograma, which finds the file and starts it detached. Failures come back in different
 * ways: the file routines answer false, the server date moves on to its next source, and the
 * 16-bit conversions throw. Settings are read from globals at call time, so gCantidadDecimales
 * must be loaded before an amount is formatted with -1 decimals.
 */
#include "app/routines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <cerrno>
#include <cmath>
#include <vector>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/globals.h"
#include "app/settings.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"

namespace app {

namespace {

// Fractional digits of the plant's regional settings (the amount default when
// no decimals are asked for).
constexpr int kDecimalesRegionales = 2;

// The runtime's "Permission denied": a program that is there but cannot run.
constexpr long kPermisoDenegado = 70;

// The widest text FmtMoneda fits an amount to.
constexpr int16_t kAnchoMaximo = 25;

// The amount with `dec` decimals, grouped with the regional thousands
// separator when asked. Currency keeps four decimals; more are zeros.
std::string FormatearImporte(basic::Currency valor, int dec, bool conMiles) {
  const basic::RegionalProfile& perfil = basic::Regional();
  // Format is asked for at most four decimals and the rest is padded as text: with dec 6, 1.2345
  // becomes "1.234500".
  const int hasta4 = dec > 4 ? 4 : dec;
  std::string texto = valor.Format(hasta4, perfil.decimal, conMiles ? perfil.grouping : 0);
  if (dec > 4) texto.append(static_cast<size_t>(dec - 4), '0');
  return texto;
}

// Holds the launcher that SetProgramLauncher replaces and MenuExes reads. It starts empty, which
// MenuExes takes as "use LanzarPrograma".
ProgramLauncher& LanzadorInstalado() {
  static ProgramLauncher lanzador;
  return lanzador;
}

// The file of `ruta` on disk: the path as given, else a file of the same
// folder whose name differs only in case.
std::string BuscarArchivo(const std::string& ruta) {
  struct stat st {};
  if (::stat(ruta.c_str(), &st) == 0) return ruta;
  // Only the last part of the path is matched without regard to case; the folder must be spelled
  // as on disk. No match, or a folder that cannot be opened, gives "".
  const auto barra = ruta.find_last_of('/');
  const std::string carpeta = barra == std::string::npos ? "." : ruta.substr(0, barra);
  const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  std::string encontrado;
  if (DIR* dir = ::opendir(carpeta.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      if (basic::EqualsNoCase(e->d_name, nombre)) {
        encontrado = (barra == std::string::npos ? std::string() : carpeta + "/") + e->d_name;
        break;
      }
    }
    ::closedir(dir);
  }
  return encontrado;
}

// The system's launcher: starts the program with the parameter tail as its
// one argument, as the suite's programs read their command line.
int32_t LanzarPrograma(const std::string& exe, const std::string& cmdline) {
  std::string ruta = exe;
  // Swapping the slashes keeps the length, and the tail below is cut by the length of `exe`
  // itself, not of the name found on disk.
  for (char& c : ruta) {
    if (c == '\\') c = '/';
  }
  const std::string archivo = BuscarArchivo(ruta);
  if (archivo.empty()) {
    throw basic::RuntimeError(basic::err::kFileNotFound,
                              "El programa " + exe + " no existe en este equipo",
                              NombreEjecutable());
  }
  if (::access(archivo.c_str(), X_OK) != 0) {
    throw basic::RuntimeError(kPermisoDenegado,
                              "El programa " + exe + " no se puede ejecutar en este equipo",
                              NombreEjecutable());
  }
  // Relies on `cmdline` beginning with exactly `exe`, as MenuExes builds it. A command line no
  // longer than the path gives an empty argument.
  const std::string cola = cmdline.size() > exe.size() ? cmdline.substr(exe.size()) : std::string();
  // Detached: the program lives on by itself and leaves nothing to reap here.
  qint64 pid = 0;
  // The tail goes as a single list element, so its blanks and semicolons do not split it into
  // several arguments. A failed start returns 0, which MenuExes turns into its message box.
  if (!QProcess::startDetached(QString::fromStdString(archivo), {QString::fromStdString(cola)},
                               QString(), &pid)) {
    return 0;
  }
  return static_cast<int32_t>(pid);
}

// A date-time column as the server gave it, to the second.
std::optional<basic::Date> ComoFecha(const basic::Variant& valor) {
  if (valor.Type() == basic::VarType::Date) return valor.AsDate();
  if (valor.IsString()) {
    // ISO text is tried before the regional reading, so a server date such as 2024-03-04 does not
    // depend on the regional day and month order.
    if (auto iso = basic::Date::ParseIso(valor.AsString())) return iso;
    return basic::ParseDate(valor.AsString());
  }
  // No value is not an error here: ObtenerFechaServidor then goes to its next source.
  if (valor.IsNull() || valor.IsEmpty()) return std::nullopt;
  return valor.ToDate();
}

}  // namespace

int16_t Entero16(double valor) {
  const double redondo = std::nearbyint(valor);
  // The range is tested after rounding, so 32767.4 fits and 32767.5, which rounds to 32768,
  // overflows. The negated form also rejects NaN, for which both comparisons are false.
  if (!(redondo >= -32768.0 && redondo <= 32767.0)) throw basic::RuntimeError(6, "Overflow");
  return static_cast<int16_t>(redondo);
}

int16_t NumeroEntero16(const std::string& texto) { return Entero16(basic::LeadingNumber(texto)); }

std::string FmtMoneda(const std::string& importe, int decimales, bool conMiles, int16_t& ancho) {
  // Leaves before the conversion to currency, so text that is no number passes through as well.
  if (decimales == -3) return importe;
  int dec = decimales;
  // The order of these tests matters. A configured 0 goes on to become 2 and a configured -2
  // becomes 0; were -2 turned into 0 before the test for 0, "none" would end up as two decimals.
  // Other negatives reach the throw.
  if (dec == -1) dec = NumeroEntero16(gCantidadDecimales);
  if (dec == 0) dec = kDecimalesRegionales;
  if (dec == -2) dec = 0;
  if (dec < 0)
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Invalid procedure call or argument");

  basic::Currency valor = vexo2::gFunciones().ConvertirAMoneda(importe);
  std::string texto = FormatearImporte(valor, dec, conMiles);
  // With no decimals, a separator left at the end is dropped, so "1500," becomes "1500".
  if (dec == 0 && !texto.empty() && (texto.back() == '.' || texto.back() == ',')) texto.pop_back();

  // The limit is written back before fitting: a caller passing 40 finds 25 in its variable. Zero
  // or a negative width leaves the text as it is.
  if (ancho > 0) {
    if (ancho > kAnchoMaximo) ancho = kAnchoMaximo;
    texto = vexo2::gFunciones().CompletarAncho(texto, ancho);
  }
  return texto;
}

std::string FmtMoneda(const std::string& importe, int decimales, bool conMiles) {
  // A width of 0 switches the fitting off.
  int16_t ancho = 0;
  return FmtMoneda(importe, decimales, conMiles, ancho);
}

void SetProgramLauncher(ProgramLauncher launcher) { LanzadorInstalado() = std::move(launcher); }

void MenuExes(const std::string& exe, std::string& parametros, int32_t& idProceso) {
  std::string programa;
  std::string linea;
  basic::RunSteps(
      {
          [&] {
            // Runs before the command line is built, so the shortened text is what the program
            // receives: "A B C" becomes "B C", and text without a blank stays whole.
            const auto blanco = parametros.find(' ');
            if (blanco != std::string::npos) parametros = parametros.substr(blanco + 1);
          },
          [&] {
            data::DB_Dll& db = data::gDB_Dll();
            const std::string cola =
                " ; @server=" + db.gServidor + "; @dbname=" + db.gDBName +
                "; @usuario=" + data::gUsuarioActual + "; @Password=" + data::gClaveUsuario +
                "; @ParametroAdicional=" + parametros +
                "; vexo@ ; @UsuarioLogeado = " + data::gUsuarioActual + "; @Caja=" + gCaja + ";";
            // A name with a backslash loses its first six characters and is used without the
            // program folder. One containing "SHELL" loses six too but gets the folder in front:
            // "SHELL abc" gives the folder plus "abc". Any other name is appended to the folder
            // whole.
            if (exe.find('\\') != std::string::npos) {
              programa = exe.size() > 6 ? exe.substr(6) : std::string();
            } else {
              const std::string carpeta =
                  vexo2::gFunciones().CompletarRuta(basic::GetHost().ProgramFolder());
              const bool conShell = basic::ToUpper(exe).find("SHELL") != std::string::npos;
              programa =
                  carpeta + (conShell ? (exe.size() > 6 ? exe.substr(6) : std::string()) : exe);
            }
            // The path must stay an exact prefix of the line, since LanzarPrograma finds the tail
            // by skipping that many characters.
            linea = programa + cola;
          },
          [&] {
            // Cleared first, so a launch that throws leaves 0 and not the caller's earlier
            // identifier.
            idProceso = 0;
            const ProgramLauncher& lanzador = LanzadorInstalado();
            idProceso = lanzador ? lanzador(programa, linea) : LanzarPrograma(programa, linea);
          },
          [&] {
            if (idProceso == 0) {
              ui::GetPrompts().MsgBox(
                  "Opcion no Implementada!\r\nComuniquese con su proveedor de sistemas",
                  ui::kCritical, "Atenci\xC3\xB3n");
            }
          },
      },
      ReportarErrorEnPasos("MenuExes"));
}

basic::Date ObtenerFechaServidor() {
  std::optional<basic::Date> fecha;
  try {
    adodb::Recordset rs;
    data::gDB_Dll().AbrirRecordset("select  getDate() as fecha", rs);
    // A closed recordset means the query failed and Bof that it gave no row; in both cases `fecha`
    // stays empty and the fallbacks below are tried.
    if (rs.State() != 0 && !rs.Bof()) fecha = ComoFecha(rs.Fields()["Fecha"].Value());
    data::gDB_Dll().CierraRecordset(rs);
  } catch (const std::exception&) {
  }
  if (fecha) return *fecha;
  // The configured day counts only while the flag is on, and text that is no date falls through to
  // the machine's clock.
  if (gUtilizarFechaDia) {
    try {
      if (auto hasta = basic::ParseDate(Cfg("FECHAOPERHASTA"))) return *hasta;
    } catch (const std::exception&) {
    }
  }
  return basic::GetClock().Now();
}

bool ValorLogico(std::string& texto, bool porDefecto) {
  if (texto.empty()) texto = "0";
  const std::string t = basic::ToUpper(texto);
  auto unoDe = [&t](std::initializer_list<const char*> palabras) {
    for (const char* p : palabras) {
      if (t == p) return true;
    }
    return false;
  };
  // Each default checks only the words that contradict it, so unknown text takes the default:
  // "QUIZAS" is true with porDefecto true and false otherwise. Blanks are not trimmed, so " SI"
  // counts as unknown. The "0" put in for empty text is false under both defaults.
  if (porDefecto) return !unoDe({"FALSE", "FALSO", "0", "NO", "N"});
  return unoDe({"TRUE", "VERDADERO", "-1", "1", "SI", "S"});
}

// FechaHoraAcceso in login.cpp writes this layout with its own pattern, so a change here does not
// reach the access record.
std::string FormatoFechaHora() { return "dd/mm/yy hh:mm"; }
std::string FormatoFecha() { return "dd/mm/yy"; }
std::string FormatoHora() { return "hh:mm"; }

std::string SeleccionarDirectorio() {
  auto carpeta = ui::GetPrompts().PickFolder("Select Directory", "");
  return carpeta ? *carpeta : std::string();
}

bool ExisteArchivo(const std::string& ruta) {
  // Non-blocking, so a named pipe in the file's place cannot hang the test.
  int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A folder can also be opened for reading, so the type is checked too, on the open descriptor
  // rather than by looking the path up again.
  const bool archivo = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return archivo;
}

bool PuedeAbrirArchivo(const std::string& ruta) {
  std::string sinComillas;
  for (char c : ruta) {
    if (c != '"') sinComillas += c;
  }
  return ExisteArchivo(sinComillas);
}

bool CopiarArchivo(const std::string& origen, const std::string& destino) {
  // Turns away folders and pipes before the plain open below, which could wait on a pipe.
  if (!PuedeAbrirArchivo(origen)) return false;
  int in = ::open(origen.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat stIn {};
  struct stat stOut {};
  // Copying a file onto itself would empty it before reading it.
  if (::fstat(in, &stIn) != 0 || (::stat(destino.c_str(), &stOut) == 0 &&
                                  stOut.st_dev == stIn.st_dev && stOut.st_ino == stIn.st_ino)) {
    ::close(in);
    return false;
  }
  // O_TRUNC empties the destination at once, so the same-file test has to come first. Device and
  // inode are compared there because two different paths can lead to one file.
  int out = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> bloque(32768);
  for (;;) {
    ssize_t n = ::read(in, bloque.data(), bloque.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    ssize_t hecho = 0;
    // A write may take only part of the block: after 20000 of 32768 bytes, the next pass sends the
    // remaining 12768.
    while (hecho < n) {
      ssize_t w = ::write(out, bloque.data() + hecho, static_cast<size_t>(n - hecho));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      hecho += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // Some write errors are reported only on closing, so the copy succeeds only if this does too.
  if (::close(out) != 0) ok = false;
  return ok;
}

std::string ObtenerSeparadorDecimal() {
  // 10/3 has a fraction under any profile, so its text contains the separator in use.
  return basic::Variant(10.0 / 3.0).ToString().find(',') != std::string::npos ? "," : ".";
}

void AbrirDocumento(const std::string& ruta, bool minimizado) {
  std::string archivo = ruta;
  // Quotes are added only to a path that has a blank and no quote yet, so a path the caller
  // already quoted is not wrapped twice.
  if (archivo.find(' ') != std::string::npos && archivo.find('"') == std::string::npos) {
    archivo = "\"" + archivo + "\"";
  }
  vexo2::gSistema().EjecutarShell(nullptr, "", archivo, "", "", minimizado ? 6 : 1);
}

}  // namespace app
