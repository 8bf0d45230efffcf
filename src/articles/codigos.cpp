#include "articles/codigos.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace articles {

namespace {

using basic::Variant;

constexpr const char* kRutina = "ElCodigo";
// The separator of family levels in a description (character 255).
constexpr std::string_view kSeparadorNiveles = "\xC3\xBF";

std::string Literal(const std::string& texto) {
  return data::SqlValue(Variant(texto), data::kTipoTexto);
}

std::string Texto(const Variant& valor) { return vexo2::gFunciones().ConvertirATexto(valor); }

// The whole number at the start of a code's text, + 1.
int64_t Siguiente(std::string_view texto) {
  return vexo2::gFunciones().ConvertirAMoneda(basic::Trim(texto)).RoundToInteger() + 1;
}

std::string Ceros(int64_t numero, size_t ancho) {
  std::string texto = std::to_string(numero);
  if (texto.size() < ancho) texto.insert(0, ancho - texto.size(), '0');
  return texto;
}

// A SQL Server reached through ODBC (the embedded engine also answers to the
// SQL Server provider names, with the server name SQLITE).
bool EsSqlServer(const adodb::Connection& cnn) {
  if (cnn.EngineName() != "odbc") return false;
  const std::string proveedor = basic::ToUpper(cnn.Provider());
  return proveedor == "SQLOLEDB" || proveedor == "MSOLEDBSQL" || proveedor.rfind("SQLNCLI", 0) == 0;
}

// Column `columna` of the first row of the statement; nullopt when it gives
// no row.
std::optional<Variant> PrimerValor(data::DB_Dll& db, const std::string& sql,
                                   const std::string& columna) {
  adodb::Recordset rs;
  db.AbrirRecordset(sql, rs);
  std::optional<Variant> valor;
  if (rs.State() != adodb::adStateClosed && !rs.Bof() && !rs.Eof()) {
    valor = rs.Fields()[columna].Value();
  }
  db.CierraRecordset(rs);
  return valor;
}

// The code of the first row of the statement, as stored; nullopt when none.
std::optional<std::string> Codigo(data::DB_Dll& db, const std::string& sql,
                                  const std::string& columna) {
  const auto valor = PrimerValor(db, sql, columna);
  if (!valor) return std::nullopt;
  return Texto(*valor);
}

// The maximum read by `sql`: nullopt when it is Null (or there is no row).
std::optional<std::string> Maximo(data::DB_Dll& db, const std::string& sql) {
  const auto valor = PrimerValor(db, sql, "Maximo");
  if (!valor || valor->IsNull() || valor->IsEmpty()) return std::nullopt;
  return Texto(*valor);
}

// Where a new row is made: the caller's transaction, or one of our own. The
// table's write lock is held from the start (BEGIN IMMEDIATE on the embedded
// engine; other ODBC engines but SQL Server take it at the first write, so a
// write that changes nothing takes it; on SQL Server the maxima are read
// under UPDLOCK and HOLDLOCK).
class Transaccion {
 public:
  Transaccion(data::DB_Dll& db, bool unida, const std::string& tabla, const std::string& columna)
      : db_(db), sql_server_(EsSqlServer(db.gCnn())) {
    if (!unida) {
      db_.gCnn().BeginTrans();
      abierta_ = true;
    }
    if (!sql_server_ && db_.gCnn().EngineName() == "odbc" && !db_.EsConexionOracle()) {
      db_.EjecutaConsultaSQL("UPDATE " + tabla + " SET " + columna + "=" + columna + " WHERE 1=0");
    }
  }
  ~Transaccion() { Deshacer(); }
  Transaccion(const Transaccion&) = delete;
  Transaccion& operator=(const Transaccion&) = delete;

  // The hint of the maximum reads.
  std::string Bloqueo() const { return sql_server_ ? " WITH (UPDLOCK, HOLDLOCK)" : ""; }

  // A refused commit raises to the caller; the transaction is then undone
  // (by the connection, and again here on the way out).
  void Confirmar() {
    if (!abierta_) return;
    db_.gCnn().CommitTrans();
    abierta_ = false;
  }
  void Deshacer() noexcept {
    if (!abierta_) return;
    abierta_ = false;
    try {
      db_.gCnn().RollbackTrans();
    } catch (...) {
      // A transaction the server already ended has nothing left to undo.
    }
  }

 private:
  data::DB_Dll& db_;
  bool sql_server_;
  bool abierta_ = false;
};

// Runs an insert; the description of its first error, "" when it worked.
std::string Insertar(data::DB_Dll& db, const std::string& sql, long& numero) {
  adodb::Errors& errores = db.gCnn().Errors();
  errores.Clear();
  db.EjecutaConsultaSQL(sql);
  if (errores.Count() == 0) return "";
  numero = errores[0].Number();
  return errores[0].Description();
}

// What a call of its own shows once the lock is released, or what a call
// inside the caller's transaction raises.
struct Aviso {
  std::string texto;
  int estilo = ui::kOkOnly;
  std::string titulo;
};

[[noreturn]] void Elevar(long numero, const std::string& texto) {
  throw basic::RuntimeError(numero, texto, kRutina);
}

void Mostrar(const std::vector<Aviso>& avisos) {
  for (const Aviso& aviso : avisos)
    ui::GetPrompts().MsgBox(aviso.texto, aviso.estilo, aviso.titulo);
}

Aviso SinCodigos(const std::string& texto) {
  return {texto, ui::kOkOnly + ui::kCritical, "Aviso al operador"};
}

// ---- Rubros, brands and units ------------------------------------------------

struct TablaCodigos {
  const char* tabla;
  const char* columna;         // the code column
  const char* columna_insert;  // as the insert names it
};
constexpr TablaCodigos kTablasCodigos[] = {
    {"v_ta_rubros", "IdRubro", "idrubro"},
    {"v_ta_tipoarticulo", "IdTipo", "idtipo"},
    {"v_ta_unidad", "IdUnidad", "idUnidad"},
};

// The next free code of a rubro, brand or unit table: a blank and three
// digits, then four digits from 1000, then a letter and three digits; "" when
// every space is full.
std::string SiguienteCodigo(data::DB_Dll& db, const std::string& tabla, const std::string& c,
                            const std::string& bloqueo) {
  const auto maximo = [&](char prefijo) {
    return Maximo(db, "SELECT MAX(" + c + ") AS Maximo From " + tabla + bloqueo +
                          " WHERE (SUBSTRING(" + c + ", 1, 1) = '" + std::string(1, prefijo) +
                          "') ");
  };
  std::string candidato;
  if (const auto m = maximo(' ')) {
    candidato = " " + std::to_string(Siguiente(*m));
    if (candidato.size() > 4) candidato.clear();
  }
  for (char p = '1'; candidato.empty() && p <= '9'; ++p) {
    const auto m = maximo(p);
    candidato = m ? std::to_string(Siguiente(*m)) : std::string(1, p) + "000";
    if (candidato[0] != p || candidato.size() > 4) candidato.clear();
  }
  for (const char* letras : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
    for (const char* p = letras; candidato.empty() && *p != '\0'; ++p) {
      const auto m = maximo(*p);
      candidato = std::string(1, *p) + (m ? std::to_string(Siguiente(m->substr(1))) : "1");
      if (candidato.size() > 4) candidato.clear();
    }
  }
  if (candidato.empty()) return "";
  return candidato.substr(0, 1) + Ceros(Siguiente(candidato.substr(1)) - 1, 3);
}

std::string CodigoDeTabla(data::DB_Dll& db, const TablaCodigos& t, const std::string& Tabla,
                          const std::string& Valor, bool EnTransaccion) {
  if (basic::Trim(Valor).empty()) return "";
  const std::string buscar =
      "SELECT * FROM " + Tabla + " with(nolock)   WHERE descripcion =" + Literal(Valor);
  if (auto codigo = Codigo(db, buscar, t.columna)) return *codigo;

  std::vector<Aviso> avisos;
  std::string codigo;
  {
    Transaccion tx(db, EnTransaccion, Tabla, t.columna);
    codigo = SiguienteCodigo(db, Tabla, t.columna, tx.Bloqueo());
    if (auto hallado = Codigo(db, buscar, t.columna)) {
      tx.Confirmar();
      return *hallado;
    }
    if (codigo.empty()) {
      const std::string texto = "No quedan códigos libres en " + Tabla;
      if (EnTransaccion) Elevar(kErrSinCodigosLibres, texto);
      tx.Deshacer();
      Mostrar({SinCodigos(texto)});
      return "";
    }
    long numero = 0;
    const std::string fallo =
        Insertar(db,
                 "insert into " + Tabla + "(" + t.columna_insert + ",descripcion) values(" +
                     Literal(codigo) + "," + Literal(Valor) + ")",
                 numero);
    if (!fallo.empty()) {
      if (EnTransaccion) Elevar(numero, fallo);
      avisos.push_back({fallo, ui::kOkOnly, ""});
      tx.Deshacer();
    }
    tx.Confirmar();
  }
  Mostrar(avisos);
  return codigo;
}

// ---- Families ----------------------------------------------------------------

std::vector<std::string> Niveles(const std::string& valor) {
  std::vector<std::string> niveles;
  size_t desde = 0;
  for (;;) {
    const size_t hasta = valor.find(kSeparadorNiveles, desde);
    niveles.push_back(valor.substr(desde, hasta - desde));
    if (hasta == std::string::npos) break;
    desde = hasta + kSeparadorNiveles.size();
  }
  return niveles;
}

std::string BuscarFamilia(const std::string& Tabla, const std::string& texto, size_t ancho) {
  return "SELECT * FROM " + Tabla + " with(nolock)  WHERE Descripcion = " + Literal(texto) +
         " and len(ltrim(rtrim(idfamilia))) = " + std::to_string(ancho);
}

// Walks the levels. With `crear` False it only looks (nullopt when a level is
// missing); with it, missing levels are created.
std::optional<std::string> Familias(data::DB_Dll& db, const std::string& Tabla,
                                    const std::vector<std::string>& niveles, Transaccion* tx,
                                    bool EnTransaccion, std::vector<Aviso>& avisos) {
  std::string r;
  std::string ultimo;
  for (size_t i = 0; i < niveles.size(); ++i) {
    const std::string t = basic::Trim(niveles[i]);
    if (t.empty()) continue;
    const size_t ancho = 2 * (i + 1);
    auto codigo = Codigo(db, BuscarFamilia(Tabla, t, ancho), "IdFamilia");
    if (!codigo && tx == nullptr) return std::nullopt;
    if (!codigo) {
      const std::string c = "Idfamilia";
      std::string sql = "SELECT MAX(" + c + ") AS Maximo From " + Tabla + tx->Bloqueo() + " WHERE ";
      if (!r.empty()) {
        sql += "substring(idfamilia,1," + std::to_string(r.size()) + ") = " + Literal(r) + " and ";
      }
      sql += "LEN(LTRIM(RTRIM(" + c + "))) = " + std::to_string(ancho) + " ";
      const auto m = Maximo(db, sql);
      codigo = Codigo(db, BuscarFamilia(Tabla, t, ancho), "IdFamilia");
      if (!codigo) {
        std::string nuevo;
        if (!r.empty()) {
          const int64_t n =
              m ? Siguiente(basic::Trim(*m).substr(std::min(r.size(), basic::Trim(*m).size()))) : 1;
          if (n > 99)
            nuevo.clear();
          else
            nuevo = r + Ceros(n, 2);
        } else {
          const int64_t n = m ? Siguiente(*m) : 1;
          const std::string texto = Ceros(n, ancho);
          if (texto.size() == ancho) nuevo = texto;
        }
        if (nuevo.empty()) {
          const std::string texto = "No quedan códigos libres para la familia " + t;
          if (EnTransaccion) Elevar(kErrSinCodigosLibres, texto);
          avisos.push_back(SinCodigos(texto));
          return "";
        }
        long numero = 0;
        const std::string fallo =
            Insertar(db,
                     "insert into " + Tabla + "(idfamilia,descripcion) values(" + Literal(nuevo) +
                         "," + Literal(t) + ")",
                     numero);
        if (!fallo.empty()) {
          if (EnTransaccion) Elevar(numero, fallo);
          avisos.push_back({fallo, ui::kOkOnly, ""});
        }
        codigo = nuevo;
      }
    }
    r = basic::Trim(*codigo);
    ultimo = r;
  }
  return ultimo;
}

std::string CodigoDeFamilia(data::DB_Dll& db, const std::string& Tabla, const std::string& Valor,
                            bool EnTransaccion) {
  const std::vector<std::string> niveles = Niveles(Valor);
  std::vector<Aviso> avisos;
  if (auto hallado = Familias(db, Tabla, niveles, nullptr, EnTransaccion, avisos)) return *hallado;
  std::string codigo;
  {
    Transaccion tx(db, EnTransaccion, Tabla, "IdFamilia");
    codigo = *Familias(db, Tabla, niveles, &tx, EnTransaccion, avisos);
    tx.Confirmar();
  }
  Mostrar(avisos);
  return codigo;
}

// ---- Colours and sizes -----------------------------------------------------------

std::string CodigoDeConfiguracion(data::DB_Dll& db, bool color, const std::string& Valor,
                                  bool EnTransaccion) {
  const std::string recortado = basic::Trim(Valor);
  if (recortado.empty()) return "";
  const std::string clave = color ? "COLOR_ART_" : "TALLE_ART_";
  // A colour is stored with the blanks it was typed with: its key (the
  // trimmed text) finds it as well.
  const std::string buscar = "SELECT * FROM TA_CONFIGURACION WHERE VALOR = " + Literal(recortado) +
                             " AND CLAVE LIKE '" + clave +
                             "%' OR CLAVE = " + Literal(clave + recortado);
  if (auto codigo = PrimerValor(db, buscar, "DESCRIPCION")) return Texto(*codigo);

  auto& funciones = vexo2::gFunciones();
  std::vector<Aviso> avisos;
  std::string codigo;
  {
    Transaccion tx(db, EnTransaccion, "TA_CONFIGURACION", "VALOR");
    const auto m = Maximo(db, "SELECT MAX(DESCRIPCION) AS Maximo From TA_CONFIGURACION" +
                                  tx.Bloqueo() + " WHERE CLAVE LIKE '" + clave + "%' ");
    codigo = funciones.PrepararTexto(
        m ? std::to_string(Siguiente(m->substr(m->empty() ? 0 : 1))) : std::string("1"), 25);
    codigo = funciones.PrepararTexto(codigo, 25);
    if (auto hallado = PrimerValor(db, buscar, "DESCRIPCION")) {
      tx.Confirmar();
      return Texto(*hallado);
    }
    const std::string insert =
        color ? "insert into TA_CONFIGURACION(Grupo,Clave,Valor,Descripcion) values('DATOS'," +
                    Literal(clave + recortado) + "," + Literal(Valor) + "," + Literal(codigo) + ")"
              : "insert into TA_CONFIGURACION (Grupo,Clave,Valor,Descripcion) values('DATOS'," +
                    Literal(clave + recortado) + "," + Literal(recortado) + "," + Literal(codigo) +
                    ")";
    long numero = 0;
    const std::string fallo = Insertar(db, insert, numero);
    if (!fallo.empty()) {
      if (EnTransaccion) Elevar(numero, fallo);
      avisos.push_back({fallo, ui::kOkOnly, ""});
      tx.Deshacer();
    }
    tx.Confirmar();
  }
  Mostrar(avisos);
  return codigo;
}

std::string CodigoDeSexo(const std::string& valor) {
  struct Fila {
    const char* codigo;
    std::vector<const char*> palabras;
  };
  static const std::vector<Fila> kFilas = {{"M", {"M", "MASCULINO", "MAN", "MEN"}},
                                           {"F", {"F", "FEMENINO", "FEMALE", ""}},
                                           {"D", {"D", "DERECHO", "DERECHA"}},
                                           {"I", {"I", "IZQUIERDO", "IZQUIERDA"}}};
  for (const Fila& fila : kFilas) {
    for (const char* palabra : fila.palabras) {
      if (basic::EqualsNoCase(valor, palabra)) return fila.codigo;
    }
  }
  return "U";
}

}  // namespace

std::string ElCodigo(data::DB_Dll& db, const std::string& Tabla, std::string& Valor,
                     bool EnTransaccion) {
  Valor = vexo2::gFunciones().QuitarCaracteres(Valor, "'", "\"", ",");
  for (const TablaCodigos& t : kTablasCodigos) {
    if (basic::EqualsNoCase(Tabla, t.tabla))
      return CodigoDeTabla(db, t, Tabla, Valor, EnTransaccion);
  }
  if (basic::EqualsNoCase(Tabla, "v_ta_familias")) {
    std::string codigo = CodigoDeFamilia(db, Tabla, Valor, EnTransaccion);
    // The description comes back as its last level's text.
    const std::vector<std::string> niveles = Niveles(Valor);
    Valor = basic::Trim(niveles.back());
    return codigo;
  }
  if (basic::EqualsNoCase(Tabla, "Color"))
    return CodigoDeConfiguracion(db, true, Valor, EnTransaccion);
  if (basic::EqualsNoCase(Tabla, "Talle"))
    return CodigoDeConfiguracion(db, false, Valor, EnTransaccion);
  if (basic::EqualsNoCase(Tabla, "Sexo")) return CodigoDeSexo(Valor);
  return "";
}

}  // namespace articles
