/*
 * Collects column and value pairs in one shared list and turns pair lists into INSERT or UPDATE
 * text. AgregarCampoValor finishes each value as a literal on entry, so the Armar functions only
 * join what they are given. The first pair of a new statement needs Inicializar: a reset list
 * holds one blank pair, which would otherwise be joined too.
 */
#include "data/campo_valor.h"

#include <algorithm>

#include "data/sql_text.h"
#include "platform/basic/text.h"

namespace data {

namespace {

// Leaves one blank pair instead of an empty list, because AgregarCampoValor fills pares.back()
// straight after the reset.
void Reiniciar(std::vector<CampoValor>& pares) { pares.assign(1, CampoValor{}); }

std::string Unir(const std::vector<CampoValor>& pares, std::string CampoValor::*miembro) {
  std::string out;
  for (size_t i = 0; i < pares.size(); ++i) {
    if (i > 0) out += ",";
    out += pares[i].*miembro;
  }
  return out;
}

// Both lists run in the same order, so each value stays under its column: {a,1},{b,2} gives "(a,b)
// VALUES (1,2)".
std::string ListaInsert(const std::vector<CampoValor>& pares) {
  return "(" + Unir(pares, &CampoValor::Campo) + ")" + " VALUES (" +
         Unir(pares, &CampoValor::Valor) + ")";
}

}  // namespace

std::vector<CampoValor>& gCamposValores() {
  static std::vector<CampoValor> pares(1);
  return pares;
}

void AgregarCampoValor(const std::string& Campo, std::string& Valor, const std::string& Tipo,
                       bool Inicializar) {
  auto& pares = gCamposValores();
  if (Inicializar) {
    Reiniciar(pares);
  } else {
    pares.emplace_back();
  }
  // Stored data and the suite's other programs rely on values without
  // apostrophes, so they are removed rather than escaped.
  Valor.erase(std::remove(Valor.begin(), Valor.end(), '\''), Valor.end());
  CampoValor& par = pares.back();
  par.Campo = Campo;
  // Compared after the quotes are gone, so 'null' in quotes also becomes Null.
  par.Valor = basic::EqualsNoCase(Valor, "NULL") ? "Null" : SqlValue(basic::Variant(Valor), Tipo);
}

void ArmarSentenciaSQL(std::vector<CampoValor>& CamposValores, std::vector<std::string>& Sentencias,
                       const std::string& Tabla, bool EsUpdate, std::string& Where,
                       bool ConservarCampos) {
  std::string sentencia;
  if (EsUpdate) {
    std::string lista;
    for (size_t i = 0; i < CamposValores.size(); ++i) {
      if (i > 0) lista += ",";
      lista += CamposValores[i].Campo + " = " + CamposValores[i].Valor;
    }
    // Where is the caller's variable: passed in again, it already has the word and gains no second
    // prefix.
    if (basic::ToUpper(Where).find("WHERE") == std::string::npos) Where = " WHERE " + Where;
    sentencia = "UPDATE " + Tabla + " SET " + lista + " " + Where;
  } else {
    sentencia = "INSERT INTO " + Tabla + " " + ListaInsert(CamposValores);
  }
  Sentencias.push_back(sentencia);
  Sentencias.emplace_back();
  if (!ConservarCampos) Reiniciar(CamposValores);
}

void ArmarListaInsert(std::string& Lista, std::vector<CampoValor>& CamposValores,
                      bool ConservarCampos) {
  Lista += ListaInsert(CamposValores);
  if (!ConservarCampos) Reiniciar(CamposValores);
}

}  // namespace data
