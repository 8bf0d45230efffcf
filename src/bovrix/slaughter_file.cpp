#include "bovrix/slaughter_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <variant>

#include "bovrix/code_tables.h"
#include "platform/basic/currency.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

// The null-safe text of a column value, into `texto` (its storage reused).
// Lambdas rather than functions, so that each use of them is compiled in
// place.
constexpr auto Texto = [](const basic::Variant& v, std::string& texto) {
  vexo2::gFunciones().ConvertirATexto(v, texto);
};

constexpr auto TextoRecortado = [](const basic::Variant& v, std::string& texto) {
  Texto(v, texto);
  const std::string_view recortado = basic::TrimmedView(texto);
  if (recortado.size() == texto.size()) return;
  if (recortado.empty()) {
    texto.clear();
    return;
  }
  const auto desde = static_cast<std::size_t>(recortado.data() - texto.data());
  texto.resize(desde + recortado.size());
  texto.erase(0, desde);
};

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
  return std::any_of(texto.begin(), texto.end(),
                     [](char c) { return c == ',' || c == '\r' || c == '\n'; });
}

// The same value to the last bit: a double's sign of zero counts, as its
// text may show it.
inline bool MismoValor(const basic::Variant& a, const basic::Variant& b) {
  if (a.storage().index() != b.storage().index()) return false;
  if (const double* x = std::get_if<double>(&a.storage())) {
    return std::memcmp(x, std::get_if<double>(&b.storage()), sizeof(double)) == 0;
  }
  return a == b;
}

const basic::Currency kPesoMinimo = basic::Currency::FromRaw(10);  // 0.001

// Codes kept by the texts they were made from, at most this many of each.
constexpr std::size_t kCodigosRecordados = 4096;

}  // namespace

std::string NombreArchivoBovrix(const basic::Date& servidor) {
  return "BOVRIX_" + std::to_string(servidor.day()) + std::to_string(servidor.month()) +
         std::to_string(servidor.year()) + std::to_string(servidor.hour()) +
         std::to_string(servidor.minute()) + std::to_string(servidor.second()) + ".csv";
}

std::string TextoPeso(const basic::Variant& peso) { return Peso(peso).ToFixed(2); }

template <class F>
const ArchivoFaena::Recuerdo& ArchivoFaena::Recordar(Recuerdo& r, const basic::Variant& valor,
                                                     F hacer) {
  r.cambio = !r.hecho || !MismoValor(r.valor, valor);
  if (r.cambio) {
    // The texts and the value are made again in the storage they already
    // have: the values that change on every row cost no allocation.
    hacer(valor, r.texto);
    r.ansi.clear();
    basic::AppendWindows1252(r.ansi, r.texto);
    r.separador = TieneSeparador(r.ansi);
    if (const auto* texto = std::get_if<std::string>(&valor.storage())) {
      r.valor.AssignText(*texto);
    } else {
      r.valor = valor;
    }
    r.hecho = true;
  }
  return r;
}

ArchivoFaena::ArchivoFaena(OpcionesArchivoFaena opciones)
    : opciones_(std::move(opciones)),
      camaraAnsi_(basic::ToWindows1252(opciones_.camara)),
      destinoDefaultAnsi_(basic::ToWindows1252(opciones_.codigoDestinoDefault)),
      separadorCamara_(TieneSeparador(camaraAnsi_)),
      separadorDestinoDefault_(TieneSeparador(destinoDefaultAnsi_)) {}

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
  return AgregarFila(VistaFilaFaena{&fila.id, &fila.idtropa, &fila.secuencia, &fila.kgD, &fila.kgI,
                                    &fila.categoria, &fila.dientes, &fila.especie,
                                    &fila.codigodestino, &fila.fechahorafinromaneo, &fila.periodo,
                                    &fila.conformacion, &fila.contusiones, &fila.terminacion});
}

std::optional<std::string> ArchivoFaena::AgregarFila(const VistaFilaFaena& fila) {
  // The halves to write: left (kgI) first, then right (kgD), each when it
  // weighs at least the minimum.
  const std::array<basic::Currency, 2> pesos = {Peso(*fila.kgI), Peso(*fila.kgD)};
  const bool izquierda = pesos[0] >= kPesoMinimo;
  const bool derecha = pesos[1] >= kPesoMinimo;
  if (!izquierda && !derecha) return std::nullopt;

  // The row's fields, made and checked once for both halves; nothing is
  // written before every check passed.
  // Each text is encoded apart; they are joined by ASCII separators in the
  // file (conformation and finish, which touch, are encoded together), so
  // the bytes are those of the whole text encoded at once. The checks look
  // at the bytes that go to the file.
  // A part of the line made again is marked as soon as one of its values
  // changed, so that a row refused half-way leaves it marked.
  const std::string& idTropa = Recordar(idTropa_, *fila.idtropa, TextoRecortado).texto;
  cabezaVieja_ |= idTropa_.cambio;
  const int64_t id = fila.id->IsNull() || fila.id->IsEmpty() ? 0 : fila.id->ToInt64();
  const bool usaDefault = Recordar(destino_, *fila.codigodestino, TextoRecortado).texto.empty();
  colaVieja_ |= destino_.cambio;
  if (usaDefault && !opciones_.destinoDefault) {
    return "La tropa " + idTropa + " no tiene código de destino informado";
  }
  const std::string& destino = usaDefault ? destinoDefaultAnsi_ : destino_.ansi;
  cabezaVieja_ |= Recordar(periodo_, *fila.periodo, TextoRecortado).cambio;
  const std::string& secuencia = Recordar(secuencia_, *fila.secuencia, TextoRecortado).texto;
  Recordar(conformacion_, *fila.conformacion, [](const basic::Variant& v, std::string& texto) {
    TextoRecortado(v, texto);
    texto = basic::ToUpper(texto);
  });
  Recordar(terminacion_, *fila.terminacion, TextoRecortado);
  if (conformacion_.cambio || terminacion_.cambio) {
    unidas_.assign(conformacion_.texto);
    unidas_ += terminacion_.texto;
    conformacionTerminacion_.clear();
    basic::AppendWindows1252(conformacionTerminacion_, unidas_);
    colaVieja_ = true;
  }
  // A date the database gives as text that reads as no date goes out as
  // it stands, so it is checked like the other free texts.
  Recordar(fecha_, *fila.fechahorafinromaneo,
           [](const basic::Variant& v, std::string& texto) { texto = TextoFecha(v); });
  cabezaVieja_ |= fecha_.cambio;

  const std::array<std::pair<std::string_view, bool>, 8> campos = {{
      {"IdTropa", idTropa_.separador},
      {"fechahorafinromaneo", fecha_.separador},
      {"Periodo", periodo_.separador},
      {"Secuencia", secuencia_.separador},
      {"NUMERO_CAMARA", separadorCamara_},
      {"codigodestino", usaDefault ? separadorDestinoDefault_ : destino_.separador},
      {"conformacion", conformacion_.separador},
      {"terminacion", terminacion_.separador},
  }};
  for (const auto& [nombre, separador] : campos) {
    if (separador) {
      return "La tropa " + idTropa + " tiene una coma o un salto de línea en el campo " +
             std::string(nombre) + ". Corrija el dato antes de generar el archivo.";
    }
  }
  if (Recordar(contusiones_, *fila.contusiones, Texto).cambio) {
    auto hecho = codigosContusiones_.find(contusiones_.texto);
    if (hecho == codigosContusiones_.end()) {
      if (codigosContusiones_.size() >= kCodigosRecordados) codigosContusiones_.clear();
      hecho = codigosContusiones_
                  .emplace(contusiones_.texto, CodigoContusionesBovrix(contusiones_.texto))
                  .first;
    }
    codigoContusiones_ = hecho->second;
    colaVieja_ = true;
  }
  if (!codigoContusiones_) {
    return "La tropa " + idTropa + " tiene un valor de contusiones no válido (" +
           basic::Trim(contusiones_.texto) + ") en la secuencia " + secuencia + ".";
  }
  // The species' codes and the classification, made again only when one
  // of their values changed.
  const Recuerdo& especie = Recordar(especie_, *fila.especie, Texto);
  const Recuerdo& categoria = Recordar(categoria_, *fila.categoria, Texto);
  const Recuerdo& dientes = Recordar(dientes_, *fila.dientes, Texto);
  if (especie.cambio) {
    codigoEspecie_ = basic::ToWindows1252(ObtenerCodigoEspecieBovrix(especie.texto));
    despiece_ = basic::ToWindows1252(ObtenerCodigoDespieceBovrix(especie.texto));
    cabezaVieja_ = true;
  }
  if (especie.cambio || categoria.cambio || dientes.cambio) {
    // The three texts, each after its length, are the key of the code.
    clave_.clear();
    for (const std::string* texto : {&categoria.texto, &dientes.texto, &especie.texto}) {
      const auto largo = static_cast<uint32_t>(texto->size());
      clave_.append(reinterpret_cast<const char*>(&largo), sizeof largo);
      clave_ += *texto;
    }
    auto hecha = clasificaciones_.find(clave_);
    if (hecha == clasificaciones_.end()) {
      if (clasificaciones_.size() >= kCodigosRecordados) clasificaciones_.clear();
      hecha = clasificaciones_
                  .emplace(clave_, basic::ToWindows1252(ObtenerCodigoClasificacionBovrix(
                                       categoria.texto, dientes.texto, especie.texto)))
                  .first;
    }
    if (hecha->second != clasificacion_) {
      clasificacion_ = hecha->second;
      cabezaVieja_ = true;
    }
  }

  // What comes before the sequence and what follows the weight, made again
  // only when one of their values changed.
  if (cabezaVieja_) {
    cabeza_ = idTropa_.ansi;
    for (const std::string* parte :
         {&codigoEspecie_, &fecha_.ansi, &periodo_.ansi, &clasificacion_, &despiece_}) {
      cabeza_ += ',';
      cabeza_ += *parte;
    }
    cabeza_ += ',';
    cabezaVieja_ = false;
  }
  if (colaVieja_) {
    cola_ = ',';
    cola_ += camaraAnsi_;
    cola_ += ',';
    cola_ += destino;
    cola_ += ",1157,";
    cola_ += conformacionTerminacion_;
    cola_ += ',';
    cola_ += *codigoContusiones_;
    cola_ += "\r\n";
    colaVieja_ = false;
  }

  // The line of each half, written in place at the end of the file's bytes.
  for (size_t pasada = 0; pasada < pesos.size(); ++pasada) {
    if (pesos[pasada] < kPesoMinimo) continue;
    peso_.clear();
    pesos[pasada].AppendFixed(peso_, 2);
    contenido_ += cabeza_;
    contenido_ += secuencia_.ansi;
    contenido_ += ',';
    contenido_ += peso_;
    contenido_ += cola_;
    ++lineas_;
  }

  // The rows come by lot: a lot seen on the last line is not looked up.
  if (izquierda && ultimaEstampada_ != id) {
    if (vistosEstampar_.insert(id).second) estampar_.push_back(id);
    ultimaEstampada_ = id;
  }
  if (usaDefault && ultimaConDefault_ != id) {
    if (vistosDestino_.insert(id).second) destinoDefault_.push_back(id);
    ultimaConDefault_ = id;
  }
  return std::nullopt;
}

}  // namespace bovrix
