#pragma once
// The transport-code component over the web: PresentarRemito posts the file,
// with the agency user and password, to the address Conectar was given, and
// reads the agency's answer into the members. Only https addresses are
// used, except a loopback address (tests).
//
// The agency's protocol is not documented to us: the names of the request's
// fields and of the answer's elements below are an assumption that was never
// tried against the agency's service. They are kept in kProtocoloCot, the one
// place to correct once the service's documentation is at hand.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/cot/cot.h"

namespace cot {

struct ProtocoloCot {
  // Request: a multipart/form-data POST with these three parts.
  const char* campoUsuario;
  const char* campoPassword;
  const char* campoArchivo;
  // Answer: an XML text. A file-level error is the first <error> element
  // outside the validation list; each validation error is an element
  // <errorValidacion>; both hold <tipo>, <codigo> and <mensaje>.
  const char* error;
  const char* errorValidacion;
  const char* tipo;
  const char* codigo;
  const char* mensaje;
  const char* cuitEmpresa;
  const char* numeroComprobante;
  const char* nombreArchivo;
  const char* codigoIntegridad;
  const char* numeroUnico;
  const char* procesado;
  const char* cot;
};

extern const ProtocoloCot kProtocoloCot;

// The connect and total time-outs of a submission (tests shorten them).
void SetTiemposCot(std::chrono::milliseconds conexion, std::chrono::milliseconds total);

std::unique_ptr<Componente> CrearComponenteHttp();

}  // namespace cot
