#include "query/mascaras.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "query/lib_cls_cons3.h"

namespace query {

namespace {

// The text in the ANSI code page, cut or blank-padded to `ancho` bytes.
std::string Campo(const std::string& texto, size_t ancho) {
  std::string ansi = basic::ToWindows1252(texto);
  ansi.resize(ancho, ' ');
  return ansi;
}

[[noreturn]] void ErrorArchivo(const std::string& ruta, int codigo) {
  if (codigo == ENOENT || codigo == ENOTDIR) {
    throw basic::RuntimeError(basic::err::kPathNotFound,
                              "No se encontr\xC3\xB3 la ruta de acceso: " + ruta);
  }
  throw basic::RuntimeError(75, "Error de acceso a la ruta o el archivo: " + ruta);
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
         Campo(CamposExtra, kAnchoCamposExtra) + Campo(FinLinea, kAnchoFinLinea);
}

void AgregarRegistrosMascara(const std::string& ruta,
                             const std::vector<RegistroMascara>& registros) {
  if (registros.empty()) return;
  // Created here or found: a file created here is removed again on failure.
  bool creado = true;
  int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    creado = false;
    fd = ::open(ruta.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) ErrorArchivo(ruta, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int codigo = errno;
    ::close(fd);
    ErrorArchivo(ruta, codigo);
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
    if (creado) {
      ::unlink(ruta.c_str());
    } else if (::ftruncate(fd, largo) != 0) {
      // The file keeps the partial records; the error below still reports it.
    }
  }
  if (::close(fd) != 0 && codigo == 0) codigo = errno;
  if (codigo != 0) ErrorArchivo(ruta, codigo);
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
