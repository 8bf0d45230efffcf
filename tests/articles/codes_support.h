#pragma once
// What the code tests share: a data-access object of their own on the test
// database, and reading rows back as text.
#include <memory>
#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"

namespace codestest {

// Opens `db` on the database of `connection_string` as an administrator (the
// master tables are written as they are, not through the restricted views).
inline void Conectar(data::DB_Dll& db, const std::string& connection_string) {
  auto cn = std::make_shared<adodb::Connection>();
  cn->Open(connection_string);
  db.SetCnn(cn);
  db.gOpenFlag = true;
  db.gEsAdmin = true;
}

// The rows of a statement, each as its columns' texts joined by "|".
inline std::vector<std::string> Filas(adodb::Connection& cn, const std::string& sql) {
  std::vector<std::string> filas;
  auto rs = cn.Execute(sql);
  while (rs && rs->State() != adodb::adStateClosed && !rs->Eof()) {
    std::string fila;
    for (long i = 0; i < rs->Fields().Count(); ++i) {
      if (i > 0) fila += "|";
      fila += rs->Fields()[i].Value().IsNull() ? "NULL" : rs->Fields()[i].Value().ToString();
    }
    filas.push_back(fila);
    rs->MoveNext();
  }
  return filas;
}

}  // namespace codestest
