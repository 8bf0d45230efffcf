#pragma once
// Restricted synonyms: users who are not administrators read a fixed set of
// tables through "SS_" views. The marker "@Admin_" in front of a table name
// asks for the real table; it never reaches the server.
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct ContextoSinonimos {
  bool es_admin = false;          // the connected user is an administrator
  bool confidencialidad = false;  // the company setting SS_CONFIDENCIALIDAD is on
  std::string programa;           // the running program's executable name, no extension
  // Programs that read the real deposit table (the stock card and stock
  // report) and the real families table.
  std::vector<std::string> programas_deposito;
  std::vector<std::string> programas_familias;
};

// The suite's programs for which the deposit and families tables stay real.
const std::vector<std::string>& ProgramasConDepositoReal();
const std::vector<std::string>& ProgramasConFamiliasReales();

// False when neither rewrite below can change the statement: it names none
// of the restricted tables nor the marker (a cheap test, no scanning).
bool PuedeCambiarConSinonimos(std::string_view sql);

// Every "@Admin_" marker in front of a name removed (quoted text untouched).
std::string QuitarMarcaAdmin(std::string_view sql);

// The statement with the restricted tables redirected to their views as the
// context requires, and the markers removed. Table names are matched as
// whole identifiers (owner prefixes and brackets around them allowed) and
// quoted text is never changed.
std::string AplicarSinonimos(std::string_view sql, const ContextoSinonimos& contexto);

}  // namespace data
