/*
 * Turns the sales-book rows of a period into the fixed-layout ARCIBA text file, and lists in a
 * separate log the vouchers that had problems. ActualizarArciba checks the parameters, reads the
 * selection whole, then the first journal lines and the accounts they point to, and has
 * RegistroArciba build one record a row in memory. Nothing is written until all rows have been
 * processed. The database reads, the assembly and the writing of the file run through Ejecutar,
 * where the operator can ask for a step to be repeated; each step therefore clears what it fills
 * before it starts. Both selection statements share the text of Condicion, so they cover the same
 * vouchers.
 */
#include "taxfiles/actualizar_arciba.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/error_handler.h"
#include "app/routines.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/frm_msg_box.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"
#include "taxfiles/registro_arciba.h"

namespace taxfiles {

namespace {

constexpr const char* kRutina = "ActualizarDatos";
constexpr const char* kAvisoOperador = "AVISO AL OPERADOR";
constexpr const char* kAviso = "Aviso al operador!!!";

// Holds the opener set through SetAbrirLogArciba. It is a function-local static, made on first
// use, so it does not depend on the order in which other globals are built.
std::function<void(const std::string&)>& AbrirLog() {
  static std::function<void(const std::string&)> abrir;
  return abrir;
}

void Avisar(const std::string& texto) {
  ui::GetPrompts().MsgBox(texto, ui::kCritical + ui::kOkOnly, kAvisoOperador);
}

// A voucher as the database compares it: case-insensitive, trailing blanks
// ignored.
std::string Clave(std::initializer_list<std::string> partes) {
  // Each part is closed with the control character 0x1F, so neighbouring parts cannot run
  // together: {"A", "BC"} and {"AB", "C"} give different keys. The rows and the journal lines must
  // pass their parts in the same order: TC, Sucursal, Numero, letra.
  std::string k;
  for (const auto& p : partes) {
    k += basic::ToUpper(basic::RTrim(p));
    k += '\x1f';
  }
  return k;
}

std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

// Null and empty amounts count as zero; text goes through the suite's own money conversion, other
// types through the variant's.
basic::Currency Importe(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  if (v.IsString()) return vexo2::gFunciones().ConvertirAMoneda(v.AsString());
  return v.ToCurrency();
}

// No value for null or empty. Text is tried as an ISO date first and only then with the general
// parser, so an ISO text is never read in another order of day and month.
std::optional<basic::Date> Fecha(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return std::nullopt;
  if (v.IsString()) {
    if (auto iso = basic::Date::ParseIso(v.AsString())) return iso;
    return basic::ParseDate(v.AsString());
  }
  return v.ToDate();
}

std::string SinBlancos(const std::string& s) {
  return vexo2::gFunciones().QuitarCaracteres(s, " ");
}

// What the first journal line says of a voucher: the header's account, CUIT and condition, and the
// line's own account, which is used when the header has no account.
struct Asiento {
  std::string cabCuenta, cabCuit, cabCondIva, cuenta;
};

// The document and IVA values of an account, standing in for the header's when the journal line
// has no header account.
struct Cuenta {
  std::string documento, iva;
};

// The selection's condition: the period, a total above 0.01, a gross-income
// amount, no credit notes.
std::string Condicion(const basic::Date& desde, const basic::Date& hasta) {
  // Both dates are included. The amounts are compared by absolute value, so negative rows qualify
  // as well. The text names its columns through the alias "a", which a statement using it must
  // give to LibroIvaVentas.
  return "(a.fecha>=" + data::SqlDate(desde) + " and a.fecha<=" + data::SqlDate(hasta) +
         ") and abs(a.LIVA_TOTAL)>0.01 and (ABS(a.LIVA_Ret_IBtos)>0 or ABS(a.LIVA_Ret_Perc)>0)"
         " and a.TC<>'NC'";
}

// The left joins keep a sales-book row whose account has no additional data or remarks; those
// columns then come back null. The voucher code is a TOP 1 subquery because a join would repeat
// the row for each complement.
std::string SentenciaSeleccion(const std::string& condicion) {
  // One row a sales-book row: of several complements of a voucher, the
  // national voucher code of the first.
  return "SELECT a.*,b.DOCUMENTO_TIPO,c.SituacionIB,c.NroConstancia,c.Convenio ,"
         "(SELECT TOP 1 d.CodCpteAfip FROM V_MV_CPTE d WHERE a.TC = d.TC and "
         "a.SUCURSAL+a.NUMERO+a.LETRA=d.IDCOMPROBANTE and a.CUENTA = d.CUENTA"
         " ORDER BY d.IDCOMPLEMENTO) AS CodCpteAfip,b.RETGAN_NROINS "
         " FROM LibroIvaVentas a LEFT JOIN MA_CUENTASADIC b on a.CUENTA = b.CODIGO"
         " LEFT JOIN MA_CUENTASOBS c ON a.CUENTA = c.Codigo"
         " WHERE " +
         condicion + " ORDER BY a.FECHA, a.TC, a.Sucursal, a.Numero, a.letra";
}

// The first journal line of each voucher of the period.
std::string SentenciaAsientos(const std::string& condicion) {
  // The inner join drops vouchers that have no first journal line; ActualizarArciba notices them
  // by their absence from the map.
  return "SELECT m.TC, m.SUCURSAL, m.NUMERO, m.LETRA, m.CabCuenta, m.cabCuit, m.cabcondiva, "
         "m.Cuenta FROM LibroIvaVentas a INNER JOIN MV_ASIENTOS m ON m.TC=a.TC AND "
         "m.SUCURSAL=a.SUCURSAL AND m.NUMERO=a.NUMERO AND m.LETRA=a.LETRA AND m.SECUENCIA=1"
         " WHERE " +
         condicion;
}

// The additional data of the accounts `cuentas` (upper case, without blanks):
// those of the journal lines without a header account.
std::string SentenciaCuentas(const std::set<std::string>& cuentas) {
  // `cuentas` must not be empty, since "IN ()" is not valid SQL; the caller returns before asking
  // in that case.
  std::string lista;
  for (const auto& cuenta : cuentas) {
    if (!lista.empty()) lista += ',';
    lista += data::SqlValue(basic::Variant(cuenta), data::kTipoTexto);
  }
  return "SELECT b.Codigo, b.NUMERO_DOCUMENTO, b.IVA FROM MA_CUENTASADIC b"
         " WHERE UPPER(LTRIM(RTRIM(b.Codigo))) IN (" +
         lista + ")";
}

// The problems log's line of a row.
std::string LineaLog(const FilaLibroIva& f, const std::string& motivo, bool omitido) {
  // Ten blanks take the place of a missing date, to keep the columns that follow in line.
  return (f.Fecha ? basic::FormatDateDMY(*f.Fecha) : std::string("          ")) + "  " +
         basic::Trim(f.TC) + "  " + basic::Trim(f.Sucursal) + " " + basic::Trim(f.Numero) + " " +
         basic::Trim(f.letra) + "  " + motivo + (omitido ? " (no se informó)" : "");
}

// The problems as a message shows them when they could not be listed in a
// file: the first few lines, and how many more there are.
std::string LineasDeLaLista(const std::vector<std::string>& log) {
  // With 20 problems the text holds the first 15 lines and then "... y 5 más."; with 15 or fewer
  // there is no closing line.
  constexpr std::size_t kLineasMostradas = 15;
  std::string texto;
  for (std::size_t i = 0; i < log.size() && i < kLineasMostradas; ++i) texto += log[i] + "\r\n";
  if (log.size() > kLineasMostradas) {
    texto += "... y " + std::to_string(log.size() - kLineasMostradas) + " más.";
  }
  return texto;
}

// Runs the steps; a failure closes the notice and goes to the error handler.
// Retry repeats the step; any other answer leaves.
bool Ejecutar(const std::vector<std::function<void()>>& pasos) {
  // Returns true only when the whole list was completed. On Retry RunSteps repeats the failed step
  // alone, keeping the results of the earlier ones, so a step must be able to run twice.
  const auto resultado = basic::RunSteps(pasos, [](const basic::RuntimeError& error, size_t) {
    ui::gDisplay().CartelCerrar();
    const int respuesta = app::ReportarError(error, app::kBotonesReportarError, kRutina);
    return respuesta == basic::kAnswerRetry ? respuesta : ui::kAnswerAbort;
  });
  return resultado.completed;
}

}  // namespace

// An empty function brings back the default, which opens the log with app::AbrirDocumento.
void SetAbrirLogArciba(std::function<void(const std::string&)> abrir) {
  AbrirLog() = std::move(abrir);
}

// Uses the dates as they are given; ActualizarArciba strips the time of day before it builds its
// own condition.
std::string SentenciaSeleccionArciba(const basic::Date& desde, const basic::Date& hasta) {
  return SentenciaSeleccion(Condicion(desde, hasta));
}

// Months count from 1: 3 gives "MAR". Anything outside 1 to 12 gives an empty text instead of
// reading past the table.
const char* AbreviaturaMes(int mes) {
  static constexpr const char* kMeses[] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                                           "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
  return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : "";
}

// Each early return hands back the result as filled so far: a failed check leaves it at its
// defaults, and `archivo` and `log` are set only once the file in question has been written.
ResultadoArciba ActualizarArciba(const ParametrosArciba& p, data::DB_Dll& db) {
  ResultadoArciba resultado;

  // Checks.
  const std::string carpeta = basic::Trim(p.carpeta);
  if (carpeta.empty()) {
    Avisar("Debe indicar la carpeta destino del archivo.");
    return resultado;
  }
  if (p.mes < 1 || p.mes > 12) {
    Avisar("Debe seleccionar un cuatrimestre a informar!!! ");
    return resultado;
  }
  // A text without a leading number reads as 0, which is how a year left blank gets its own
  // message, apart from one outside 1900 to 2050.
  const double anio = basic::LeadingNumber(p.anio);
  if (anio == 0) {
    Avisar("Debe seleccionar el Año del cuatrimestre a informar!!! ");
    return resultado;
  }
  if (anio < 1900 || anio > 2050) {
    Avisar("Debe informar un AÑO VALIDO!!! ");
    return resultado;
  }
  const auto desde = basic::ParseDate(basic::Trim(p.desde));
  const auto hasta = basic::ParseDate(basic::Trim(p.hasta));
  // Both dates must be readable; a period of a single day, with equal dates, is accepted.
  if (!desde || !hasta || *hasta < *desde) {
    Avisar("Las fechas ingresadas son incorrectas");
    return resultado;
  }
  // The time of day is dropped so that hours typed or parsed along with a date do not shift the
  // limits of the period.
  const std::string condicion = Condicion(desde->DateOnly(), hasta->DateOnly());

  // The selection, read whole.
  std::vector<FilaLibroIva> filas;
  const bool leido = Ejecutar({[&] {
    // A repeated step starts from an empty list; otherwise the rows read before the failure would
    // appear twice.
    filas.clear();
    adodb::Recordset rs;
    db.AbrirRecordset(SentenciaSeleccion(condicion), rs, nullptr, adodb::adOpenForwardOnly,
                      adodb::adLockReadOnly, -1, true);
    auto& c = rs.Fields();
    // The fields are looked up by name once, before the loop, and then read by position for each
    // row. The order here and the indexes below must change together: col[11] is LIVA_TOTAL, for
    // example.
    adodb::Field* col[] = {&c["Fecha"],
                           &c["fechasubdiario"],
                           &c["TC"],
                           &c["Sucursal"],
                           &c["Numero"],
                           &c["letra"],
                           &c["CabNombre"],
                           &c["DOCUMENTO_TIPO"],
                           &c["SituacionIB"],
                           &c["Convenio"],
                           &c["CodCpteAfip"],
                           &c["LIVA_TOTAL"],
                           &c["Liva_ImpIva"],
                           &c["Liva_ImpIva2"],
                           &c["Liva_ImpIva3"],
                           &c["Liva_ImpIva4"],
                           &c["Liva_Ret_IBtos"],
                           &c["Liva_Ret_Perc"],
                           &c["LIVA_ImpNetoNGrav"],
                           &c["liva_impnetograv"]};
    while (!rs.Eof()) {
      FilaLibroIva f;
      f.Fecha = Fecha(col[0]->Value());
      f.fechasubdiario = Fecha(col[1]->Value());
      f.TC = Texto(col[2]->Value());
      f.Sucursal = Texto(col[3]->Value());
      f.Numero = Texto(col[4]->Value());
      f.letra = Texto(col[5]->Value());
      f.CabNombre = Texto(col[6]->Value());
      f.DOCUMENTO_TIPO = Texto(col[7]->Value());
      f.SituacionIB = Texto(col[8]->Value());
      f.Convenio = Texto(col[9]->Value());
      f.CodCpteAfip = Texto(col[10]->Value());
      f.LIVA_TOTAL = Importe(col[11]->Value());
      f.Liva_ImpIva = Importe(col[12]->Value());
      f.Liva_ImpIva2 = Importe(col[13]->Value());
      f.Liva_ImpIva3 = Importe(col[14]->Value());
      f.Liva_ImpIva4 = Importe(col[15]->Value());
      f.Liva_Ret_IBtos = Importe(col[16]->Value());
      f.Liva_Ret_Perc = Importe(col[17]->Value());
      f.LIVA_ImpNetoNGrav = Importe(col[18]->Value());
      f.liva_impnetograv = Importe(col[19]->Value());
      filas.push_back(std::move(f));
      rs.MoveNext();
    }
    db.CierraRecordset(rs);
  }});
  if (!leido) return resultado;
  // Leaves before the progress notice is opened, so there is nothing to close.
  if (filas.empty()) {
    ui::GetPrompts().MsgBox("NO HAY DATOS PARA LISTAR!!!", ui::kCritical + ui::kOkOnly, kAviso);
    return resultado;
  }

  ui::gDisplay().CartelInicio("Generando Archivo ARCIBA Retencion/Percepcion", false);
  // The first journal line of each voucher, and the accounts those without
  // a header account need.
  std::unordered_map<std::string, Asiento> asientos;
  std::unordered_map<std::string, Cuenta> cuentas;
  std::string bytes;
  std::vector<std::string> log;
  // The steps depend on their order: the journal lines say which accounts to read, and the
  // assembly needs both maps. They are declared outside the list because they must outlive the
  // step that fills them.
  const bool armado = Ejecutar({
      [&] {
        asientos.clear();
        adodb::Recordset rs;
        db.AbrirRecordset(SentenciaAsientos(condicion), rs, nullptr, adodb::adOpenForwardOnly,
                          adodb::adLockReadOnly, -1, true);
        auto& c = rs.Fields();
        while (!rs.Eof()) {
          // try_emplace keeps the first line found for a key, so a second row for the same voucher
          // does not replace it.
          asientos.try_emplace(Clave({Texto(c["TC"].Value()), Texto(c["SUCURSAL"].Value()),
                                      Texto(c["NUMERO"].Value()), Texto(c["LETRA"].Value())}),
                               Asiento{Texto(c["CabCuenta"].Value()), Texto(c["cabCuit"].Value()),
                                       Texto(c["cabcondiva"].Value()), Texto(c["Cuenta"].Value())});
          rs.MoveNext();
        }
        db.CierraRecordset(rs);
      },
      [&] {
        cuentas.clear();
        std::set<std::string> buscadas;
        for (const auto& [clave, asiento] : asientos) {
          // Only lines without a header account but with an account of their own need the extra
          // reading.
          if (SinBlancos(asiento.cabCuenta).empty() && !SinBlancos(asiento.cuenta).empty()) {
            buscadas.insert(basic::ToUpper(SinBlancos(asiento.cuenta)));
          }
        }
        // Without accounts to look up the map stays empty and the statement, which needs at least
        // one, is not built.
        if (buscadas.empty()) return;
        adodb::Recordset rs;
        db.AbrirRecordset(SentenciaCuentas(buscadas), rs, nullptr, adodb::adOpenForwardOnly,
                          adodb::adLockReadOnly, -1, true);
        auto& c = rs.Fields();
        while (!rs.Eof()) {
          cuentas.try_emplace(basic::ToUpper(basic::Trim(Texto(c["Codigo"].Value()))),
                              Cuenta{basic::Trim(Texto(c["NUMERO_DOCUMENTO"].Value())),
                                     basic::Trim(Texto(c["IVA"].Value()))});
          rs.MoveNext();
        }
        db.CierraRecordset(rs);
      },
      [&] {
        bytes.clear();
        log.clear();
        // The counters go back to zero along with the buffers, so that a retry does not count rows
        // twice.
        resultado.registros = resultado.omitidos = 0;
        bytes.reserve(filas.size() * RegistroArciba::kLargo);
        RegistroArciba registro;
        auto& reloj = basic::GetClock();
        // Starts far enough back for the notice to be shown on the first row, even with a clock
        // reading of 0: 0 - (-1000) is 1000, above the 100 required.
        int64_t ultimoAviso = -1000;
        for (const FilaLibroIva& f : filas) {
          const int64_t ahora = reloj.MonotonicMs();
          // Limits the notice to one refresh every 100 ms, so that drawing does not slow down a
          // long period. After a refresh at 5000, a row at 5060 passes without one and a row at
          // 5100 shows it.
          if (ahora - ultimoAviso >= 100) {
            bool cancelado = false;
            ui::gDisplay().CartelMostrar(
                cancelado, basic::Variant("Fecha: " + (f.Fecha ? basic::FormatDate(*f.Fecha) : "")),
                basic::Variant(f.Numero));
            ultimoAviso = ahora;
          }
          // This `condicion` is the value handed to Armar for the voucher; inside the loop it
          // hides the SQL condition of the same name.
          std::string cuit, condicion;
          auto a = asientos.find(Clave({f.TC, f.Sucursal, f.Numero, f.letra}));
          if (a != asientos.end()) {
            const std::string cuenta = SinBlancos(a->second.cabCuenta);
            cuit = SinBlancos(a->second.cabCuit);
            condicion = SinBlancos(a->second.cabCondIva);
            // Without a header account, the header's CUIT and condition are discarded even when
            // filled, and both come from the line's account. When that account is not found both
            // are left empty.
            if (cuenta.empty()) {
              auto b = cuentas.find(basic::ToUpper(SinBlancos(a->second.cuenta)));
              cuit = b != cuentas.end() ? SinBlancos(b->second.documento) : "";
              condicion = b != cuentas.end() ? SinBlancos(b->second.iva) : "";
            }
          } else {
            // A missing journal line alone does not leave the voucher out, hence the false: the
            // row still goes to Armar, with empty CUIT and condition.
            log.push_back(LineaLog(f, "Sin asiento contable", false));
          }
          bool escribible = false;
          // Caught here, an error in one voucher costs only that row. If it escaped, it would
          // reach the handler of Ejecutar and halt the whole step.
          try {
            escribible = registro.Armar(f, cuit, condicion);
          } catch (const basic::RuntimeError& e) {
            log.push_back(LineaLog(f, e.Description(), true));
            ++resultado.omitidos;
            continue;
          }
          // A record can have problems and still be written; only the lines of one that was not
          // carry "(no se informó)".
          for (const auto& motivo : registro.Problemas()) {
            log.push_back(LineaLog(f, motivo, !escribible));
          }
          // Each row adds to exactly one of the two counters, so together they equal the number of
          // rows read.
          if (escribible) {
            bytes += registro.Linea();
            ++resultado.registros;
          } else {
            ++resultado.omitidos;
          }
        }
      },
  });
  ui::gDisplay().CartelCerrar();
  if (!armado) return resultado;

  // The file, complete or not at all, under the name the agency expects;
  // an existing one of any letter case is replaced.
  std::string hastaTexto = basic::FormatDateDMY(*hasta);
  const std::string nombre = std::string("ARCIBA_") + AbreviaturaMes(p.mes) +
                             vexo2::gFunciones().QuitarCaracteres(hastaTexto.substr(7), "-", "/") +
                             ".TXT";
  // With no records, nothing is written and a file from an earlier run stays as it was.
  if (resultado.registros > 0) {
    const std::string ruta = basic::JoinPath(carpeta, nombre);
    // Looked up before writing, because afterwards the search could find the new file instead of
    // the old one.
    const auto anterior = basic::FindFileNoCase(carpeta, nombre);
    const bool escrito = Ejecutar({[&] {
      basic::EscribirArchivo(ruta, bytes, basic::ArchivoExistente::Reemplazar, kRutina);
    }});
    if (!escrito) return resultado;
    resultado.archivo = ruta;
    // The file of the same month written in another letter case goes.
    if (anterior && *anterior != ruta) std::remove(anterior->c_str());
  }

  // The problems log, in this user's own folder of the temporary folder,
  // readable by this user only.
  std::string motivoSinLista;
  if (!log.empty()) {
    const basic::Date hoy = basic::GetClock().Now();
    char dia[48];
    // Day, month and four-digit year: 5 March 2024 gives "05032024ERROR_ARCIBA.LOG", so a second
    // run on the same day uses the same name.
    std::snprintf(dia, sizeof dia, "%02d%02d%04d", hoy.day(), hoy.month(), hoy.year());
    std::string texto;
    for (const auto& linea : log) texto += basic::ToWindows1252(linea) + "\r\n";
    std::string ruta;
    // Calls RunSteps directly, not through Ejecutar, because the handler must also keep the reason
    // of the failure for the message below.
    const auto escrito = basic::RunSteps(
        {[&] {
          // Written through the folder's descriptor: the list reaches the
          // folder that was checked, never one put in its place meanwhile;
          // and it is handed on only while the path still leads there.
          const vexo2::CarpetaPropia carpetaLog =
              vexo2::gSistema().AbrirCarpetaTemporalPropia(kRutina);
          const std::string nombreLog = std::string(dia) + "ERROR_ARCIBA.LOG";
          ruta = basic::JoinPath(carpetaLog.ruta(), nombreLog);
          basic::EscribirArchivoEnCarpeta(carpetaLog.fd(), nombreLog, ruta, texto,
                                          S_IRUSR | S_IWUSR, kRutina);
          // Runs after the writing but inside the step: if it fails, the step is not completed,
          // `resultado.log` stays empty and the problems are shown in a message instead.
          carpetaLog.ComprobarRuta(kRutina);
        }},
        [&](const basic::RuntimeError& error, size_t) {
          motivoSinLista = error.Description();
          const int respuesta = app::ReportarError(error, app::kBotonesReportarError, kRutina);
          return respuesta == basic::kAnswerRetry ? respuesta : ui::kAnswerAbort;
        });
    if (escrito.completed) {
      resultado.log = ruta;
      // A first try may have failed and left its reason here before a retry succeeded.
      motivoSinLista.clear();
    }
  }

  // Four endings follow: problems that could not be saved to a list, no record written, records
  // written with problems, and records written without any. The first must be tested first, as it
  // overlaps with the next two.
  if (!log.empty() && resultado.log.empty()) {
    // The operator is never sent to a list that does not exist: the
    // problems are shown here, with why they could not be listed.
    std::string mensaje =
        resultado.registros == 0
            ? std::string("No se generó el archivo: ningún comprobante pudo informarse.")
            : "Se han generado los archivos en : " + p.carpeta +
                  ", pero hay comprobantes con errores.";
    mensaje += "\r\nNo se pudo guardar la lista de errores";
    if (!motivoSinLista.empty()) mensaje += " (" + motivoSinLista + ")";
    mensaje += ":\r\n" + LineasDeLaLista(log);
    ui::GetPrompts().MsgBox(mensaje, ui::kExclamation + ui::kOkOnly, kAviso);
  } else if (resultado.registros == 0) {
    ui::MostrarMensajeTemporal(
        "No se generó el archivo: ningún comprobante pudo informarse. Corrija los errores "
        "detectados y vuelva a generar el archivo!",
        kAviso, 5);
  } else if (!log.empty()) {
    ui::MostrarMensajeTemporal("Se han generado los archivos en : " + p.carpeta +
                                   " pero se detectaron errores, por favor corrija los mismos y "
                                   "vuelva a generar el archivo! ",
                               kAviso, 5);
  } else {
    ui::MostrarMensajeTemporal("Se han generado satisfactoriamente los archivos en : " + p.carpeta,
                               kAviso, 5);
  }
  // Opened after the message about the outcome, and only when the list was really saved.
  if (!resultado.log.empty()) {
    if (AbrirLog()) {
      AbrirLog()(resultado.log);
    } else {
      app::AbrirDocumento(resultado.log, true);
    }
  }
  ui::MostrarMensajeTemporal("Finalizado", "Aviso", 5);
  return resultado;
}

}  // namespace taxfiles
