#pragma once
// The floors' own making of the slaughter-result lines: each row of the
// save's statement, read with the raw sqlite3 C API, turned into its lines
// as the file takes them (left half first, then the right half or the
// piece's weight; the thirteen fields, the codes of the code tables, the
// weight with two decimals rounded half to even, CR LF), with the checks the
// save makes on every field that goes to the file, and the lots to stamp.
// As the save does, what is made of a value is made again only when it
// changes from the row before, and each code only once for the same texts.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bovrix/code_tables.h"
#include "platform/basic/currency.h"
#include "platform/basic/text.h"

namespace bench_bovrix {

class LineasCrudas {
 public:
  LineasCrudas(std::string camara, std::string destinoDefault)
      : camara_(std::move(camara)), destinoDefault_(std::move(destinoDefault)) {}

  // The statement's columns, by name; false when one is missing.
  bool Columnas(sqlite3_stmt* st) {
    const char* nombres[] = {
        "id",        "idtropa",      "Secuencia",   "kgD",           "kgI",
        "categoria", "dientes",      "especie",     "codigodestino", "fechahorafinromaneo",
        "periodo",   "conformacion", "contusiones", "terminacion"};
    for (int i = 0; i < kCampos; ++i) {
      columna_[i] = -1;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (basic::EqualsNoCase(sqlite3_column_name(st, c), nombres[i])) columna_[i] = c;
      }
      if (columna_[i] < 0) return false;
    }
    return true;
  }

  // The lines of the current row, appended to `salida`; false when the row
  // stops the save (a separator inside a field, a bruises value out of the
  // table).
  bool Fila(sqlite3_stmt* st, std::string& salida) {
    const int64_t izquierda = Diezmilesimos(st, columna_[kKgI]);
    const int64_t derecha = Diezmilesimos(st, columna_[kKgD]);
    constexpr int64_t kMinimo = 10;  // 0.001
    if (izquierda < kMinimo && derecha < kMinimo) return true;
    bool cabeza = false, cola = false;
    if (Cambio(st, kIdTropa)) {
      if (!Ansi(basic::TrimmedView(valor_[kIdTropa]), idTropa_)) return false;
      cabeza = true;
    }
    if (Cambio(st, kDestino)) {
      const std::string_view d = basic::TrimmedView(valor_[kDestino]);
      if (!Ansi(d.empty() ? std::string_view(destinoDefault_) : d, destino_)) return false;
      cola = true;
    }
    if (Cambio(st, kPeriodo)) {
      if (!Ansi(basic::TrimmedView(valor_[kPeriodo]), periodo_)) return false;
      cabeza = true;
    }
    if (Cambio(st, kSecuencia)) {
      if (!Ansi(basic::TrimmedView(valor_[kSecuencia]), secuencia_)) return false;
    }
    const bool conformacion = Cambio(st, kConformacion);
    if (Cambio(st, kTerminacion) || conformacion) {
      const std::string unidas = basic::ToUpper(basic::TrimmedView(valor_[kConformacion])) +
                                 std::string(basic::TrimmedView(valor_[kTerminacion]));
      if (!Ansi(unidas, conformacionTerminacion_)) return false;
      cola = true;
    }
    if (Cambio(st, kFecha)) {
      const std::string_view f = valor_[kFecha];
      // Stored as 'YYYY-MM-DD HH:MM:SS': day, month and year as they stand.
      if (f.size() >= 10 && f[4] == '-' && f[7] == '-') {
        fecha_.assign(f.substr(8, 2))
            .append("/")
            .append(f.substr(5, 2))
            .append("/")
            .append(f.substr(0, 4));
      } else if (!Ansi(basic::TrimmedView(f), fecha_)) {
        return false;
      }
      cabeza = true;
    }
    if (Cambio(st, kContusiones)) {
      auto hecho = contusiones_.find(valor_[kContusiones]);
      if (hecho == contusiones_.end()) {
        hecho = contusiones_
                    .emplace(valor_[kContusiones],
                             bovrix::CodigoContusionesBovrix(valor_[kContusiones]))
                    .first;
      }
      if (!hecho->second) return false;
      codigoContusiones_ = &*hecho->second;
      cola = true;
    }
    const bool especie = Cambio(st, kEspecie);
    if (especie) {
      codigoEspecie_ = bovrix::ObtenerCodigoEspecieBovrix(valor_[kEspecie]);
      despiece_ = bovrix::ObtenerCodigoDespieceBovrix(valor_[kEspecie]);
      cabeza = true;
    }
    const bool categoria = Cambio(st, kCategoria);
    if (Cambio(st, kDientes) || categoria || especie) {
      clave_.assign(valor_[kCategoria]).append(1, '\0').append(valor_[kDientes]).append(1, '\0');
      clave_.append(valor_[kEspecie]);
      auto hecha = clasificaciones_.find(clave_);
      if (hecha == clasificaciones_.end()) {
        hecha = clasificaciones_
                    .emplace(clave_, bovrix::ObtenerCodigoClasificacionBovrix(
                                         valor_[kCategoria], valor_[kDientes], valor_[kEspecie]))
                    .first;
      }
      clasificacion_ = &hecha->second;
      cabeza = true;
    }
    if (cabeza) {
      cabeza_.assign(idTropa_).append(",").append(codigoEspecie_).append(",").append(fecha_);
      cabeza_.append(",").append(periodo_).append(",").append(*clasificacion_).append(",");
      cabeza_.append(despiece_).append(",");
    }
    if (cola) {
      cola_.assign(",").append(camara_).append(",").append(destino_).append(",1157,");
      cola_.append(conformacionTerminacion_).append(",").append(*codigoContusiones_).append("\r\n");
    }
    for (const int64_t peso : {izquierda, derecha}) {
      if (peso < kMinimo) continue;
      salida += cabeza_;
      salida += secuencia_;
      salida += ',';
      Centesimos(peso, salida);
      salida += cola_;
      ++lineas_;
    }
    if (izquierda >= kMinimo) {
      const int64_t id = sqlite3_column_int64(st, columna_[kId]);
      // The rows come by lot.
      if (estampar_.empty() || estampar_.back() != id) estampar_.push_back(id);
    }
    return true;
  }

  const std::vector<int64_t>& Estampar() const { return estampar_; }
  long Lineas() const { return lineas_; }

 private:
  enum {
    kId,
    kIdTropa,
    kSecuencia,
    kKgD,
    kKgI,
    kCategoria,
    kDientes,
    kEspecie,
    kDestino,
    kFecha,
    kPeriodo,
    kConformacion,
    kContusiones,
    kTerminacion,
    kCampos
  };

  // Whether the value of field `campo` differs from the row before; its
  // text (as the layer's conversion gives it: a whole number's digits, a
  // text as it is, Null as nothing) is then in valor_.
  // (Each column is looked up once, its value then read without a look-up
  // per call, as the engine reads it.)
  bool Cambio(sqlite3_stmt* st, int campo) {
    sqlite3_value* valor = sqlite3_column_value(st, columna_[campo]);
    const int tipo = sqlite3_value_type(valor);
    const bool hecho = tipo_[campo] == tipo;
    if (tipo == SQLITE_INTEGER) {
      const int64_t v = sqlite3_value_int64(valor);
      if (hecho && entero_[campo] == v) return false;
      entero_[campo] = v;
      char texto[24];
      const auto fin = std::to_chars(texto, texto + sizeof texto, v).ptr;
      valor_[campo].assign(texto, fin);
    } else if (tipo == SQLITE_NULL) {
      if (hecho) return false;
      valor_[campo].clear();
    } else {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valor));
      const std::string_view v(p, static_cast<size_t>(sqlite3_value_bytes(valor)));
      if (hecho && v == valor_[campo]) return false;
      valor_[campo].assign(v);
    }
    tipo_[campo] = tipo;
    return true;
  }

  // The text's bytes in the file (ANSI code page) into `ansi`; false when
  // they hold a separator.
  static bool Ansi(std::string_view texto, std::string& ansi) {
    ansi.clear();
    basic::AppendWindows1252(ansi, texto);
    return ansi.find_first_of(",\r\n") == std::string::npos;
  }

  // A weight in ten-thousandths, as the layer reads a decimal column.
  static int64_t Diezmilesimos(sqlite3_stmt* st, int c) {
    sqlite3_value* valor = sqlite3_column_value(st, c);
    switch (sqlite3_value_type(valor)) {
      case SQLITE_INTEGER:
        return sqlite3_value_int64(valor) * 10000;
      case SQLITE_FLOAT:
        return static_cast<int64_t>(std::nearbyint(sqlite3_value_double(valor) * 10000.0));
      case SQLITE_NULL:
        return 0;
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valor));
        const auto v = basic::Currency::ParseInvariant(basic::TrimmedView(
            std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(valor)))));
        return v ? v->raw() : 0;
      }
    }
  }

  // Ten-thousandths as a number with two decimals, rounded half to even.
  static void Centesimos(int64_t diezmilesimos, std::string& salida) {
    int64_t c = diezmilesimos / 100;
    const int64_t resto = diezmilesimos % 100;
    if (resto > 50 || (resto == 50 && (c & 1) != 0)) ++c;
    if (resto < -50 || (resto == -50 && (c & 1) != 0)) --c;
    if (c < 0) {
      salida += '-';
      c = -c;
    }
    char texto[24];
    const auto fin = std::to_chars(texto, texto + sizeof texto, c / 100).ptr;
    salida.append(texto, fin);
    salida += '.';
    salida += static_cast<char>('0' + c % 100 / 10);
    salida += static_cast<char>('0' + c % 10);
  }

  std::string camara_, destinoDefault_;
  int columna_[kCampos] = {};
  int tipo_[kCampos] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int64_t entero_[kCampos] = {};
  std::string valor_[kCampos];
  std::string idTropa_, destino_, periodo_, secuencia_, conformacionTerminacion_, fecha_;
  std::string codigoEspecie_, despiece_, clave_;
  const std::string* clasificacion_ = nullptr;
  const std::string* codigoContusiones_ = nullptr;
  std::unordered_map<std::string, std::string> clasificaciones_;
  std::unordered_map<std::string, std::optional<std::string>> contusiones_;
  std::string cabeza_, cola_;
  std::vector<int64_t> estampar_;
  long lineas_ = 0;
};

}  // namespace bench_bovrix
