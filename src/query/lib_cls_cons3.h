#pragma once
// Lib_ClsCons3: the suite's query driver. Start-up tells it how to connect and
// where the query-mask file is; the query and look-up forms read these
// properties when they open.
#include <string>

namespace query {

class Lib_ClsCons3 {
 public:
  // The connection string the query forms connect with (the one the main
  // data-access object opened with).
  std::string gConnString;
  // True: the query forms take their column lists from the mask file.
  bool gUsarMascarasConsultas = false;
  // Full path of the query-mask file ("consultas.kdw").
  std::string gRutaMascaraConsultas;
};

// The program-wide query driver, created on first use and kept until the
// program ends.
Lib_ClsCons3& gConsulta();

}  // namespace query
