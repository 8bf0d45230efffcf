#pragma once
// The query-mask file CONSULTAS.KDW: fixed records of 1202 bytes, one per
// table or view, giving the columns a look-up shows. Start-up writes the
// default masks when the file is missing.
#include <cstddef>
#include <string>
#include <vector>

namespace query {

// Field widths of a mask record, in bytes.
inline constexpr size_t kAnchoTitulo = 100;
inline constexpr size_t kAnchoTabla = 100;
inline constexpr size_t kAnchoCampos = 500;
inline constexpr size_t kAnchoCamposExtra = 500;
inline constexpr size_t kAnchoFinLinea = 2;
inline constexpr size_t kLargoRegistroMascara =
    kAnchoTitulo + kAnchoTabla + kAnchoCampos + kAnchoCamposExtra + kAnchoFinLinea;  // 1202
// Record numbers are 16-bit: a file holds at most this many records.
inline constexpr long kMaxRegistrosMascara = 32767;

// One mask record. Texts are UTF-8 here; stored, each is in the ANSI code
// page, left-aligned and blank-padded (or cut) to its width.
struct RegistroMascara {
  std::string Titulo;
  std::string Tabla;
  std::string Campos;  // "|COLUMNA1|COLUMNA2|"
  std::string CamposExtra;
  std::string FinLinea = "\r\n";

  // The 1202 bytes of the record as stored.
  std::string Bytes() const;
};

// Appends `registros` to the file at `ruta` (created when missing): the
// first at record number (file length / 1202) + 1, so a trailing partial
// record is overwritten, the rest after it. All or nothing: when a write
// fails the file is put back as it was (a file created here is removed) and
// RuntimeError 76 (folder missing) or 75 (file access) is raised; records
// beyond number 32767 raise 6 (overflow) before anything is written.
void AgregarRegistrosMascara(const std::string& ruta,
                             const std::vector<RegistroMascara>& registros);

// The eleven default masks, in the order they are written.
std::vector<RegistroMascara> MascarasPorDefecto();

// Appends the default masks to the file named by gConsulta().gRutaMascaraConsultas.
// Errors reach the caller.
void CrearMascarasPorDefecto();

}  // namespace query
