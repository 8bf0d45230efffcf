#pragma once
// clsCotGestion: the provincial transport code (COT) of a voucher: the
// agency's code tables, the pipe-separated file that describes the trip, and
// its submission through the transport-code component. The suite's other
// programs create it, use it and drop it.
#include <optional>
#include <string>

#include "platform/basic/currency.h"
#include "platform/basic/variant.h"

namespace taxfiles {

class clsCotGestion {
 public:
  // The statements of the last run's header rows and of the product lines of
  // the header row in work.
  std::string SQL_CAB;
  std::string SQL_DET;
  // The amount of the header row in work, to two decimals.
  basic::Currency Importe;
  // The least amount for which a file is written (0 unless the caller sets it).
  basic::Currency ImporteMinimoCOT;

  // The agency's unit code ("1" to "7") of a unit word. Blank text: Empty,
  // nothing changes. Otherwise the argument becomes its trimmed form; a word
  // not in the table returns the code this object found last ("" before any).
  basic::Variant codificaUnidad(std::string& IdUnidad);
  // The province letter of a province number "0" to "23" (compared as text);
  // otherwise the letter this object found last.
  basic::Variant codificaProv(std::string& idProvincia);
  // The province letter of a province name; "B" for a name not in the table.
  basic::Variant codificaProvSegunDesc(std::string& Desc);
  // Splits a voucher identifier (4 characters of point of sale, 8 of number,
  // the letter last) and finds the agency's voucher-type code of TC and the
  // letter; a pair not in the table keeps the previous type code.
  void CodificaNroDGI(std::string& TC, std::string& Cpte);

  // Writes the transport-code file of the voucher to `Archivo`, whole, or
  // leaves no file there. HayError tells the outcome; on a failure Mensaje
  // says why (the message shown, or a text of its own).
  void generarArchivo(std::string& Archivo, std::string& TC, std::string& IdComprobante,
                      double& IdComplemento, std::string& Mensaje, bool& HayError);
  // Does nothing.
  void procesar();
  // Submits `Archivo` to the agency and stores the transport code obtained
  // with the voucher. Error: False when the code was obtained and stored;
  // True otherwise, with the reason in Mensaje. Never raises.
  void Presentar(std::string& Archivo, std::string& Mensaje, basic::Variant& Error, std::string& TC,
                 std::string& IdComprobante, std::string& IdComplemento);
  // Does nothing; returns Empty.
  basic::Variant obtenerCOT(std::string& TC, std::string& IdComprobante, std::string& IdComplemento,
                            std::string& Mensaje, basic::Variant& HayError);

  // The coded voucher (CodificaNroDGI).
  const std::string& PuntoVenta() const { return puntoVenta_; }
  const std::string& NumeroComprobante() const { return numero_; }
  const std::string& LetraComprobante() const { return letra_; }
  const std::string& CodigoTipoComprobante() const { return codigoTipo_; }
  const std::string& LetraTipo() const { return letraTipo_; }

 private:
  bool ArmarArchivo(const std::string& TC, const std::string& IdComprobante, double IdComplemento,
                    std::string& contenido, std::string& Mensaje);

  std::string unidad_;
  std::string provincia_;
  std::string puntoVenta_;
  std::string numero_;
  std::string letra_;
  std::string codigoTipo_;
  std::string letraTipo_;
  bool error_ = false;
};

// The tables as data, for the file: nullopt for a word not in them.
std::optional<std::string> CodigoUnidadCot(std::string_view palabra);
std::optional<std::string> LetraProvinciaCot(std::string_view numero);
std::optional<std::string> LetraProvinciaSegunDescCot(std::string_view descripcion);
// The agency's voucher-type code and type letter of TC followed by the letter.
std::optional<std::pair<std::string, std::string>> TipoComprobanteCot(std::string_view clave);

}  // namespace taxfiles
