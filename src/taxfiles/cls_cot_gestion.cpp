/*
 * Builds the pipe-separated COT transport file of a voucher, submits it and stores the code that
 * comes back. generarArchivo has ArmarArchivo read the header and detail rows and compose the
 * whole text in memory, and touches the disk only once that has succeeded. Presentar works from
 * the file on disk, so a successful generarArchivo has to come first; it sends the file through
 * the COT component and inserts the code with the voucher's keys. CodificaNroDGI leaves the pieces
 * of the voucher number in members that ArmarArchivo reads later for the same row, so nothing may
 * call it again in between. Both public steps report through reference arguments, a flag and a
 * message.
 */
#include "taxfiles/cls_cot_gestion.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/audit_rows.h"
#include "app/error_handler.h"
#include "app/routines.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/cot/cot.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "taxfiles/fmt_nro_as400.h"

namespace taxfiles {

namespace {

constexpr const char* kRutinaPresentar = "Presentar";

// A text for one line of the error log: its line ends and other control
// characters become blanks.
std::string UnaLinea(std::string texto) {
  // The cast matters where char is signed: an accented letter in a one-byte code page or UTF-8
  // would be negative, compare below 0x20 and be blanked. A CR LF pair becomes two blanks.
  for (char& c : texto) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return texto;
}

// Goes through the table in order and returns the code of the first whole-text match, ignoring
// case. It does not trim, so callers pass trimmed text. The empty result lets each caller choose
// between a default, an earlier value and a refusal.
template <size_t N>
std::optional<std::string> Buscar(std::string_view texto,
                                  const std::pair<const char*, const char*> (&tabla)[N]) {
  for (const auto& [palabra, codigo] : tabla) {
    if (basic::EqualsNoCase(texto, palabra)) return std::string(codigo);
  }
  return std::nullopt;
}

// Several spellings share one code: "KILO" and "kilos" both give "1". Only whole words match, so a
// spelling such as "KGS" finds nothing until it has its own entry.
constexpr std::pair<const char*, const char*> kUnidades[] = {
    {"KG", "1"},       {"KILO", "1"},   {"KILOS", "1"}, {"KILOGRAMOS", "1"}, {"LT", "2"},
    {"LITRO", "2"},    {"LITROS", "2"}, {"UD", "3"},    {"UDS", "3"},        {"UNIDAD", "3"},
    {"UNIDADES", "3"}, {"M2", "4"},     {"M", "5"},     {"METRO", "5"},      {"METROS", "5"},
    {"M3", "6"},       {"PARES", "7"}};

// The keys are compared as text, not as numbers: "1" gives "B", but "01" finds nothing.
constexpr std::pair<const char*, const char*> kProvincias[] = {
    {"0", "C"},  {"1", "B"},  {"2", "E"},  {"3", "K"},  {"4", "X"},  {"5", "W"},
    {"6", "H"},  {"7", "U"},  {"8", "P"},  {"9", "Y"},  {"10", "L"}, {"11", "F"},
    {"12", "M"}, {"13", "N"}, {"14", "Q"}, {"15", "A"}, {"16", "R"}, {"17", "J"},
    {"18", "D"}, {"19", "G"}, {"20", "Z"}, {"21", "S"}, {"22", "T"}, {"23", "V"}};

// Descriptions are compared whole, punctuation included, which is why "BS AS", "BSAS" and "BS.
// AS." each need an entry. A description not found here ends up as "B" in the callers in this
// file.
constexpr std::pair<const char*, const char*> kProvinciasDesc[] = {{"CAPITAL", "C"},
                                                                   {"CAPITAL FEDERAL", "C"},
                                                                   {"CAP", "C"},
                                                                   {"CAP FED", "C"},
                                                                   {"CAP FEDERAL", "C"},
                                                                   {"BS AS", "B"},
                                                                   {"BUENOS AIRES", "B"},
                                                                   {"BAIRES", "B"},
                                                                   {"BSAS", "B"},
                                                                   {"BS. AS.", "B"},
                                                                   {"ENTRE RIOS", "E"},
                                                                   {"CATAMARCA", "K"},
                                                                   {"CORDOBA", "X"},
                                                                   {"CORRIENTES", "W"},
                                                                   {"CHACO", "H"},
                                                                   {"CHUBUT", "U"},
                                                                   {"FORMOSA", "P"},
                                                                   {"JUJUY", "Y"},
                                                                   {"LA PAMPA", "L"},
                                                                   {"LA RIOJA", "F"},
                                                                   {"MENDOZA", "M"},
                                                                   {"MISIONES", "N"},
                                                                   {"NEUQUEN", "Q"},
                                                                   {"SALTA", "A"},
                                                                   {"RIO NEGRO", "R"},
                                                                   {"SAN JUAN", "J"},
                                                                   {"SAN LUIS", "D"},
                                                                   {"SANTIAGO DEL ESTERO", "G"},
                                                                   {"SANTGO DEL ESTERO", "G"},
                                                                   {"SANTA CRUZ", "Z"},
                                                                   {"SANTA FE", "S"},
                                                                   {"STA FE", "S"},
                                                                   {"TUCUMAN", "T"},
                                                                   {"TIERRA DEL FUEGO", "V"}};

// Each row holds the voucher type joined to its letter, the three-digit code that opens the
// voucher number in the 02 record, and the letter after a blank. Type "FC" with letter "A" finds
// "FCA" and gives "001" and " A".
constexpr const char* kTipos[][3] = {
    {"RMX", "094", " X"}, {"GRX", "094", " X"}, {"RMR", "091", " R"}, {"GRR", "091", " R"},
    {"FCA", "001", " A"}, {"FCB", "006", " B"}, {"FCC", "011", " C"}, {"FCM", "051", " M"}};

// The two captions differ only in a capital: this one heads the critical messages, the next one
// the questions about typing a value again.
constexpr const char* kAvisoOperador = "Aviso al Operador";
constexpr const char* kAviso = "Aviso al operador";

vexo2::Funciones& F() { return vexo2::gFunciones(); }

std::string Texto(adodb::Recordset& rs, const char* columna) {
  return F().ConvertirATexto(rs.Fields()[columna].Value());
}
std::string Recortado(adodb::Recordset& rs, const char* columna) {
  return basic::Trim(Texto(rs, columna));
}

// A text field of the file: no "|" and no line breaks, which would break
// the record.
std::string Campo(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char c : texto) {
    // Dropped, not replaced by a blank: "A|B" becomes "AB".
    if (c != '|' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

// Year, month and day with leading zeros and no separators: 5 March 2024 gives "20240305".
std::string Fecha8(const basic::Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return buf;
}

// Pads on the left and never cuts: "12" to width 5 gives "00012", while a text already longer than
// the width comes back whole and would lengthen its field.
std::string Ceros(const std::string& texto, size_t ancho) {
  return texto.size() >= ancho ? texto : std::string(ancho - texto.size(), '0') + texto;
}

// An amount to two decimals, halves away from zero.
basic::Currency DosDecimales(basic::Currency c) {
  // The raw value counts ten-thousandths, so 12.345 is 123450; adding 50 and dividing by 100 gives
  // 1235, which is 12.35. Rounding works on the magnitude and puts the sign back afterwards, so
  // -12.345 gives -12.35.
  const int64_t r = c.raw();
  const int64_t q = (r < 0 ? -r + 50 : r + 50) / 100;
  return basic::Currency::FromRaw((r < 0 ? -q : q) * 100);
}

// A street number: blank when empty or when it reads as 0.
std::string NumeroCalle(const std::string& numero) {
  // The single blank is also a signal: the 02 record tests for it to write "S/N" in the field
  // after the number.
  return numero.empty() || basic::LeadingNumber(numero) == 0 ? " " : numero;
}

// Keeps the digits and drops leading zeros: "00-12" gives "12" and "000" gives "0". Text without
// digits gives an empty string, which ArmarArchivo takes as no document.
std::string SoloDigitos(std::string_view texto) {
  std::string out;
  for (char c : texto) {
    if (c >= '0' && c <= '9') out += c;
  }
  const size_t primero = out.find_first_not_of('0');
  // This test has to precede the next one: an empty string also yields npos and would otherwise
  // come back as "0".
  if (out.empty()) return out;
  return primero == std::string::npos ? "0" : out.substr(primero);
}

// Puts "|" between fields, none after the last, and ends the record with CR LF: {"04", "2"} gives
// "04|2". It does not filter its input, so free text must go through Campo first or a "|" in it
// would shift the later fields.
std::string Unir(const std::vector<std::string>& campos) {
  std::string linea;
  for (size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) linea += '|';
    linea += campos[i];
  }
  return linea + "\r\n";
}

bool PreguntarDeNuevo(const std::string& texto) {
  return ui::GetPrompts().MsgBox(texto, ui::kYesNo + ui::kInformation, kAviso) == ui::kAnswerYes;
}

}  // namespace

std::optional<std::string> CodigoUnidadCot(std::string_view palabra) {
  return Buscar(palabra, kUnidades);
}
std::optional<std::string> LetraProvinciaCot(std::string_view numero) {
  return Buscar(numero, kProvincias);
}
std::optional<std::string> LetraProvinciaSegunDescCot(std::string_view descripcion) {
  return Buscar(descripcion, kProvinciasDesc);
}
// Expects the type and letter already joined. The first of the pair is the numeric code, the
// second the letter with its leading blank.
std::optional<std::pair<std::string, std::string>> TipoComprobanteCot(std::string_view clave) {
  for (const auto& t : kTipos) {
    if (basic::EqualsNoCase(clave, t[0])) return std::make_pair(t[1], t[2]);
  }
  return std::nullopt;
}

// ---- Code tables ---------------------------------------------------------------

basic::Variant clsCotGestion::codificaUnidad(std::string& IdUnidad) {
  // Blank input returns an empty Variant and leaves unidad_ alone. Otherwise the caller's string
  // is trimmed in place, and a word not in the table returns whatever unidad_ already held.
  // ArmarArchivo uses the free lookup instead, so no unit carries over from one product line to
  // the next.
  if (basic::Trim(IdUnidad).empty()) return {};
  IdUnidad = basic::Trim(IdUnidad);
  if (auto c = CodigoUnidadCot(IdUnidad)) unidad_ = *c;
  return basic::Variant(unidad_);
}

basic::Variant clsCotGestion::codificaProv(std::string& idProvincia) {
  // Follows the same rules as codificaUnidad, with provincia_ as the value kept when the number is
  // unknown.
  if (basic::Trim(idProvincia).empty()) return {};
  idProvincia = basic::Trim(idProvincia);
  if (auto c = LetraProvinciaCot(idProvincia)) provincia_ = *c;
  return basic::Variant(provincia_);
}

basic::Variant clsCotGestion::codificaProvSegunDesc(std::string& Desc) {
  if (basic::Trim(Desc).empty()) return {};
  Desc = basic::Trim(Desc);
  // Unlike codificaProv, an unknown description does not keep the earlier letter: it sets
  // provincia_ to "B".
  provincia_ = LetraProvinciaSegunDescCot(Desc).value_or("B");
  return basic::Variant(provincia_);
}

// Splits a voucher number by position: "000100001234A" gives point of sale "0001", number
// "00001234" and letter "A", the last character. With TC "FC" the key is then "FCA". An empty Cpte
// returns at once with the members unchanged, and an unknown key leaves codigoTipo_ and letraTipo_
// as they were. Cpte is trimmed for the caller too.
void clsCotGestion::CodificaNroDGI(std::string& TC, std::string& Cpte) {
  if (Cpte.empty()) return;
  Cpte = basic::Trim(Cpte);
  puntoVenta_ = Cpte.substr(0, std::min<size_t>(4, Cpte.size()));
  // substr throws when its start lies beyond the end, so a text shorter than four characters must
  // not reach it.
  numero_ = Cpte.size() > 4 ? Cpte.substr(4, 8) : "";
  letra_ = Cpte.empty() ? "" : Cpte.substr(Cpte.size() - 1);
  if (auto t = TipoComprobanteCot(basic::ToUpper(TC + letra_))) {
    codigoTipo_ = t->first;
    letraTipo_ = t->second;
  }
}

// ---- The file -----------------------------------------------------------------

void clsCotGestion::generarArchivo(std::string& Archivo, std::string& TC,
                                   std::string& IdComprobante, double& IdComplemento,
                                   std::string& Mensaje, bool& HayError) {
  // On success Mensaje is left as the caller passed it; only HayError tells the outcome in both
  // cases.
  error_ = false;
  std::string contenido;
  std::string motivo;
  bool armado = false;
  try {
    armado = ArmarArchivo(TC, IdComprobante, IdComplemento, contenido, motivo);
    if (armado) {
      // Reached only with every record composed, so a refusal halfway through the rows never opens
      // the file. The text is converted to Windows-1252 just before writing.
      basic::EscribirArchivo(Archivo, basic::ToWindows1252(contenido),
                             basic::ArchivoExistente::Reemplazar, "generarArchivo");
    }
  } catch (const basic::RuntimeError& e) {
    // A write can fail after armado was already set to true; resetting it sends that case through
    // the cleanup below as well.
    armado = false;
    motivo = e.Description();
  }
  if (!armado) {
    // No half file can be submitted: an older file of that name goes too.
    std::error_code ec;
    // The error_code overload reports instead of throwing, and a file that does not exist is no
    // error, so the reason already held in motivo is what reaches the caller.
    std::filesystem::remove(Archivo, ec);
    error_ = true;
    HayError = true;
    Mensaje = motivo;
    return;
  }
  HayError = false;
}

// Composes the records in the order 01, then one 02 per header row followed by its 03 lines, and a
// closing 04. A refusal returns false with the reason in Mensaje and may leave contenido half
// filled, so it may be used only after true. Database and conversion failures are not caught here;
// generarArchivo turns a RuntimeError into its message.
bool clsCotGestion::ArmarArchivo(const std::string& TC, const std::string& IdComprobante,
                                 double IdComplemento, std::string& contenido,
                                 std::string& Mensaje) {
  auto& db = data::gDB_Dll();
  // Returns false in every case so that a check can end with "return fallar(...)". With mostrar
  // the operator also sees the text in a box; without it the text only travels back in Mensaje.
  auto fallar = [&](const std::string& texto, bool mostrar) {
    if (mostrar) ui::GetPrompts().MsgBox(texto, ui::kOkOnly + ui::kCritical, kAvisoOperador);
    Mensaje = texto;
    return false;
  };

  // The company.
  const std::string cuit = basic::Trim(F().QuitarCaracteres(app::Cfg("CUIT"), "-"));
  const std::string nombre = basic::Trim(app::Cfg("NOMBRE"));
  const std::string calle = F().NormalizarTexto(basic::Trim(app::Cfg("CALLE")));
  const std::string numero = basic::Trim(app::Cfg("NUMERO"));
  const std::string postal = basic::Trim(app::Cfg("CPOSTAL"));
  const std::string localidad = basic::Trim(app::Cfg("LOCALIDAD"));
  const std::string provincia = basic::Trim(app::Cfg("PROVINCIA"));
  const std::string letraEmpresa =
      provincia.empty() ? "B" : LetraProvinciaSegunDescCot(provincia).value_or("B");

  // Assigned, not appended, so anything left in contenido by the caller is discarded. Later
  // records are added to it.
  contenido = Unir({"01", Campo(cuit)});

  char complemento[64];
  // Prints a whole number without decimals, 3 as "3", so it can stand unquoted in the SQL
  // condition.
  std::snprintf(complemento, sizeof complemento, "%.15g", IdComplemento);
  SQL_CAB =
      "SELECT * FROM MV_COT_CAB WHERE TC=" + data::SqlValue(basic::Variant(TC), data::kTipoTexto) +
      " AND IDCOMPROBANTE=" + data::SqlValue(basic::Variant(IdComprobante), data::kTipoTexto) +
      " AND IDCOMPLEMENTO=" + complemento;
  adodb::Recordset cab;
  db.AbrirRecordset(SQL_CAB, cab);
  if (cab.Eof()) {
    db.CierraRecordset(cab);
    return fallar("No hay datos de transporte para el comprobante " + TC + " " + IdComprobante,
                  false);
  }
  long cabeceras = 0;
  for (; !cab.Eof(); cab.MoveNext()) {
    // The voucher's agency code, from this row alone.
    std::string tcFila = Texto(cab, "TC");
    std::string idFila = Texto(cab, "IdComprobante");
    // Fills puntoVenta_, numero_ and letra_ for this row; the 02 record below reads the first two.
    // It works on local copies because it trims its argument in place.
    CodificaNroDGI(tcFila, idFila);
    // Looked up again instead of reading codigoTipo_, which keeps the previous row's code when the
    // type is unknown. Here an unknown type stops the whole file.
    const auto tipo = TipoComprobanteCot(basic::ToUpper(tcFila + letra_));
    if (!tipo)
      return fallar("El tipo de comprobante " + tcFila + " no tiene código de ARBA", false);

    // The recipient.
    std::string razon = Recortado(cab, "Destinatario_RazonSocial");
    // The columns ending in _1 are second choices, read when the main one is blank; street, postal
    // code, locality and province follow the same pattern.
    if (razon.empty()) razon = Recortado(cab, "Destinatario_RazonSocial_1");
    const bool consumidorFinal = Recortado(cab, "IVA") == "3";
    std::string documento;
    if (consumidorFinal) {
      const basic::Currency monto = F().ConvertirAMoneda(Texto(cab, "Importe"));
      // From 5000 upwards, 5000 included, a final consumer needs a real name and document, and the
      // operator is asked for what is missing. At 4999.99 nothing is asked and the fixed document
      // of the else branch is written.
      if (monto >= basic::Currency::FromInteger(5000)) {
        // A name containing "FINAL", such as "Consumidor Final", counts as no name. The loop ends
        // with an acceptable name or with the operator's refusal, which cancels the whole file and
        // not just this voucher.
        if (basic::ToUpper(razon).find("FINAL") != std::string::npos) {
          for (;;) {
            // Campo runs before the check, so an entry made only of "|" counts as blank.
            const std::string r = Campo(ui::GetPrompts().InputBox(
                "Ingrese el nombre del cliente", "Nombre del Consumidor Final", ""));
            if (!basic::Trim(r).empty() && basic::ToUpper(r).find("FINAL") == std::string::npos) {
              razon = r;
              break;
            }
            if (!PreguntarDeNuevo("El nombre ingresado no es válido.¿Desea volver a ingresarlo?")) {
              return fallar("El nombre ingresado no es válido.", false);
            }
          }
        }
        const std::string cuitCpte = Recortado(cab, "CUIT_CPTE");
        documento = SoloDigitos(cuitCpte);
        // The listed values are compared with the text as stored, and the last condition catches a
        // text without digits, such as "S/D". In any of these cases the number is asked for, with
        // the same way out as the name.
        if (cuitCpte.empty() || cuitCpte == "0" || cuitCpte == "99999999995" ||
            cuitCpte == "111111" || documento.empty()) {
          for (;;) {
            documento = SoloDigitos(
                ui::GetPrompts().InputBox("Ingrese el número de DNI/CUIT/CUIL del cliente",
                                          "Documento del Consumidor Final", ""));
            if (!documento.empty()) break;
            if (!PreguntarDeNuevo("Debe informar el documento.¿Desea volver a ingresarlo?")) {
              return fallar("Debe informar el documento.", false);
            }
          }
        }
      } else {
        documento = "20222222223";
      }
    }

    // Destination.
    std::string calleDestino =
        F().CortarTexto(F().NormalizarTexto(Recortado(cab, "Destinatario_Calle")), 40);
    if (basic::Trim(calleDestino).empty()) {
      calleDestino =
          F().CortarTexto(F().NormalizarTexto(Recortado(cab, "Destinatario_Calle_1")), 40);
    }
    const std::string campoCalle = F().NormalizarTexto(basic::Trim(calleDestino));
    const std::string numeroDestino =
        NumeroCalle(Campo(Recortado(cab, "Destinatario_Domicilio_Numero")));
    std::string postalDestino = Recortado(cab, "Destinatario_CP");
    if (postalDestino.empty()) postalDestino = Recortado(cab, "Destinatario_CP_1");
    // The postal code is never left blank: "1" is written when neither column has one.
    if (postalDestino.empty()) postalDestino = "1";
    std::string localidadDestino = Recortado(cab, "Destinatario_Localidad");
    if (localidadDestino.empty()) localidadDestino = Recortado(cab, "Destinatario_Localidad_1");
    std::string provDestino = Recortado(cab, "Destinatario_Provincia");
    if (provDestino.empty()) provDestino = Recortado(cab, "Destinatario_Provincia_1");
    // The voucher carries a province code; TA_ESTADOS turns it into a description, and the
    // description into the letter. A missing or unknown description gives "B".
    const std::string descProvincia = basic::Trim(F().ConvertirATexto(db.DatosTabla(
        "TA_ESTADOS", provDestino, "DESCRIPCION", "Codigo", basic::Variant(8), "", true, false)));
    const std::string letraDestino =
        descProvincia.empty() ? "B" : LetraProvinciaSegunDescCot(descProvincia).value_or("B");

    // The amount.
    Importe = DosDecimales(F().ConvertirAMoneda(Texto(cab, "Importe")));
    // The test uses the amount already rounded, so what is compared is what will be written. The
    // second condition refuses a negative amount whatever the minimum is set to.
    if (Importe < ImporteMinimoCOT || Importe.raw() < 0) {
      return fallar("El importe es menor al requerido", true);
    }
    // This is the first amount with thirteen whole digits; 999999999999.99 still fits the field
    // formatted below. Because rounding came first, 999999999999.995 is already 1000000000000.00
    // here and is refused.
    if (Importe >= basic::Currency::FromInteger(1000000000000)) {
      return fallar("El importe supera los 12 dígitos del archivo", true);
    }
    const std::string importe =
        FormatearNroAS400(Importe.Format(2, basic::Regional().decimal), 12, 2);

    // A missing date gives an empty field; the conversion to a date is tried only on a real value.
    const auto emision = cab.Fields()["Fecha_Emision"].Value();
    const std::string fechaEmision =
        emision.IsNull() || emision.IsEmpty() ? "" : Fecha8(emision.ToDate());
    const std::string numeroEmpresa = NumeroCalle(Campo(numero));
    // The position of each value is its meaning, so unused fields hold a blank instead of being
    // left out, and a new value cannot be inserted without shifting the rest. The third joins
    // type, point of sale and number: "001", "0001" padded to "00001" and "00001234" give
    // "0010000100001234". For a final consumer the fields carry "1", "DNI", the document and a
    // blank; for others "0", two blanks and the CUIT. "SI" is written when the destination street
    // equals the company's.
    std::vector<std::string> r02 = {
        "02",
        fechaEmision,
        tipo->first + Ceros(puntoVenta_, 5) + Ceros(numero_, 8),
        Fecha8(basic::GetClock().Now()),
        " ",
        "E",
        consumidorFinal ? "1" : "0",
        consumidorFinal ? "DNI" : " ",
        consumidorFinal ? documento : " ",
        consumidorFinal ? " " : Campo(F().QuitarCaracteres(Recortado(cab, "CUIT_Empresa"), "-")),
        Campo(F().CortarTexto(razon, 50)),
        consumidorFinal ? "0" : "1",
        Campo(campoCalle),
        numeroDestino,
        numeroDestino == " " ? "S/N" : " ",
        " ",
        " ",
        " ",
        Campo(postalDestino),
        Campo(localidadDestino),
        letraDestino,
        " ",
        basic::EqualsNoCase(basic::Trim(calleDestino), basic::Trim(calle)) ? "SI" : "NO",
        Campo(cuit),
        Campo(nombre),
        "1",
        Campo(F().CortarTexto(F().NormalizarTexto(calle), 40)),
        numeroEmpresa,
        numeroEmpresa == " " ? "S/N" : " ",
        " ",
        " ",
        " ",
        Campo(postal),
        localidad.empty() ? "A" : Campo(F().CortarTexto(F().NormalizarTexto(localidad), 50)),
        letraEmpresa,
        Campo(cuit),
        " ",
        " ",
        " ",
        " ",
        Campo(F().QuitarCaracteres(Texto(cab, "Patente_Vehiculo"), " ")),
        " ",
        "0",
        importe};
    contenido += Unir(r02);
    ++cabeceras;

    // The product lines.
    SQL_DET = "SELECT * FROM MV_COT_DET WHERE TC=" +
              data::SqlValue(cab.Fields()["TC"].Value(), data::kTipoTexto) + " AND IDCOMPROBANTE=" +
              data::SqlValue(cab.Fields()["IDCOMPROBANTE"].Value(), data::kTipoTexto) +
              " AND IDCOMPLEMENTO=" + data::SqlValue(cab.Fields()["IDCOMPLEMENTO"].Value(), "@");
    // A new recordset for each header row, opened with the keys of that row, so the 03 lines
    // follow directly after the 02 they belong to.
    adodb::Recordset det;
    db.AbrirRecordset(SQL_DET, det);
    for (; !det.Eof(); det.MoveNext()) {
      const std::string codigoArba = Recortado(det, "CodArt_ARBA");
      // One article without a code cancels everything: the records already composed are abandoned
      // and generarArchivo writes no file.
      if (codigoArba.empty()) {
        return fallar("Debe indicar el codigo de ARBA para el articulo " +
                          Recortado(det, "Codigo_Interno") +
                          " en el maestro de articulos!\r\nSe cancelara el proceso.",
                      true);
      }
      const std::string propia = Recortado(det, "Propio_UnidadMedida");
      // The voucher's unit is tried first, then the article's own, then "1". With "CAJA" and "LT"
      // the first finds nothing and the second gives "2".
      std::string unidad = CodigoUnidadCot(Recortado(det, "UDMEDIDA"))
                               .value_or(CodigoUnidadCot(propia).value_or("1"));
      // The column may arrive as null, text or a number. Null and empty count as zero, and text
      // goes through the program's own money conversion.
      const basic::Variant cantidadValor = det.Fields()["CANTIDAD"].Value();
      const basic::Currency cantidad =
          cantidadValor.IsNull() || cantidadValor.IsEmpty()
              ? basic::Currency()
              : (cantidadValor.IsString() ? F().ConvertirAMoneda(cantidadValor.AsString())
                                          : cantidadValor.ToCurrency());
      // Written in hundredths without a decimal sign: 2.5 has a raw value of 25000, which gives
      // "250", and 1 gives "100".
      const std::string cantidadTexto = std::to_string(DosDecimales(cantidad).raw() / 100);
      // The quantity stands twice, once beside the coded unit and once beside the article's own
      // unit, with no conversion between them. A blank own unit is written as "UNIDAD".
      contenido += Unir({"03", Campo(codigoArba), unidad, cantidadTexto,
                         Campo(Recortado(det, "Codigo_Interno")),
                         Campo(F().CortarTexto(Recortado(det, "Descripcion"), 40)),
                         propia.empty() ? "UNIDAD" : Campo(propia), cantidadTexto});
    }
    db.CierraRecordset(det);
  }
  db.CierraRecordset(cab);
  // The closing record counts the 02 records, not the product lines: two vouchers with five
  // products give "04|2".
  contenido += Unir({"04", std::to_string(cabeceras)});
  return true;
}

// ---- Submission ---------------------------------------------------------------

void clsCotGestion::procesar() {}

basic::Variant clsCotGestion::obtenerCOT(std::string&, std::string&, std::string&, std::string&,
                                         basic::Variant&) {
  return {};
}

void clsCotGestion::Presentar(std::string& Archivo, std::string& Mensaje, basic::Variant& Error,
                              std::string& TC, std::string& IdComprobante,
                              std::string& IdComplemento) {
  // Set to failure first and changed only on the last line, so every early return reports an error
  // without having to say so.
  Error = basic::Variant(true);
  std::string cot;
  try {
    if (!std::filesystem::is_regular_file(Archivo)) {
      Mensaje = "No existe el archivo " + Archivo;
      return;
    }
    // Anything but "SI", a blank setting included, selects the test service, with its own address
    // and user settings.
    const bool produccion = basic::EqualsNoCase(app::Cfg("cotmodpro"), "SI");
    // Kept as a key and not just its value, because the message about a missing address names it.
    const char* claveUrl = produccion ? "COT_URL" : "COT_URL_PRUEBA";
    const std::string direccion = basic::Trim(app::Cfg(claveUrl));
    if (direccion.empty()) {
      Mensaje =
          std::string("Falta la dirección del servicio de COT (configuración ") + claveUrl + ")";
      return;
    }
    std::string usuario;
    std::string clave;
    std::string archivoError;
    if (produccion) {
      // In production the user is the company's tax number without dashes.
      usuario = F().QuitarCaracteres(app::Cfg("CUIT"), "-");
      clave = app::Cfg("COT_PASS");
    } else {
      usuario = basic::Trim(app::Cfg("COT_USUARIO_PRUEBA"));
      if (usuario.empty()) {
        Mensaje =
            "Falta el usuario del servicio de prueba de COT (configuración COT_USUARIO_PRUEBA)";
        return;
      }
      clave = "731865";
      archivoError = basic::JoinPath(basic::CarpetaTemporal(), "prueba_cot_error.xml");
    }

    auto componente = cot::CrearObjeto("COT");
    componente->Usuario(usuario);
    componente->Password(clave);
    componente->Conectar(direccion);
    componente->PresentarRemito(Archivo, archivoError);

    bool error = false;
    // Starts from the caller's text: a general error replaces it, while validation errors are
    // added after it. Mensaje itself is overwritten only if there was an error.
    std::string mensaje = Mensaje;
    const std::string excepcion = componente->Excepcion();
    // Checked before the response is read: an exception in the component ends the run with its
    // text and traceback.
    if (!excepcion.empty()) {
      Mensaje = excepcion + "\r\n" + componente->Traceback();
      return;
    }
    componente->XMLResponse();
    if (!componente->codigoError().empty()) {
      error = true;
      mensaje = "Error " + componente->tipoError() + ":" + componente->codigoError() + " " +
                componente->MensajeError();
    }
    componente->CuitEmpresa();
    componente->numeroComprobante();
    componente->NombreArchivo();
    componente->codigoIntegridad();
    componente->numeroUnico();
    componente->Procesado();
    // Each successful call moves on to another validation error, which tipoError, codigoError and
    // MensajeError then describe. The loop gathers them all so the operator can correct them
    // together.
    while (componente->LeerErrorValidacion()) {
      error = true;
      mensaje += "\r\nError Validacion:" + componente->tipoError() + " | " +
                 componente->codigoError() + " | " + componente->MensajeError();
    }
    // With any error the code is not asked for and nothing is inserted.
    if (error) {
      Mensaje = mensaje;
      return;
    }
    cot = componente->COT();
  } catch (const basic::RuntimeError& e) {
    Mensaje = e.Description();
    return;
  } catch (const std::exception& e) {
    Mensaje = e.what();
    return;
  }

  // The code obtained, with the voucher; an issued code is never lost.
  auto& db = data::gDB_Dll();
  // The complement arrives as text but goes unquoted into the INSERT, so it is read as a number
  // and printed again before it joins the statement.
  const double complemento = basic::LeadingNumber(IdComplemento);
  char numero[64];
  std::snprintf(numero, sizeof numero, "%.15g", complemento);
  const std::string sql =
      "INSERT INTO V_MV_CPTE_COT (TC,IDCOMPROBANTE,IDCOMPLEMENTO,FECHA,NROCOT) VALUES (" +
      data::SqlValue(basic::Variant(TC), data::kTipoTexto) + "," +
      data::SqlValue(basic::Variant(IdComprobante), data::kTipoTexto) + "," + numero + "," +
      data::SqlDate(app::ObtenerFechaServidor()) + "," +
      data::SqlValue(basic::Variant(cot), data::kTipoTexto) + ") ";
  // Emptied first because the count checked after the INSERT must reflect this statement and not
  // an earlier one on the same connection.
  db.gCnn().Errors().Clear();
  db.EjecutaConsultaSQL(sql);
  const adodb::Errors& errores = db.gCnn().Errors();
  if (errores.Count() > 0) {
    // The details are copied before the logging calls because errores refers to the connection's
    // live collection, which later database work may change. The native number is preferred, and
    // the general one serves when it is 0.
    const long nativo = errores[0].NativeError();
    const long numero = nativo != 0 ? nativo : errores[0].Number();
    const std::string descripcion = errores[0].Description();
    const bool agotada = app::EsperaAgotada(errores);
    // The code goes into the message as well, so the operator sees it even though Error stays
    // true.
    Mensaje = "Error al insertar COT en base de datos.\r\nCpte : " + TC + " " + IdComprobante +
              " " + IdComplemento + "\r\nError : " + descripcion + "\r\nCOT : " + cot;
    // The agency has issued the code and the database does not keep it: the
    // error log keeps it as well, before anything else is tried.
    app::RegistrarErrorEnLog(
        basic::RuntimeError(
            numero,
            UnaLinea("Error al insertar COT en base de datos. Cpte : " + TC + " " + IdComprobante +
                     " " + IdComplemento + " Error : " + descripcion + " COT : " + cot),
            kRutinaPresentar),
        std::string(kRutinaPresentar), 0);
    // The statement script's rule: after a wait that ran out, the error row
    // only when the database is free at once.
    app::GrabarFilaError(db, sql, nativo, descripcion, agotada);
    return;
  }
  // Reached only when the code was obtained and its INSERT left no errors on the connection.
  Error = basic::Variant(false);
}

}  // namespace taxfiles
