#pragma once
// The query-mask file CONSULTAS.KDW: fixed records of 1202 bytes, one per
// table or view, giving the columns a look-up shows and its fixed filter.
// Start-up writes the default masks when the file is missing; the tropa
// views get theirs on first use. The first record of a table wins.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace query {

// Field widths of a mask record, in bytes.
inline constexpr size_t kAnchoTitulo = 100;
inline constexpr size_t kAnchoTabla = 100;
inline constexpr size_t kAnchoCampos = 500;
inline constexpr size_t kAnchoFiltroFijo = 500;
inline constexpr size_t kAnchoFinLinea = 2;
inline constexpr size_t kLargoRegistroMascara =
    kAnchoTitulo + kAnchoTabla + kAnchoCampos + kAnchoFiltroFijo + kAnchoFinLinea;  // 1202
// Record numbers are 16-bit: a file holds at most this many records.
inline constexpr long kMaxRegistrosMascara = 32767;

// One mask record. Texts are UTF-8 here; stored, each is in the ANSI code
// page, left-aligned and blank-padded (or cut) to its width.
struct RegistroMascara {
  std::string Titulo;
  std::string Tabla;
  std::string Campos;      // "|COLUMNA1|COLUMNA2|"
  std::string FiltroFijo;  // a WHERE condition without the keyword, or blank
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

// Name of the mask file as the tropa masks give it; start-up gives it in
// lower case. Both name one file: it is found whatever the case.
inline constexpr char kArchivoMascaras[] = "CONSULTAS.KDW";

// Table and view names compared as basic::EqualsNoCase compares them, ASCII
// names without building lower-case copies (a mask file is searched name by
// name).
bool MismaTabla(std::string_view a, std::string_view b);

// The mask file at `ruta`, or the file of its folder whose name differs from
// it only in letter case; nullopt when there is none.
std::optional<std::string> ArchivoMascaras(const std::string& ruta);

// A stored table name or filter as its readers compare it: decoded from the
// ANSI code page, without NUL and code-255 characters, trimmed.
std::string LimpiarCampoMascara(std::string_view bytes);

// Reads the records of the mask file at `ruta` in file order and returns the
// first whose cleaned table name satisfies `coincide` (a trailing partial
// record is no record). Its texts are decoded: `Tabla` and `FiltroFijo`
// cleaned, `Titulo` trimmed, `Campos` as stored with its trailing blanks.
// nullopt when no record matches. Raises RuntimeError 53 when the file is
// missing and 75 when it cannot be read.
std::optional<RegistroMascara> BuscarMascara(const std::string& ruta,
                                             const std::function<bool(std::string_view)>& coincide);
// While an object of this class lives, a mask file searched on this thread is
// read once: a later search of the same file looks at the records read the
// first time, until a record is appended to a mask file. A look-up whose
// steps search the file more than once reads it once. (A file beyond
// kMaxLecturaUnica bytes is searched on disk each time.)
class UnaLecturaDeMascaras {
 public:
  UnaLecturaDeMascaras();
  ~UnaLecturaDeMascaras();
  UnaLecturaDeMascaras(const UnaLecturaDeMascaras&) = delete;
  UnaLecturaDeMascaras& operator=(const UnaLecturaDeMascaras&) = delete;

  static constexpr size_t kMaxLecturaUnica = size_t{1} << 20;

 private:
  friend std::optional<RegistroMascara> BuscarMascara(
      const std::string& ruta, const std::function<bool(std::string_view)>& coincide);
  friend void AgregarRegistrosMascara(const std::string& ruta,
                                      const std::vector<RegistroMascara>& registros);
  UnaLecturaDeMascaras* anterior_;
  std::string ruta_;
  std::optional<std::string> datos_;
};

// The first record whose table is `tabla`, trimmed, without regard to case.
std::optional<RegistroMascara> BuscarMascara(const std::string& ruta, std::string_view tabla);

// The SELECT column list of `Tabla`'s mask in the file of
// gConsulta().gRutaMascaraConsultas, and its first column. With no file or no
// record, `Campos` keeps the caller's list and `PrimerCampo` is empty; a blank
// list becomes "*". "STK_MA_ARTICULOS" without a record of its own borrows
// the article mask and adds the stock columns. The argument's name decides
// the table prefix of the columns. The fourth argument is not read. Raises
// the error of a failed read.
void ObtenerCamposMascara(const std::string& Tabla, std::string& Campos, std::string& PrimerCampo,
                          int sinUso = 0);

// Appends the mask of "V_MV_TROPA" or "V_MV_TROPA_STOCK" (any case; `Tabla`
// is stored as passed) to CONSULTAS.KDW in the data folder and stores the
// view's default column widths. Any other name does nothing. Never raises:
// when the mask cannot be written nothing else is done.
void CrearMascaraTropa(const std::string& Tabla);

// The eleven default masks, in the order they are written.
std::vector<RegistroMascara> MascarasPorDefecto();

// Appends the default masks to the file named by gConsulta().gRutaMascaraConsultas.
// Errors reach the caller.
void CrearMascarasPorDefecto();

}  // namespace query
