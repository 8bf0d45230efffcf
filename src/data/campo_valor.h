#pragma once
// The column/value pairs from which the forms build their INSERT and UPDATE
// statements. Each value is already a finished SQL literal.
#include <string>
#include <vector>

namespace data {

struct CampoValor {
  std::string Campo;  // the column name as written into the statement
  std::string Valor;  // the finished literal: a quoted text, a number or Null
};

// The program-wide pair list; it always holds at least one element.
std::vector<CampoValor>& gCamposValores();

// Adds a pair to gCamposValores (Inicializar starts a new list with this
// pair). Every single quote is removed from Valor, in the caller's variable
// too; a value "null" in any case is written as Null whatever Tipo says.
void AgregarCampoValor(const std::string& Campo, std::string& Valor, const std::string& Tipo,
                       bool Inicializar);

// Builds "INSERT INTO Tabla (...) VALUES (...)" or, with EsUpdate,
// "UPDATE Tabla SET c = v,... Where" (Where gains " WHERE " in front when it
// lacks the word), appends it to Sentencias followed by one empty element,
// and resets CamposValores to one empty pair unless ConservarCampos.
void ArmarSentenciaSQL(std::vector<CampoValor>& CamposValores, std::vector<std::string>& Sentencias,
                       const std::string& Tabla, bool EsUpdate, std::string& Where,
                       bool ConservarCampos);

// Appends "(columns) VALUES (values)" to Lista; resets CamposValores unless
// ConservarCampos.
void ArmarListaInsert(std::string& Lista, std::vector<CampoValor>& CamposValores,
                      bool ConservarCampos);

}  // namespace data
