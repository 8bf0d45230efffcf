#pragma once
// ActualizarArciba: the month's ARCIBA perceptions and retentions file. Checks
// the period and the folder, selects the month's sales vouchers with a
// gross-income retention or perception, finds each counterparty's tax number
// and VAT condition, and writes one record a voucher into the destination
// folder as ARCIBA_<month><yyy>.TXT, complete or not at all. Rows that cannot
// be written, or are written with a doubt, are named in a problems log that
// is opened for the operator.
#include <functional>
#include <string>

#include "platform/basic/date.h"

namespace data {
class DB_Dll;
}

namespace taxfiles {

// What the run reads from the form.
struct ParametrosArciba {
  int mes = -1;         // selected entry of the month combo: 1 to 12 a month
  std::string anio;     // the year field as typed
  std::string desde;    // FECHA_DESDE as typed
  std::string hasta;    // FECHA_HASTA as typed
  std::string carpeta;  // destination folder
};

// The outcome of a run, for the caller and tests.
struct ResultadoArciba {
  std::string archivo;  // the file written, "" when none
  std::string log;      // the problems log, "" when none was written
  long registros = 0;   // lines written
  long omitidos = 0;    // rows left out (named in the log)
};

// How the problems log is shown to the operator (the desktop's program by
// default; tests install their own). nullptr restores the default.
void SetAbrirLogArciba(std::function<void(const std::string&)> abrir);

// The three-letter month names of the file name, "ENE" to "DIC" (1 to 12).
const char* AbreviaturaMes(int mes);

// The selection of the period's vouchers, as the run sends it.
std::string SentenciaSeleccionArciba(const basic::Date& desde, const basic::Date& hasta);

// One run, as the toolbar's save key starts it; messages through the
// prompts, failures through the program's error handler (routine
// "ActualizarDatos").
ResultadoArciba ActualizarArciba(const ParametrosArciba& p, data::DB_Dll& db);

}  // namespace taxfiles
