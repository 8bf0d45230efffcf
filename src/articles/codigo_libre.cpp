#include "articles/codigo_libre.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "articles/buscar_articulo.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/vexo2/funciones.h"

namespace articles {

namespace {

std::string Literal(const std::string& texto) {
  return data::SqlValue(basic::Variant(texto), data::kTipoTexto);
}

// The number of an identifier; nullopt when it is not a whole number.
std::optional<int64_t> Numero(std::string_view id) {
  while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  if (id.empty() || id.size() > 18) return std::nullopt;
  int64_t numero = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    numero = numero * 10 + (c - '0');
  }
  return numero;
}

// The text of a column value (identifiers are text; anything else as the
// runtime converts it).
std::string_view TextoDe(const basic::Variant& valor, std::string& otro) {
  if (valor.IsString()) return valor.AsString();
  otro = vexo2::gFunciones().ConvertirATexto(valor);
  return otro;
}

// Yields to the event loop at most every 50 ms, without user input: the
// form stays painted, and no key (F2) runs in the middle of the walk.
class Respiro {
 public:
  void Quizas() {
    if (++filas_ % 64 != 0) return;  // the clock is read every 64 rows
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora - ultimo_ < std::chrono::milliseconds(50)) return;
    ultimo_ = ahora;
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }

 private:
  std::chrono::steady_clock::time_point ultimo_ = std::chrono::steady_clock::now();
  unsigned filas_ = 0;
};

// The highest numeric blank-led identifier; nullopt when there is none.
std::optional<int64_t> MayorNumerico(data::DB_Dll& db, int tramo) {
  std::string desde;
  for (;;) {
    adodb::Recordset rs;
    std::string sql = "SELECT TOP " + std::to_string(tramo) +
                      " IDARTICULO FROM V_MA_ARTICULOS where (left(idarticulo,1) = ' ')";
    if (!desde.empty()) sql += " and idarticulo < " + Literal(desde);
    sql += " ORDER BY IDARTICULO DESC";
    db.AbrirRecordset(sql, rs);
    int filas = 0;
    for (; rs.State() != adodb::adStateClosed && !rs.Eof(); rs.MoveNext(), ++filas) {
      desde = vexo2::gFunciones().ConvertirATexto(rs.Fields()["IDARTICULO"].Value());
      if (const auto n = Numero(desde)) {
        db.CierraRecordset(rs);
        return n;
      }
    }
    db.CierraRecordset(rs);
    if (filas < tramo) return std::nullopt;
  }
}

}  // namespace

CodigoLibre BuscarCodigoLibre(data::DB_Dll& db, const std::string& Codigo, int tramo) {
  auto& funciones = vexo2::gFunciones();
  CodigoLibre resultado{Codigo, std::nullopt};
  std::optional<int64_t> previo;
  bool alguna_fila = false;
  std::string desde = funciones.PrepararTexto("1", 25);
  Respiro respiro;
  bool fin = false;
  while (!fin) {
    adodb::Recordset rs;
    db.AbrirRecordset("SELECT TOP " + std::to_string(tramo) +
                          " IDARTICULO FROM V_MA_ARTICULOS where idarticulo > " + Literal(desde) +
                          " and (left(idarticulo,1) = ' ') ORDER BY IDARTICULO ASC",
                      rs);
    int filas = 0;
    if (rs.State() != adodb::adStateClosed && !rs.Eof()) {
      const adodb::Field& campo = rs.Fields()["IDARTICULO"];
      std::string otro;
      for (; !rs.Eof(); rs.MoveNext(), ++filas) {
        respiro.Quizas();
        const std::string_view id = TextoDe(campo.Value(), otro);
        desde.assign(id);  // the next piece starts after the last one read
        alguna_fila = true;
        const std::optional<int64_t> numero = Numero(id);
        if (numero && previo && *previo + 1 != *numero) {
          resultado.hueco = std::to_string(*previo + 1);
          fin = true;
          break;
        }
        previo = numero;  // a non-numeric identifier: no hole across it
      }
    }
    db.CierraRecordset(rs);
    if (filas < tramo) fin = true;
  }
  if (alguna_fila && previo) resultado.codigo = std::to_string(*previo + 1);
  if (resultado.codigo.empty()) return resultado;

  // A code that some article answers to is no free code.
  for (int ronda = 0; ronda < 3 && ArticuloExiste(db, resultado.codigo); ++ronda) {
    const std::optional<int64_t> mayor = MayorNumerico(db, tramo);
    resultado.codigo = std::to_string(mayor.value_or(0) + 1 + ronda);
  }
  return resultado;
}

}  // namespace articles
