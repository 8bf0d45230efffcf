#pragma once
// SubConsultaLike: the look-up of the suite's look-up tables by typed text.
// It builds one row-limited SELECT for the table (clients, suppliers,
// articles, contacts, accounts, streets, localities, consignees, e-mail
// events, tropas, technicians, or any other table through its mask), with
// the table's fixed conditions and the mask's filter, and shows the pick
// list through the query driver.
#include <cstdint>
#include <string>

namespace query {

// The row limit of the look-ups built here, recomputed at every pass.
extern int32_t gTopConsArt;

// `TablaConsulta` is set back to the caller's text on a normal end (a
// "STK_MA_ARTICULOS" look-up reads V_MA_ARTICULOS' branch); `TextoBuscado`
// is cleared when it is a title, and its blanks become "%" in an article
// description search that matches anywhere. `ValorElegido` receives the
// chosen key, trimmed; the extra values are the consignee's branch and
// client, or the tropa's id. The typed text reaches the statement as one
// literal; `Filtro` is SQL text.
void SubConsultaLike(std::string& TablaConsulta, std::string& TextoBuscado,
                     std::string& ValorElegido, int16_t Reservado, bool PorCodigo,
                     const std::string& Filtro, std::string& ValorExtra1, std::string& ValorExtra2,
                     std::string& ValorExtra3);

}  // namespace query
