#include "startup/startup.h"

#include <QWidget>
#include <stdexcept>
#include <vector>

#include "app/audit_rows.h"
#include "app/company_settings.h"
#include "app/error_handler.h"
#include "app/globals.h"
#include "app/ini_file.h"
#include "app/login.h"
#include "app/secondary_connections.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/archivo_ini.h"
#include "platform/vexo2/entorno.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"
#include "query/lib_cls_cons3.h"
#include "query/mascaras.h"

namespace startup {

namespace {

const char kArchivoMascaras[] = "consultas.kdw";
const char kRutina[] = "IniciarAplicacion";
const char kSolicitud[] = "SOLICITUD";
constexpr int kIntentosInicioSesion = 3;
constexpr long kLecturaNoConfirmada = 256;
constexpr size_t kLargoSeccionIni = 50;

// Exit codes of a start-up that ends the program.
constexpr int kFinCancelado = 0;
constexpr int kFinFallido = 1;

std::string& LineaComandoProceso() {
  static std::string linea;
  return linea;
}

std::string& RutaAyuda() {
  static std::string ruta;
  return ruta;
}

struct Fabricas {
  FabricaFormulario resultadoFaena;
  FabricaFormulario solicitud;
};

Fabricas& FabricasFormularios() {
  static Fabricas fabricas;
  return fabricas;
}

bool EsCaracterDeClave(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first position from `desde` on where `clave` (plain ASCII) stands in
// `texto`, in any letter case.
size_t BuscarClave(std::string_view texto, std::string_view clave, size_t desde) {
  auto bajo = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t pos = desde; pos + clave.size() <= texto.size(); ++pos) {
    size_t i = 0;
    while (i < clave.size() && bajo(texto[pos + i]) == bajo(clave[i])) ++i;
    if (i == clave.size()) return pos;
  }
  return std::string_view::npos;
}

// A failure that stops start-up: the notice closes, the error is shown once
// and logged, and the program ends.
[[noreturn]] void FinPorError(const basic::RuntimeError& error) {
  ui::gDisplay().CartelCerrar();
  app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string(kRutina));
  basic::EndProgram(kFinFallido);
}

// The handler of the routine's steps: an invalid argument (5) is passed
// over (the next step runs, without the notice); anything else stops
// start-up.
int ManejarErrorInicio(const basic::RuntimeError& error, size_t) {
  ui::gDisplay().CartelCerrar();
  if (error.Number() == basic::err::kInvalidProcedureCall) return basic::kAnswerIgnore;
  FinPorError(error);
}

void Pasos(const std::vector<std::function<void()>>& pasos) {
  basic::RunSteps(pasos, ManejarErrorInicio);
}

// The values of the routine that outlive one step: the program folder, the
// connection values taken from the parameter string, and the arguments.
class Inicio {
 public:
  Inicio(bool usarIni, const std::string& parametros, std::string& cadenaConexion, long tipoCursor)
      : usar_ini_(usarIni),
        parametros_(parametros),
        cadena_conexion_(cadenaConexion),
        tipo_cursor_(tipoCursor) {}

  void Ejecutar();

 private:
  void MostrarCartel();
  void LeerParametrosInicio();
  void Conectar();
  void PrepararBase();
  bool Validar();
  void CicloInicioSesion();
  enum class ResultadoIntento { Valido, Invalido, Reconectado };
  ResultadoIntento Intento();
  void RecalcularUsuario();

  bool usar_ini_;
  const std::string& parametros_;
  std::string& cadena_conexion_;
  long tipo_cursor_;

  std::string carpeta_;  // the program folder with its closing separator
  std::string texto_parametros_;
  std::string servidor_;
  std::string base_;
  std::string usuario_;
  std::string password_;
  int intentos_ = 0;  // log-in attempts through the access form, in all
};

void Inicio::Ejecutar() {
  data::DB_Dll& db = data::gDB_Dll();
  Pasos({
      [&] { MostrarCartel(); },
      [&] {
        carpeta_ = vexo2::gFunciones().CompletarRuta(basic::ProgramFolder());
        RutaAyuda() = carpeta_ + "htmlhelp/vexo.chm";
      },
      [&] {
        app::gColorLetra = 0;
        app::gColorFondo = 0xFFFFFF;
      },
      [&] { texto_parametros_ = parametros_.empty() ? LineaComando() : parametros_; },
      [&] {
        if (basic::Trim(texto_parametros_).empty() && usar_ini_) {
          texto_parametros_ = ParametrosDesdeIni(app::RutaArchivoIni());
        }
      },
      [&] {
        const vexo2::Sistema& s = vexo2::gSistema();
        app::gSeccionIni =
            basic::ToUpper(s.ObtenerNombrePC()) + "|" + basic::ToUpper(s.ObtenerUsuarioWindows());
        const std::string recortada = basic::Trim(app::gSeccionIni);
        if (basic::CharLength(recortada) > kLargoSeccionIni) {
          app::gSeccionIni = basic::LeftChars(recortada, kLargoSeccionIni);
        }
      },
      [&] {
        app::gFlatToolbars = basic::LeadingNumber(vexo2::gArchivoIni().LeerIni(
            app::RutaArchivoIni(), app::gSeccionIni, "FlatToolbars", "1"));
      },
  });

  // A connection already open (another caller of this routine) is kept with
  // the log-in values it was made with.
  if (!db.gOpenFlag) {
    LeerParametrosInicio();
    Conectar();
  }
  PrepararBase();

  if (!Validar()) {
    CicloInicioSesion();
    RecalcularUsuario();
  }

  Pasos({
      [&] { app::ControlarAccesoTarea(""); },
      [&] { ui::gDisplay().CartelCerrar(); },
  });
}

void Inicio::MostrarCartel() {
  ui::Dll_Display& cartel = ui::gDisplay();
  cartel.CartelInicio("Conectando Base de Datos", false);
  bool cancelado = false;
  cartel.CartelMostrar(cancelado, basic::Variant(std::string("Iniciando Aplicacion")),
                       basic::Variant(basic::GetHost().ExecutableName()),
                       basic::Variant(std::string("Espere por favor")));
}

void Inicio::LeerParametrosInicio() {
  ParametrosInicio p;
  Pasos({
      [&] { p = LeerParametros(texto_parametros_); },
      [&] {
        app::gParametroAdicional = p.parametroAdicional;
        app::gMenu = p.menu;
        servidor_ = p.servidor;
        base_ = p.baseDatos;
        usuario_ = p.usuario;
        password_ = p.password.value_or("");
      },
      [&] { data::gUsuarioActual = UsuarioDeParametros(p); },
      [&] {
        if (const auto clave = ClaveDeParametros(p)) data::gClaveUsuario = *clave;
      },
      [&] { app::gCaja = p.caja; },
      [&] {
        const std::string servidor = basic::Trim(servidor_);
        if (servidor.empty() || servidor.front() != '#') return;
        servidor_ = servidor.substr(1);
        if (cadena_conexion_.empty()) {
          cadena_conexion_ = "Provider=OraOLEDB.Oracle.1;Data Source=" + base_ +
                             ";User Id=" + usuario_ + ";Password=" + password_ + ";";
        }
      },
  });
}

void Inicio::Conectar() {
  data::DB_Dll& db = data::gDB_Dll();
  Pasos({
      [&] {
        // The suite's database login bears the database's name and has it as
        // password.
        db.gUsuario = base_;
        db.gDBName = base_;
        db.gUserPassWord = base_;
        db.gServidor = app::ObtenerNombreServidor(servidor_);
      },
      [&] {
        const bool pedir = basic::Trim(servidor_).empty() || basic::Trim(usuario_).empty();
        db.OpenServerADODB(pedir, tipo_cursor_, cadena_conexion_, true, true);
      },
  });
  // The connection failed and was reported by the data layer, or the access
  // form was cancelled. A failure was shown in the data layer's question; it
  // is written to the error log too before the program ends.
  if (!db.gOpenFlag) {
    const adodb::Errors& errores = db.gCnn().Errors();
    if (errores.Count() > 0) {
      app::RegistrarErrorEnLog(
          basic::RuntimeError(errores[0].Number(), errores[0].Description(), errores[0].Source()),
          "IniciarAplicacion", ui::kAnswerNo);
    }
    ui::gDisplay().CartelCerrar();
    basic::EndProgram(kFinFallido);
  }
  Pasos({
      [&] { app::AbrirBaseEstadisticas(); },
      [&] { db.gCnn().SetCommandTimeout(app::gTimeOut); },
      [&] { db.gCnn().SetLockTimeout(app::gTimeOutBloqueo); },
      [&] { db.gCnn().SetIsolationLevel(kLecturaNoConfirmada); },
  });
}

void Inicio::PrepararBase() {
  data::DB_Dll& db = data::gDB_Dll();
  if (!db.gDBName.empty()) {
    Pasos({
        [&] { vexo2::gEntorno().FijarRutaAplicacion(carpeta_); },
        [&] { db.gCnn().SetDefaultDatabase(db.gDBName); },
        [&] {
          query::Lib_ClsCons3& consulta = query::gConsulta();
          consulta.gConnString = db.gConnString;
          consulta.gUsarMascarasConsultas = true;
        },
        [&] { PrepararMascarasConsultas(basic::DataFolder()); },
        [&] { db.gCnn().SetDefaultDatabase(db.gDBName); },
        [&] { app::CargarConfiguracion(carpeta_); },
    });
  }
  Pasos({[&] {
    if (data::gClaveUsuario != kMarcaClaveSuite) return;
    // The stored password of the user the suite vouches for is validated
    // next.
    adodb::Recordset rs;
    db.AbrirRecordset("Select * from ta_usuarios  with(nolock)  where Nombre = " +
                          data::SqlValue(data::gUsuarioActual, data::kTipoTexto),
                      rs, &db.gCnn());
    if (rs.State() != adodb::adStateClosed && !rs.Eof()) {
      const vexo2::Funciones& f = vexo2::gFunciones();
      data::gClaveUsuario = f.DecodificarClave(f.ConvertirATexto(rs.Fields()["Password"].Value()));
    }
    db.CierraRecordset(rs);
  }});
}

bool Inicio::Validar() {
  bool valido = false;
  Pasos({[&] { valido = app::ValidarUsuario(data::gUsuarioActual, data::gClaveUsuario); }});
  return valido;
}

// The log-in loop: at most three attempts through the access form, counted
// in all, even when the operator changes the database or the server.
void Inicio::CicloInicioSesion() {
  ui::Prompts& avisos = ui::GetPrompts();
  bool aviso = true;
  for (;;) {
    if (aviso) {
      avisos.MsgBox("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente",
                    ui::kCritical, "Atencion!");
      aviso = false;
    }
    if (intentos_ >= kIntentosInicioSesion) break;
    ++intentos_;
    const ResultadoIntento resultado = Intento();
    if (resultado == ResultadoIntento::Valido) return;
    // After a reconnection whose validation failed the loop starts again
    // with its first message.
    aviso = resultado == ResultadoIntento::Reconectado;
  }
  ui::gDisplay().CartelCerrar();
  avisos.MsgBox(
      "Demasiados intentos para iniciar sesi\xC3\xB3n!\r\nComuniquese con el administrador de "
      "sistemas",
      ui::kCritical, "Atencion!");
  basic::EndProgram(kFinFallido);
}

// One attempt through the access form.
Inicio::ResultadoIntento Inicio::Intento() {
  data::DB_Dll& db = data::gDB_Dll();
  ui::AccessFormRequest pedido;
  pedido.TxtDbName = db.gDBName;
  pedido.TxtServidor = db.gServidor;
  pedido.TxtUserId = data::gUsuarioActual;
  pedido.TxtUserPassword = data::gClaveUsuario;
  pedido.CboPlataformaDB = 0;
  const ui::AccessFormResult respuesta = ui::GetPrompts().AccessForm(pedido);
  if (!respuesta.Aceptar) {
    ui::gDisplay().CartelCerrar();
    basic::EndProgram(kFinCancelado);
  }
  // The form hands over the typed user and password.
  data::gUsuarioActual = respuesta.TxtUserId;
  data::gClaveUsuario = respuesta.TxtUserPassword;

  if (!Validar()) {
    ui::GetPrompts().MsgBox("Usuario o Clave incorrecta", ui::kInformation, "Atencion");
    Pasos({[&] {
      // A refused log-in is recorded as an error row ('ER'), whatever the
      // add and change flags say.
      std::string complemento = "0";
      app::RegistrarAccionComprobante("", "", complemento, true, false, false,
                                      "Intento de inicio de sesion fallido", "", true);
    }});
    return ResultadoIntento::Invalido;
  }
  if (basic::EqualsNoCase(respuesta.TxtDbName, db.gDBName) &&
      basic::EqualsNoCase(respuesta.TxtServidor, db.gServidor)) {
    return ResultadoIntento::Valido;
  }
  // Another database or server: connect there and validate again. The typed
  // user is the one to connect for, so the form is not asked for twice.
  base_ = respuesta.TxtDbName;
  servidor_ = respuesta.TxtServidor;
  usuario_ = respuesta.TxtUserId;
  Conectar();
  PrepararBase();
  return Validar() ? ResultadoIntento::Valido : ResultadoIntento::Reconectado;
}

// The administrator flag and the user's settings belong to the user who
// finally logged in, not to the one the command line named.
void Inicio::RecalcularUsuario() {
  data::DB_Dll& db = data::gDB_Dll();
  Pasos({
      [&] {
        if (basic::Trim(db.gDBName).empty() || !db.ExisteTablaDB("TA_USUARIOS")) return;
        const basic::Variant administrador = db.DatosTabla(
            "ta_usuarios", data::gUsuarioActual, "Administrador", "nombre", 8, "", true, false);
        const std::string texto = administrador.IsString() ? administrador.AsString() : "";
        db.gEsAdmin = basic::LeadingNumber(texto) == 1;
      },
      [&] {
        if (!db.gDBName.empty()) app::CargarConfiguracion(carpeta_);
      },
  });
}

}  // namespace

std::optional<std::string> ValorParametro(std::string_view parametros, std::string_view clave) {
  if (clave.empty()) return std::nullopt;
  for (size_t pos = BuscarClave(parametros, clave, 0); pos != std::string_view::npos;
       pos = BuscarClave(parametros, clave, pos + 1)) {
    const size_t fin_clave = pos + clave.size();
    // A longer key that begins with this one ("@UsuarioLogeado") is another key.
    if (fin_clave < parametros.size() && EsCaracterDeClave(parametros[fin_clave])) continue;
    size_t fin = parametros.find(';', fin_clave);
    if (fin == std::string_view::npos) fin = parametros.size();
    std::string valor = basic::LTrim(parametros.substr(fin_clave, fin - fin_clave));
    if (!valor.empty() && valor.front() == '=') valor.erase(0, 1);
    return basic::Trim(valor);
  }
  return std::nullopt;
}

ParametrosInicio LeerParametros(std::string_view parametros) {
  ParametrosInicio p;
  p.parametroAdicional = ValorParametro(parametros, "@ParametroAdicional").value_or("");
  p.menu = ValorParametro(parametros, "@Menu").value_or("");
  p.servidor = ValorParametro(parametros, "@Server").value_or("");
  p.baseDatos = ValorParametro(parametros, "@DbName").value_or("");
  p.usuario = ValorParametro(parametros, "@Usuario").value_or("");
  p.usuarioLogeado = ValorParametro(parametros, "@UsuarioLogeado");
  p.password = ValorParametro(parametros, "@Password");
  p.caja = ValorParametro(parametros, "@Caja").value_or("1");
  return p;
}

std::string UsuarioDeParametros(const ParametrosInicio& p) {
  std::string usuario = p.usuarioLogeado.value_or(basic::Trim(p.usuario));
  if (basic::Trim(usuario).empty()) usuario = basic::Trim(p.usuario);
  return usuario;
}

std::optional<std::string> ClaveDeParametros(const ParametrosInicio& p) {
  if (!p.password) return std::nullopt;
  // The caller vouches for a user already logged in to the suite. An empty
  // database name vouches for nobody.
  if (!basic::Trim(p.baseDatos).empty() && basic::EqualsNoCase(*p.password, p.baseDatos)) {
    return std::string(kMarcaClaveSuite);
  }
  return *p.password;
}

void FijarLineaComando(std::string linea) { LineaComandoProceso() = std::move(linea); }

void FijarLineaComando(int argc, char** argv) {
  std::string linea;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) linea += ' ';
    linea += argv[i];
  }
  FijarLineaComando(std::move(linea));
}

const std::string& LineaComando() { return LineaComandoProceso(); }

const std::string& ArchivoAyuda() { return RutaAyuda(); }

std::string ParametrosDesdeIni(const std::string& archivoIni) {
  const vexo2::Sistema& s = vexo2::gSistema();
  const vexo2::Funciones& f = vexo2::gFunciones();
  const vexo2::ArchivoIni& ini = vexo2::gArchivoIni();
  const std::string seccion = basic::ToUpper(s.ObtenerNombrePC()) + "|" +
                              basic::ToUpper(s.ObtenerUsuarioWindows()) + "BaseDeDatos";
  auto leer = [&](const char* clave, const std::string& predeterminado) {
    return f.QuitarCaracteres(ini.LeerIni(archivoIni, seccion, clave, predeterminado), "|");
  };
  const std::string servidor = leer("Servidor", "");
  const std::string base = leer("DbName", "");
  const std::string usuario = f.QuitarCaracteres(
      f.DecodificarClave(ini.LeerIni(archivoIni, seccion, "Usuario", f.CodificarClave("Kalder"))),
      "|");
  const std::string clave =
      f.QuitarCaracteres(f.DecodificarClave(ini.LeerIni(archivoIni, seccion, "UserPassWord",
                                                        f.CodificarClave("pindaro"))),
                         "|");
  return "@server=" + servidor + "; @dbname= " + base + "; @usuario= " + usuario +
         "; @Password= " + clave + "; @ParametroAdicional=; @Caja=1;vexo@";
}

void PrepararMascarasConsultas(const std::string& carpeta) {
  query::Lib_ClsCons3& consulta = query::gConsulta();
  const std::optional<std::string> existente = basic::FindFileNoCase(carpeta, kArchivoMascaras);
  consulta.gRutaMascaraConsultas = existente.value_or(basic::JoinPath(carpeta, kArchivoMascaras));
  if (existente) return;
  try {
    query::CrearMascarasPorDefecto();
  } catch (const basic::RuntimeError& error) {
    // The look-ups work without masks; the operator learns why they are
    // missing.
    app::ReportarError(error, ui::kOkOnly + ui::kExclamation, std::string(kRutina));
  }
}

void IniciarAplicacion(bool usarIni, const std::string& parametros, std::string& cadenaConexion,
                       long tipoCursor) {
  try {
    Inicio(usarIni, parametros, cadenaConexion, tipoCursor).Ejecutar();
  } catch (const basic::RuntimeError& error) {
    // Raised outside a step (a prompt): nothing to resume at.
    FinPorError(error);
  } catch (const std::exception& error) {
    FinPorError(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
}

bool EsSolicitud(std::string_view parametroAdicional) {
  return basic::EqualsNoCase(basic::Trim(parametroAdicional), kSolicitud);
}

void SetFormularioPrincipalFactory(FabricaFormulario resultadoFaena, FabricaFormulario solicitud) {
  FabricasFormularios() = Fabricas{std::move(resultadoFaena), std::move(solicitud)};
}

QWidget* Main() {
  std::string cadenaConexion;
  IniciarAplicacion(false, "", cadenaConexion, adodb::adUseClient);
  const Fabricas& fabricas = FabricasFormularios();
  const FabricaFormulario& fabrica =
      EsSolicitud(app::gParametroAdicional) ? fabricas.solicitud : fabricas.resultadoFaena;
  if (!fabrica) throw std::logic_error("Main: no main form registered");
  QWidget* formulario = fabrica();
  formulario->setAttribute(Qt::WA_DeleteOnClose);
  formulario->show();
  return formulario;
}

}  // namespace startup
