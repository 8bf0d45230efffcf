// DB_Dll: does a table or a column exist (asked of the provider's own
// catalogue), and adding a missing column.
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace data {

namespace {

using basic::RuntimeError;

// Walks a catalogue list until `coincide` accepts the value of `columna`.
bool BuscaEnLista(adodb::Recordset& lista, const char* columna,
                  const std::function<bool(const std::string&)>& coincide) {
  // A recordset without rows opens with BOF set, so an empty catalogue list answers false here.
  // The walk goes forward from the current row, so `lista` must come freshly opened.
  if (lista.Bof()) return false;
  while (!lista.Eof()) {
    if (coincide(vexo2::gFunciones().ConvertirATexto(lista.Fields()[columna].Value()))) return true;
    lista.MoveNext();
  }
  return false;
}

}  // namespace

// Asks for the whole table list and compares here, blanks trimmed and case ignored. The two steps
// share `lista` and `resultado` by reference, so their order matters: the second reads what the
// first opened. Only a match makes the result true.
bool DB_Dll::ExisteTablaDB(const std::string& Tabla) {
  bool resultado = false;
  std::shared_ptr<adodb::Recordset> lista;
  const std::string buscada = basic::Trim(Tabla);
  const std::vector<std::function<void()>> pasos = {
      [&] { lista = gCnn().OpenSchema(adodb::adSchemaTables); },
      [&] {
        resultado = BuscaEnLista(*lista, "TABLE_NAME", [&](const std::string& nombre) {
          return basic::EqualsNoCase(basic::Trim(nombre), buscada);
        });
      },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) {
    return gDB_Dll().TratamientoErrores(e, std::nullopt, std::string("VerificaCampos"));
  });
  return resultado;
}

// An Oracle provider gets true without any lookup, so VerCampoDB never goes on to AddField there.
bool DB_Dll::ExisteCampoDB(const std::string& Tabla, const std::string& Campo) {
  if (ContieneTexto(gDB_Dll().gProveedor, "ORACLE")) return true;
  bool resultado = false;
  std::shared_ptr<adodb::Recordset> lista;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        // The restrictions go by position: catalogue, schema, table, column. The empty variants
        // leave schema and column open, so the provider returns the table's columns and the name
        // is compared here, ignoring case.
        lista = gCnn().OpenSchema(
            adodb::adSchemaColumns,
            {basic::Variant(gDBName), basic::Variant(), basic::Variant(Tabla), basic::Variant()});
      },
      [&] {
        resultado = BuscaEnLista(*lista, "COLUMN_NAME", [&](const std::string& nombre) {
          return basic::EqualsNoCase(nombre, Campo);
        });
      },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) {
    return gDB_Dll().TratamientoErrores(e, std::nullopt, std::string("VerificaCampos"));
  });
  return resultado;
}

// The arguments are joined into the statement as SQL text. CLIENTES, Saldo, float, false and "0"
// give, spacing aside: ALTER TABLE dbo.CLIENTES ADD Saldo float Not Null CONSTRAINT
// DF_CLIENTES_Saldo DEFAULT (0). A text default must bring its own quotes.
void DB_Dll::AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo,
                      bool PermiteNulos, const std::optional<std::string>& ValorDefault) {
  const std::vector<std::function<void()>> pasos = {
      [&] {
        std::string sql = "ALTER TABLE dbo." + Tabla + " ADD " + Campo + " " + Tipo +
                          (PermiteNulos ? " Null " : " Not Null ");
        // SQL Server refuses a plain Not Null column without a default on a table that already has
        // rows.
        if (ValorDefault) {
          sql += " CONSTRAINT DF_" + basic::Trim(Tabla) + "_" + basic::Trim(Campo) + " DEFAULT (" +
                 *ValorDefault + ")";
        }
        EjecutaConsultaSQL(sql);
      },
  };
  basic::RunSteps(pasos, [&](const RuntimeError& e, size_t) {
    return gDB_Dll().TratamientoErrores(e, std::nullopt, std::string("errAddField"));
  });
}

// Each return gives true, whether the column was found, added or left missing, so the result does
// not tell these cases apart.
bool DB_Dll::VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar,
                        const std::string& Tipo, bool PermiteNulos,
                        const std::optional<std::string>& ValorDefault) {
  // The table is checked first so that no ALTER TABLE is sent for one the catalogue does not list.
  if (!ExisteTablaDB(Tabla)) return true;
  if (!ExisteCampoDB(Tabla, Campo) && Agregar) {
    AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
  }
  return true;
}

}  // namespace data
