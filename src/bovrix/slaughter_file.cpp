#include "bovrix/slaughter_file.h"

#include <array>
#include <string_view>
#include <utility>

#include "bovrix/code_tables.h"
#include "platform/basic/currency.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

// The null-safe text of a column value.
std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

std::string TextoRecortado(const basic::Variant& v) { return basic::Trim(Texto(v)); }

std::string DosDigitos(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// DD/MM/YYYY of the end of weighing; empty when there is none.
std::string TextoFecha(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  std::optional<basic::Date> fecha;
  if (v.Type() == basic::VarType::Date) {
    fecha = v.AsDate();
  } else if (v.IsString()) {
    fecha = basic::Date::ParseIso(v.AsString());
    if (!fecha) fecha = basic::ParseDate(v.AsString());
  } else {
    fecha = v.ToDate();
  }
  if (!fecha) return basic::Trim(v.ToString());
  std::string anio = std::to_string(fecha->year());
  while (anio.size() < 4) anio.insert(anio.begin(), '0');
  return DosDigitos(fecha->day()) + "/" + DosDigitos(fecha->month()) + "/" + anio;
}

basic::Currency Peso(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  if (v.IsString() && basic::Trim(v.AsString()).empty()) return {};
  return v.ToCurrency();
}

bool TieneSeparador(std::string_view texto) {
  return texto.find_first_of(",\r\n") != std::string_view::npos;
}

const basic::Currency kPesoMinimo = basic::Currency::FromRaw(10);  // 0.001

}  // namespace

std::string NombreArchivoBovrix(const basic::Date& servidor) {
  return "BOVRIX_" + std::to_string(servidor.day()) + std::to_string(servidor.month()) +
         std::to_string(servidor.year()) + std::to_string(servidor.hour()) +
         std::to_string(servidor.minute()) + std::to_string(servidor.second()) + ".csv";
}

std::string TextoPeso(const basic::Variant& peso) { return Peso(peso).ToFixed(2); }

ArchivoFaena::ArchivoFaena(OpcionesArchivoFaena opciones) : opciones_(std::move(opciones)) {}

std::optional<std::string> ErrorNumeroCamara(const std::string& camara) {
  constexpr std::size_t kLargoCamara = 20;
  const std::string texto = basic::Trim(camara);
  if (basic::CharLength(texto) > kLargoCamara) {
    return "El Nro Camara no puede tener más de " + std::to_string(kLargoCamara) + " caracteres.";
  }
  const std::string ansi = basic::ToWindows1252(texto);
  bool valido = basic::FromWindows1252(ansi) == texto;
  for (const char c : ansi) {
    const auto b = static_cast<unsigned char>(c);
    // Control characters, and the five bytes the code page leaves unused.
    const bool control =
        b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (control || c == ',') valido = false;
  }
  if (valido) return std::nullopt;
  return "El Nro Camara " + texto +
         " no es válido: no puede llevar comas ni caracteres que el archivo no admite.";
}

std::optional<std::string> ArchivoFaena::AgregarFila(const FilaFaena& fila) {
  // The halves to write: left (kgI) first, then right (kgD), each when it
  // weighs at least the minimum.
  const std::array<basic::Currency, 2> pesos = {Peso(fila.kgI), Peso(fila.kgD)};
  const bool izquierda = pesos[0] >= kPesoMinimo;
  const bool derecha = pesos[1] >= kPesoMinimo;
  if (!izquierda && !derecha) return std::nullopt;

  // The row's fields, made and checked once for both halves; nothing is
  // written before every check passed.
  const std::string idTropa = TextoRecortado(fila.idtropa);
  const int64_t id = fila.id.IsNull() || fila.id.IsEmpty() ? 0 : fila.id.ToInt64();
  const std::string destinoFila = TextoRecortado(fila.codigodestino);
  const bool usaDefault = destinoFila.empty();
  if (usaDefault && !opciones_.destinoDefault) {
    return "La tropa " + idTropa + " no tiene código de destino informado";
  }
  const std::string& destino = usaDefault ? opciones_.codigoDestinoDefault : destinoFila;
  const std::string periodo = TextoRecortado(fila.periodo);
  const std::string secuencia = TextoRecortado(fila.secuencia);
  const std::string conformacion = basic::ToUpper(TextoRecortado(fila.conformacion));
  const std::string terminacion = TextoRecortado(fila.terminacion);
  // A date the database gives as text that reads as no date goes out as
  // it stands, so it is checked like the other free texts.
  const std::string fecha = TextoFecha(fila.fechahorafinromaneo);

  const std::array<std::pair<std::string_view, std::string_view>, 8> campos = {{
      {"IdTropa", idTropa},
      {"fechahorafinromaneo", fecha},
      {"Periodo", periodo},
      {"Secuencia", secuencia},
      {"NUMERO_CAMARA", opciones_.camara},
      {"codigodestino", destino},
      {"conformacion", conformacion},
      {"terminacion", terminacion},
  }};
  for (const auto& [nombre, valor] : campos) {
    if (TieneSeparador(valor)) {
      return "La tropa " + idTropa + " tiene una coma o un salto de línea en el campo " +
             std::string(nombre) + ". Corrija el dato antes de generar el archivo.";
    }
  }
  const std::string textoContusiones = Texto(fila.contusiones);
  const std::optional<std::string> contusiones = CodigoContusionesBovrix(textoContusiones);
  if (!contusiones) {
    return "La tropa " + idTropa + " tiene un valor de contusiones no válido (" +
           basic::Trim(textoContusiones) + ") en la secuencia " + secuencia + ".";
  }
  const std::string especie = Texto(fila.especie);
  const std::string codigoEspecie = ObtenerCodigoEspecieBovrix(especie);
  const std::string clasificacion =
      ObtenerCodigoClasificacionBovrix(Texto(fila.categoria), Texto(fila.dientes), especie);
  const std::string despiece = ObtenerCodigoDespieceBovrix(especie);

  // The line of each half, written in place at the end of the file's text.
  for (size_t pasada = 0; pasada < pesos.size(); ++pasada) {
    if (pesos[pasada] < kPesoMinimo) continue;
    contenido_ += idTropa;
    for (const std::string* parte :
         {&codigoEspecie, &fecha, &periodo, &clasificacion, &despiece, &secuencia}) {
      contenido_ += ',';
      contenido_ += *parte;
    }
    contenido_ += ',';
    contenido_ += pesos[pasada].ToFixed(2);
    contenido_ += ',';
    contenido_ += opciones_.camara;
    contenido_ += ',';
    contenido_ += destino;
    contenido_ += ",1157,";
    contenido_ += conformacion;
    contenido_ += terminacion;
    contenido_ += ',';
    contenido_ += *contusiones;
    contenido_ += "\r\n";
    ++lineas_;
  }

  if (izquierda && vistosEstampar_.insert(id).second) estampar_.push_back(id);
  if (usaDefault && vistosDestino_.insert(id).second) destinoDefault_.push_back(id);
  return std::nullopt;
}

}  // namespace bovrix
