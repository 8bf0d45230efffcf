#include "query/mascaras.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/globals.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"
#include "query/anchos_consulta.h"
#include "query/archivos.h"
#include "query/lib_cls_cons3.h"

namespace query {

namespace {

// The text in the ANSI code page, cut or blank-padded to `ancho` bytes.
std::string Campo(const std::string& texto, size_t ancho) {
  std::string ansi = basic::ToWindows1252(texto);
  ansi.resize(ancho, ' ');
  return ansi;
}

// Records read at a time.
constexpr size_t kRegistrosPorLectura = 64;

// The reading of mask files in force on this thread, if any.
thread_local UnaLecturaDeMascaras* tLecturaUnica = nullptr;

std::string_view CampoDe(const char* registro, size_t desde, size_t ancho) {
  return std::string_view(registro + desde, ancho);
}

// Blanks only, as the stored fields are padded. Fields are mostly blanks at
// their end: those are skipped eight at a time.
std::string_view SinBlancos(std::string_view texto) {
  size_t fin = texto.size();
  constexpr uint64_t kOchoBlancos = 0x2020202020202020ull;
  while (fin >= 8) {
    uint64_t ocho;
    std::memcpy(&ocho, texto.data() + fin - 8, 8);
    if (ocho != kOchoBlancos) break;
    fin -= 8;
  }
  while (fin > 0 && texto[fin - 1] == ' ') --fin;
  size_t inicio = 0;
  while (inicio < fin && texto[inicio] == ' ') ++inicio;
  return texto.substr(inicio, fin - inicio);
}

bool EsAscii(std::string_view texto) {
  return std::all_of(texto.begin(), texto.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The cleaned table name of a record: a view of the record itself when it is
// plain ASCII without NUL or code-255 bytes (nearly always), else of
// `almacen`. Outside the blank-trimmed name there are only blanks, so only
// the name is looked at.
std::string_view TablaLimpia(std::string_view campo, std::string& almacen) {
  const std::string_view tabla = SinBlancos(campo);
  bool simple = true;
  for (char c : tabla) {
    const auto b = static_cast<unsigned char>(c);
    simple = simple && b != 0 && b < 0x80;
  }
  if (simple) return tabla;
  almacen = LimpiarCampoMascara(campo);
  return almacen;
}

RegistroMascara Decodificar(const char* registro) {
  RegistroMascara r;
  r.Titulo = basic::FromWindows1252(SinBlancos(CampoDe(registro, 0, kAnchoTitulo)));
  r.Tabla = LimpiarCampoMascara(CampoDe(registro, kAnchoTitulo, kAnchoTabla));
  const size_t campos = kAnchoTitulo + kAnchoTabla;
  r.Campos = basic::FromWindows1252(CampoDe(registro, campos, kAnchoCampos));
  r.FiltroFijo = LimpiarCampoMascara(CampoDe(registro, campos + kAnchoCampos, kAnchoFiltroFijo));
  r.FinLinea =
      std::string(CampoDe(registro, kLargoRegistroMascara - kAnchoFinLinea, kAnchoFinLinea));
  return r;
}

// The column list of a mask record's `Campos` for the table `tabla` names:
// the article tables' columns carry the table as prefix.
std::string ListaColumnas(const std::string& campos, std::string_view tabla) {
  const vexo2::Funciones& f = vexo2::gFunciones();
  std::string lista;
  const bool stock = basic::EqualsNoCase(tabla, "STK_MA_ARTICULOS");
  if (stock || basic::EqualsNoCase(tabla, "V_MA_ARTICULOS")) {
    lista = f.LimpiarListaCampos(campos);
    if (!lista.empty() && lista.back() == '|') lista.pop_back();
    lista = basic::Trim(
        f.ReemplazarTexto(lista, "|", stock ? ",STK_MA_ARTICULOS." : ",V_MA_ARTICULOS."));
  } else {
    lista = basic::Trim(f.ReemplazarTexto(campos, "|", ","));
  }
  if (!lista.empty() && lista.front() == ',') lista.erase(0, 1);
  if (!lista.empty() && lista.back() == ',') lista.pop_back();
  return lista;
}

RegistroMascara Mascara(const char* titulo, const char* tabla, const char* campos) {
  RegistroMascara r;
  r.Titulo = basic::Trim(titulo);
  r.Tabla = tabla;
  r.Campos = basic::Trim(campos);
  return r;
}

}  // namespace

std::string RegistroMascara::Bytes() const {
  return Campo(Titulo, kAnchoTitulo) + Campo(Tabla, kAnchoTabla) + Campo(Campos, kAnchoCampos) +
         Campo(FiltroFijo, kAnchoFiltroFijo) + Campo(FinLinea, kAnchoFinLinea);
}

void AgregarRegistrosMascara(const std::string& ruta,
                             const std::vector<RegistroMascara>& registros) {
  if (registros.empty()) return;
  // What this thread read of any mask file is read again after the write.
  for (UnaLecturaDeMascaras* u = tLecturaUnica; u != nullptr; u = u->anterior_) u->datos_.reset();
  // Created here or found: a file created here is removed again on failure.
  bool creado = false;
  int fd = -1;
  struct stat info {};
  for (;;) {
    creado = true;
    fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
      creado = false;
      fd = ::open(ruta.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) ErrorArchivo(ruta, errno);
    // Another program appending to the same file waits here, so the record
    // position below is computed from what it wrote.
    int bloqueo;
    do {
      bloqueo = ::flock(fd, LOCK_EX);
    } while (bloqueo != 0 && errno == EINTR);
    if (::fstat(fd, &info) != 0) {
      const int codigo = errno;
      ::close(fd);
      ErrorArchivo(ruta, codigo);
    }
    // A file that another program created and removed again after a failed
    // write while this one waited: start over on the file now at that name.
    if (info.st_nlink > 0) break;
    ::close(fd);
  }
  const off_t largo = info.st_size;
  const long primero = static_cast<long>(largo / kLargoRegistroMascara) + 1;
  if (primero + static_cast<long>(registros.size()) - 1 > kMaxRegistrosMascara) {
    ::close(fd);
    throw basic::RuntimeError(6, "Overflow");
  }

  std::string datos;
  datos.reserve(registros.size() * kLargoRegistroMascara);
  for (const RegistroMascara& r : registros) datos += r.Bytes();

  const off_t desde = static_cast<off_t>(primero - 1) * static_cast<off_t>(kLargoRegistroMascara);
  size_t hecho = 0;
  int codigo = 0;
  while (hecho < datos.size()) {
    const ssize_t n =
        ::pwrite(fd, datos.data() + hecho, datos.size() - hecho, desde + static_cast<off_t>(hecho));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      codigo = n < 0 ? errno : ENOSPC;
      break;
    }
    hecho += static_cast<size_t>(n);
  }
  if (codigo == 0 && ::fsync(fd) != 0 && errno != EINVAL) codigo = errno;
  if (codigo != 0) {
    // Nothing half-written stays behind.
    if (creado && largo == 0) {
      ::unlink(ruta.c_str());
    } else if (::ftruncate(fd, largo) != 0) {
      // The file keeps the partial records; the error below still reports it.
    }
  }
  if (::close(fd) != 0 && codigo == 0) codigo = errno;
  if (codigo != 0) ErrorArchivo(ruta, codigo);
}

bool MismaTabla(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return basic::EqualsNoCase(a, b);
    const auto minuscula = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
    if (x != y && minuscula(x) != minuscula(y)) return false;
  }
  return true;
}

std::optional<std::string> ArchivoMascaras(const std::string& ruta) {
  if (ruta.empty()) return std::nullopt;
  const size_t barra = ruta.find_last_of('/');
  if (barra == std::string::npos) return basic::FindFileNoCase("", ruta);
  return basic::FindFileNoCase(barra == 0 ? "/" : ruta.substr(0, barra), ruta.substr(barra + 1));
}

std::string LimpiarCampoMascara(std::string_view bytes) {
  std::string limpio;
  if (bytes.find_first_of(std::string_view("\0\xFF", 2)) != std::string_view::npos) {
    limpio = vexo2::gFunciones().QuitarCaracteres(bytes, std::string_view("\0", 1), "\xFF");
    bytes = limpio;
  }
  bytes = SinBlancos(bytes);
  return EsAscii(bytes) ? std::string(bytes) : basic::FromWindows1252(bytes);
}

namespace {

// The first of the whole records in `datos` whose cleaned table name
// satisfies `coincide`.
std::optional<RegistroMascara> BuscarEnRegistros(
    std::string_view datos, const std::function<bool(std::string_view)>& coincide,
    std::string& almacen) {
  const size_t registros = datos.size() / kLargoRegistroMascara;
  for (size_t i = 0; i < registros; ++i) {
    const char* registro = datos.data() + i * kLargoRegistroMascara;
    if (coincide(TablaLimpia(CampoDe(registro, kAnchoTitulo, kAnchoTabla), almacen))) {
      return Decodificar(registro);
    }
  }
  return std::nullopt;
}

}  // namespace

UnaLecturaDeMascaras::UnaLecturaDeMascaras() : anterior_(tLecturaUnica) { tLecturaUnica = this; }

UnaLecturaDeMascaras::~UnaLecturaDeMascaras() { tLecturaUnica = anterior_; }

std::optional<RegistroMascara> BuscarMascara(
    const std::string& ruta, const std::function<bool(std::string_view)>& coincide) {
  std::string almacen;
  UnaLecturaDeMascaras* unica = tLecturaUnica;
  if (unica != nullptr && unica->datos_ && unica->ruta_ == ruta) {
    return BuscarEnRegistros(*unica->datos_, coincide, almacen);
  }
  ArchivoLectura archivo(ruta);
  if (unica != nullptr) {
    const size_t largo = archivo.Largo();
    if (largo <= UnaLecturaDeMascaras::kMaxLecturaUnica) {
      // Read whole, once; a file that grew meanwhile keeps its whole records.
      std::string datos(largo, '\0');
      datos.resize(archivo.Leer(datos.data(), datos.size()));
      unica->ruta_ = ruta;
      unica->datos_ = std::move(datos);
      return BuscarEnRegistros(*unica->datos_, coincide, almacen);
    }
  }
  // Read a block of records at a time until one matches.
  std::unique_ptr<char[]> bloque(new char[kRegistrosPorLectura * kLargoRegistroMascara]);
  for (;;) {
    // Only whole records are looked at.
    const size_t lleno = archivo.Leer(bloque.get(), kRegistrosPorLectura * kLargoRegistroMascara);
    if (auto r = BuscarEnRegistros(std::string_view(bloque.get(), lleno), coincide, almacen)) {
      return r;
    }
    if (lleno < kRegistrosPorLectura * kLargoRegistroMascara) return std::nullopt;
  }
}

std::optional<RegistroMascara> BuscarMascara(const std::string& ruta, std::string_view tabla) {
  const std::string buscada = basic::Trim(tabla);
  return BuscarMascara(ruta, [&](std::string_view t) { return MismaTabla(t, buscada); });
}

void ObtenerCamposMascara(const std::string& Tabla, std::string& Campos, std::string& PrimerCampo,
                          int /*sinUso*/) {
  PrimerCampo.clear();
  const std::string tabla = basic::Trim(Tabla);
  if (const std::optional<std::string> archivo =
          ArchivoMascaras(gConsulta().gRutaMascaraConsultas)) {
    const bool stock = basic::EqualsNoCase(tabla, "STK_MA_ARTICULOS");
    bool prestada = false;
    const std::optional<RegistroMascara> r = BuscarMascara(*archivo, [&](std::string_view t) {
      if (MismaTabla(t, tabla)) return true;
      prestada = stock && MismaTabla(t, "V_MA_ARTICULOS");
      return prestada;
    });
    if (r) {
      Campos = ListaColumnas(r->Campos, tabla);
      if (prestada) {
        // The stock view borrows the article mask with its own columns.
        const char* agregadas =
            app::gMostrarStockEnConsultas ? ",Deposito,Stock,PuntoPedido" : ",Deposito";
        Campos += Campos.empty() ? agregadas + 1 : agregadas;
      }
      PrimerCampo = Campos.substr(0, Campos.find(','));
    }
  }
  if (basic::Trim(Campos).empty()) Campos = "*";
}

void CrearMascaraTropa(const std::string& Tabla) {
  struct Tropa {
    const char* tabla;
    const char* titulo;
    const char* campos;
    const char* anchos;
  };
  static constexpr Tropa kTropas[] = {
      {"V_MV_TROPA", "TROPA", "|FechaDte|Dte|IdTropa|Patente|Chofer|NroGuia|CuitVendedor|",
       "1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|"},
      {"V_MV_TROPA_STOCK", "TROPA_STOCK",
       "|idTropa|categoria|secuencia|lado|kg|comprador|fecha|idPlanilla|id|",
       "1354.115|1079.327|1004.539|659.4944|1603.976|1575.081|1679.898|419.8328|419.8328|"},
  };
  for (const Tropa& tropa : kTropas) {
    if (!basic::EqualsNoCase(Tabla, tropa.tabla)) continue;
    RegistroMascara r;
    r.Titulo = tropa.titulo;
    r.Tabla = Tabla;
    r.Campos = tropa.campos;
    try {
      const std::string carpeta = basic::DataFolder();
      AgregarRegistrosMascara(basic::FindFileNoCase(carpeta, kArchivoMascaras)
                                  .value_or(basic::JoinPath(carpeta, kArchivoMascaras)),
                              {r});
    } catch (const basic::RuntimeError&) {
      return;
    }
    GrabarAnchosConsulta(Tabla, tropa.anchos);
  }
}

std::vector<RegistroMascara> MascarasPorDefecto() {
  return {
      Mascara("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"),
      Mascara("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"),
      Mascara("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"),
      Mascara("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"),
      Mascara("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"),
      Mascara("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"),
      Mascara("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"),
      Mascara("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"),
      Mascara("TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"),
      Mascara("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"),
      Mascara("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"),
  };
}

void CrearMascarasPorDefecto() {
  AgregarRegistrosMascara(gConsulta().gRutaMascaraConsultas, MascarasPorDefecto());
}

}  // namespace query
