#include "bovrix/slaughter_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "app/error_handler.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/currency.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/system_error_text.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

constexpr long kErrDesbordamiento = 6;
constexpr long kErrArchivoExiste = basic::kErrArchivoExiste;
// Lots whose rows are read by one query of the save.
constexpr std::size_t kTropasPorConsulta = 100;
// The largest pending file a settle reads to take lines out of it (a save
// of tens of thousands of lots stays far below).
constexpr std::size_t kTopeArchivo = std::size_t{1} << 30;

// The four sources of lines, in the order a lot's lines are written.
struct Origen {
  const char* tabla;
  int orden;
};
constexpr std::array<Origen, 3> kPiezas{{
    {"V_MV_TROPA_CUARTEODESP", 2},
    {"V_MV_TROPA_MENUDENCIAS", 3},
    {"V_MV_TROPA_EMPAQUE", 4},
}};

const char* const kMensajeEstampado =
    "No se pudo actualizar el nro de envio de las tropas. Envie este error a el encargado de "
    "sistemas";

std::string TextoDe(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

// A SQL Server reached through ODBC (the embedded engine also answers to the
// SQL Server provider names, with the server name SQLITE).
bool EsSqlServer(const adodb::Connection& cnn) {
  if (cnn.EngineName() != "odbc") return false;
  const std::string proveedor = basic::ToUpper(cnn.Provider());
  return proveedor == "SQLOLEDB" || proveedor == "MSOLEDBSQL" || proveedor.rfind("SQLNCLI", 0) == 0;
}

// The folder with one "/" at its end.
std::string ConBarra(std::string carpeta) {
  while (!carpeta.empty() && (carpeta.back() == '/' || carpeta.back() == '\\')) carpeta.pop_back();
  return carpeta + "/";
}

}  // namespace

std::vector<std::string> ListasDeIds(const std::vector<int64_t>& ids, std::size_t tope) {
  std::vector<std::string> listas;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i % tope == 0) {
      listas.emplace_back();
    } else {
      listas.back() += ',';
    }
    listas.back() += std::to_string(ids[i]);
  }
  return listas;
}

void ComprobarCarpetaDestino(const std::string& carpeta, const std::string& rutina) {
  std::error_code ec;
  const std::filesystem::path ruta(carpeta);
  const std::string mensaje = "La carpeta " + carpeta + " no existe o no se puede escribir";
  if (!ruta.is_absolute() || !std::filesystem::is_directory(ruta, ec) ||
      access(carpeta.c_str(), W_OK | X_OK) != 0) {
    throw basic::RuntimeError(basic::kErrAccesoArchivo, mensaje, rutina);
  }
  // A file of ours is made there, locked and removed: a folder whose file
  // system keeps no locks (a share without a lock manager) is refused, as
  // nothing there could tell a save at work from one that was stopped.
  const int numero = basic::ProbarBloqueos(carpeta);
  if (numero == ENOLCK || numero == EOPNOTSUPP) {
    throw basic::RuntimeError(
        basic::kErrAccesoArchivo,
        "La carpeta " + carpeta + " no admite bloqueos de archivos (" +
            basic::TextoErrorSistema(numero) +
            "): los archivos no pueden grabarse allí con seguridad. Elija "
            "una carpeta de este equipo o de un servidor que admita bloqueos.",
        rutina);
  }
  if (numero != 0) {
    throw basic::RuntimeError(basic::kErrAccesoArchivo,
                              mensaje + " (" + basic::TextoErrorSistema(numero) + ")", rutina);
  }
}

bool EsTemporalAnterior(std::string_view nombre) {
  const auto azar = [](std::string_view resto) {
    return resto.size() == 6 && std::all_of(resto.begin(), resto.end(), [](char c) {
             return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
  };
  constexpr std::string_view kFaena = ".bovrix-";
  if (nombre.substr(0, kFaena.size()) == kFaena) return azar(nombre.substr(kFaena.size()));
  constexpr std::string_view kSolicitud = ".csv.";
  const auto punto = nombre.size() >= 6 + kSolicitud.size() ? nombre.size() - 6 - kSolicitud.size()
                                                            : std::string_view::npos;
  return punto != std::string_view::npos && basic::EqualsNoCase(nombre.substr(0, 3), "RM_") &&
         basic::EqualsNoCase(nombre.substr(punto, kSolicitud.size()), kSolicitud) &&
         azar(nombre.substr(punto + kSolicitud.size()));
}

namespace {

// A pending file: "." and the file's name, ".pendiente-", the batch, "-",
// the lots' mark, "-", the save's mark (each in 16 hexadecimal digits),
// ".tmp". An earlier version wrote ".envio-" instead, and kept its mark in
// the row of its batch; its files are still read (and the earlier version,
// which knows only its own, leaves these alone).
constexpr std::string_view kPendiente = ".pendiente-";
constexpr std::string_view kEnvioAnterior = ".envio-";
constexpr std::string_view kPendienteFin = ".tmp";
constexpr std::size_t kDigitosMarca = 16;

// The settings table's rows of the saves' marks: one per committed save,
// written in its transaction. The group is our own, no longer than the
// suite's longest; the key is "envio-", the batch, "-" and the save's mark,
// in small letters, which the suite's settings writer never stores, with a
// random mark no program can know: no program of the suite reads or writes
// it, whatever group it asks for. The value is the name chosen for the
// file. A save that takes a batch number again (every lot of the earlier
// saves of that number was released since) marks their rows "LIBERADO" in
// valoraux, in its own transaction.
constexpr const char* kGrupoMarcas = "UTBOVRIX";
constexpr const char* kLiberado = "LIBERADO";
// The earlier version's rows: one per batch, the key naming the batch, the
// value the mark of the save whose stamps stood.
constexpr const char* kGrupoAnterior = "ENVIOS_BOVRIX";

std::string Hexadecimal(uint64_t valor) {
  char texto[kDigitosMarca + 1];
  std::snprintf(texto, sizeof texto, "%016llx", static_cast<unsigned long long>(valor));
  return texto;
}

// 16 hexadecimal digits (either case); nothing for anything else.
std::optional<uint64_t> LeerHexadecimal(std::string_view texto) {
  if (texto.size() != kDigitosMarca) return std::nullopt;
  uint64_t valor = 0;
  for (char c : texto) {
    const int digito = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                       : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                       : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                   : -1;
    if (digito < 0) return std::nullopt;
    valor = valor * 16 + static_cast<uint64_t>(digito);
  }
  return valor;
}

// The file name of a path, and its folder (without a "/" at its end).
std::string NombreDe(const std::string& ruta) { return ruta.substr(ruta.find_last_of('/') + 1); }
std::string CarpetaDe(const std::string& ruta) {
  std::string carpeta = ruta.substr(0, ruta.find_last_of('/'));
  while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
  return carpeta;
}

// The start of the keys of the marks of batch `nroEnvio`, and the key of
// the save of mark `marca` in it.
std::string ClavesEnvio(int32_t nroEnvio) { return "envio-" + std::to_string(nroEnvio) + "-"; }
std::string ClaveMarca(int32_t nroEnvio, uint64_t marca) {
  return ClavesEnvio(nroEnvio) + Hexadecimal(marca);
}

// The mark rows whose key meets `clave` ("='...'", " LIKE '...'").
std::string CondicionMarcas(const std::string& clave) {
  return "CLAVE" + clave + " AND GRUPO='" + kGrupoMarcas + "'";
}

// The earlier version's row of batch `nroEnvio`.
std::string CondicionMarcaAnterior(int32_t nroEnvio) {
  return "CLAVE='ENVIO_" + std::to_string(nroEnvio) + "' AND GRUPO='" + kGrupoAnterior + "'";
}

// The row that proves the save of a pending file committed.
std::string CondicionMarca(const ArchivoPendiente& p) {
  if (p.anterior) return CondicionMarcaAnterior(p.nroEnvio);
  return CondicionMarcas("='" + ClaveMarca(p.nroEnvio, p.marca) + "'");
}

// A lot number as the file's lines and the lots' rows give it: trimmed, and
// digits without their leading zeros.
std::string NumeroTropa(std::string_view texto) {
  std::string numero = basic::Trim(std::string(texto));
  if (!numero.empty() && std::all_of(numero.begin(), numero.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    const auto primera = numero.find_first_not_of('0');
    numero = primera == std::string::npos ? "0" : numero.substr(primera);
  }
  return numero;
}

// The lines of `contenido` (each ended by its CR LF) whose lot (the first
// field) is among `quedan`; the lots of the lines left out go to `fuera`,
// each once, in the order they came.
std::string LineasDeTropas(std::string_view contenido, const std::set<std::string>& quedan,
                           std::vector<std::string>& fuera) {
  std::string lineas;
  lineas.reserve(contenido.size());
  for (std::size_t desde = 0; desde < contenido.size();) {
    const std::size_t fin = std::min(contenido.find('\n', desde), contenido.size() - 1);
    const std::string_view linea = contenido.substr(desde, fin + 1 - desde);
    desde = fin + 1;
    const std::string tropa = NumeroTropa(linea.substr(0, std::min(linea.find(','), linea.size())));
    if (quedan.count(tropa) != 0) {
      lineas += linea;
    } else if (std::find(fuera.begin(), fuera.end(), tropa) == fuera.end()) {
      fuera.push_back(tropa);
    }
  }
  return lineas;
}

// "1001", "1001 y 1002", "1001, 1002 y 1003".
std::string Enumeracion(const std::vector<std::string>& partes) {
  std::string texto;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) texto += i + 1 == partes.size() ? " y " : ", ";
    texto += partes[i];
  }
  return texto;
}

}  // namespace

uint64_t HuellaTropas(std::vector<int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // FNV-1a over the ids' decimal texts, each ended by ",".
  uint64_t huella = 14695981039346656037ull;
  for (int64_t id : ids) {
    for (char c : std::to_string(id) + ",") {
      huella ^= static_cast<unsigned char>(c);
      huella *= 1099511628211ull;
    }
  }
  return huella;
}

uint64_t MarcaNueva() {
  uint64_t marca = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&marca);
  for (std::size_t leidos = 0; leidos < sizeof marca;) {
    const ssize_t n = getrandom(bytes + leidos, sizeof marca - leidos, 0);
    if (n > 0) {
      leidos += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // A kernel without getrandom: the library's source reads the system's.
      std::random_device azar;
      return (uint64_t{azar()} << 32) ^ azar();
    }
  }
  return marca;
}

std::string NombrePendiente(const std::string& nombre, int32_t nroEnvio,
                            const std::vector<int64_t>& tropas, uint64_t marca) {
  return "." + nombre + std::string(kPendiente) + std::to_string(nroEnvio) + "-" +
         Hexadecimal(HuellaTropas(tropas)) + "-" + Hexadecimal(marca) + std::string(kPendienteFin);
}

std::optional<ArchivoPendiente> LeerNombrePendiente(std::string_view pendiente) {
  constexpr std::string_view kInicio = ".BOVRIX_";
  if (pendiente.size() < kInicio.size() + kEnvioAnterior.size() + kPendienteFin.size() ||
      !basic::EqualsNoCase(pendiente.substr(0, kInicio.size()), kInicio) ||
      pendiente.substr(pendiente.size() - kPendienteFin.size()) != kPendienteFin) {
    return std::nullopt;
  }
  const std::string_view cuerpo = pendiente.substr(1, pendiente.size() - 1 - kPendienteFin.size());
  // The batch, "-", the lots' mark, "-", the save's mark, after the word of
  // this version or of the earlier one.
  constexpr std::size_t kMarcas = 2 * (1 + kDigitosMarca);
  auto envio = cuerpo.rfind(kPendiente);
  bool anterior = false;
  if (envio == std::string_view::npos) {
    envio = cuerpo.rfind(kEnvioAnterior);
    anterior = true;
  }
  if (envio == std::string_view::npos) return std::nullopt;
  const std::string_view numeros =
      cuerpo.substr(envio + (anterior ? kEnvioAnterior : kPendiente).size());
  const auto guion = numeros.find('-');
  if (guion == std::string_view::npos || guion == 0 || guion > 10 ||
      numeros.size() - guion != kMarcas || numeros[guion + 1 + kDigitosMarca] != '-') {
    return std::nullopt;
  }
  ArchivoPendiente p;
  p.nombre = std::string(cuerpo.substr(0, envio));
  p.anterior = anterior;
  int64_t nro = 0;
  for (char c : numeros.substr(0, guion)) {
    if (c < '0' || c > '9') return std::nullopt;
    nro = nro * 10 + (c - '0');
  }
  if (nro < 1 || nro > std::numeric_limits<int32_t>::max()) return std::nullopt;
  p.nroEnvio = static_cast<int32_t>(nro);
  const auto huella = LeerHexadecimal(numeros.substr(guion + 1, kDigitosMarca));
  const auto marca = LeerHexadecimal(numeros.substr(guion + 2 + kDigitosMarca));
  if (!huella || !marca) return std::nullopt;
  p.huella = *huella;
  p.marca = *marca;
  return p;
}

bool NombreOcupado(const std::string& carpeta, const std::string& nombre) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(carpeta.c_str()), closedir);
  if (!dir) return false;
  while (const dirent* entrada = readdir(dir.get())) {
    if (basic::EqualsNoCase(entrada->d_name, nombre)) return true;
    const auto pendiente = LeerNombrePendiente(entrada->d_name);
    if (pendiente && basic::EqualsNoCase(pendiente->nombre, nombre)) return true;
  }
  return false;
}

int GuardadoFaena::RecuperarPendientes(const std::string& carpeta) {
  return Recuperar(carpeta,
                   [](std::string_view nombre) { return LeerNombrePendiente(nombre).has_value(); });
}

int GuardadoFaena::Recuperar(const std::string& carpeta,
                             const std::function<bool(std::string_view)>& es) {
  resueltos_.clear();
  return basic::ResolverTemporales(
      carpeta, es, [&](basic::ArchivoRetenido& retenido) { return ResolverPendiente(retenido); });
}

std::string GuardadoFaena::LecturaConfirmada(const std::string& tabla) {
  // On SQL Server only committed values count, whatever the connection's
  // isolation (another save's are waited for).
  return tabla + (EsSqlServer(db_.gCnn()) ? " WITH (READCOMMITTED)" : "");
}

GuardadoFaena::EstadoEnvio GuardadoFaena::EstadoDeMarca(const ArchivoPendiente& p) {
  auto rs = Filas("SELECT VALOR, valoraux FROM " + LecturaConfirmada("TA_CONFIGURACION") +
                  " WHERE " + CondicionMarca(p));
  if (rs->Eof()) return EstadoEnvio::NoConfirmado;
  // The earlier version's row is its batch's: it is this file's save's only
  // while it holds that save's mark.
  if (p.anterior &&
      !basic::EqualsNoCase(basic::Trim(TextoDe(rs->Fields()[0].Value())), Hexadecimal(p.marca))) {
    return EstadoEnvio::NoConfirmado;
  }
  return basic::EqualsNoCase(basic::Trim(TextoDe(rs->Fields()[1].Value())), kLiberado)
             ? EstadoEnvio::Liberado
             : EstadoEnvio::Vigente;
}

void GuardadoFaena::Registrar(const std::string& texto) {
  app::RegistrarErrorEnLog(basic::RuntimeError(0, texto, rutina), rutina, 0);
}

bool GuardadoFaena::ResolverPendiente(basic::ArchivoRetenido& retenido) {
  const std::string nombre = NombreDe(retenido.Ruta());
  const std::string carpeta = CarpetaDe(retenido.Ruta());
  const ArchivoPendiente p = *LeerNombrePendiente(nombre);
  const std::string envio = " del envío " + std::to_string(p.nroEnvio);
  // Whether its own save committed: the row of its mark. Then the lots that
  // still stand in its batch (a lot released since was sent again, or will
  // be, in another file).
  const EstadoEnvio estado = EstadoDeMarca(p);
  std::vector<int64_t> estampadas;
  std::set<std::string> tropas;
  if (estado == EstadoEnvio::Vigente) {
    auto rs = Filas("SELECT id, IdTropa FROM " + LecturaConfirmada("V_MV_TROPA") +
                    " WHERE idEnvio=" + std::to_string(p.nroEnvio));
    for (; !rs->Eof(); rs->MoveNext()) {
      estampadas.push_back(rs->Fields()[0].Value().ToInt64());
      tropas.insert(NumeroTropa(TextoDe(rs->Fields()[1].Value())));
    }
  }
  // What the database said is about the file held: one that took this
  // name while the settle waited is not it, and is left alone.
  if (!retenido.EnSuLugar()) return false;

  const auto borrar = [&](const std::string& motivo) {
    Registrar("Se borra el archivo pendiente " + nombre + " de " + carpeta + ": " + motivo);
    return retenido.Borrar() == 0;
  };
  if (estado == EstadoEnvio::NoConfirmado) {
    resueltos_.push_back({nombre, false, {}});
    return borrar("su envío " + std::to_string(p.nroEnvio) + " no quedó grabado.");
  }
  resueltos_.push_back({nombre, true, {}});
  if (estado == EstadoEnvio::Liberado || estampadas.empty()) {
    return borrar("todas las tropas de su envío " + std::to_string(p.nroEnvio) +
                  " se liberaron después de grabarse" +
                  (estado == EstadoEnvio::Liberado
                       ? ", y ese número de envío se dio después a otras tropas."
                       : "."));
  }
  const auto nombrar = [&](const std::string& ruta) { return retenido.Nombrar(ruta); };
  if (HuellaTropas(estampadas) == p.huella) {
    // Its lots, all of them, stand in its batch: the file as it was saved.
    const auto tomado = Publicar(nombrar, ConBarra(carpeta) + p.nombre, p.nroEnvio, false);
    resueltos_.back().archivo = tomado.value_or("");
    return tomado.has_value();
  }

  // Some lots were released since: the file takes its name without their
  // lines, so that a lot stands in the file of the batch that stamps it,
  // and in no other.
  std::string contenido;
  std::vector<std::string> fuera;
  int numero = retenido.Leer(contenido, kTopeArchivo);
  const std::string lineas = numero == 0 ? LineasDeTropas(contenido, tropas, fuera) : "";
  if (numero == 0 && !lineas.empty()) numero = retenido.Reescribir(lineas);
  if (numero == basic::kNoRetenido) return false;
  if (numero != 0) {
    Avisar(basic::kErrAccesoArchivo,
           "El archivo pendiente" + envio + " en " + carpeta +
               " no pudo dejarse sin las tropas liberadas después de grabarse (" +
               basic::TextoErrorSistema(numero) +
               "). Se intentará de nuevo en la próxima grabación en esta carpeta o al iniciar el "
               "programa.");
    return false;
  }
  const auto tomado = Publicar(nombrar, ConBarra(carpeta) + p.nombre, p.nroEnvio, false);
  if (!tomado) return false;
  resueltos_.back().archivo = *tomado;
  if (lineas.empty()) {
    // No line holds a lot that the batch stamps: nothing tells which lines
    // go, and none is taken out.
    Avisar(kErrArchivoExiste, "El archivo" + envio + " se puso en " + carpeta + " como " +
                                  NombreDe(*tomado) +
                                  ", pero sus tropas no coinciden con las que siguen estampadas "
                                  "con ese envío: revíselo antes de enviarlo.");
  } else {
    const bool una = fuera.size() == 1;
    Avisar(kErrArchivoExiste, std::string(una ? "La tropa " : "Las tropas ") + Enumeracion(fuera) +
                                  envio + (una ? " se liberó" : " se liberaron") +
                                  " después de grabarse: su archivo " + NombreDe(*tomado) +
                                  " se puso en " + carpeta +
                                  (una ? " sin ella, y queda" : " sin ellas, y quedan") +
                                  (una ? " pendiente" : " pendientes") + " de enviar.");
  }
  return true;
}

void GuardadoFaena::RegistrarMarca(int32_t nroEnvio, uint64_t marca, const std::string& archivo) {
  // The number is given again only when every lot of its earlier saves was
  // released: their files, should any still be pending, hold no lot of it.
  Sentencia("UPDATE TA_CONFIGURACION SET valoraux='" + std::string(kLiberado) + "' WHERE (" +
            CondicionMarcas(" LIKE '" + ClavesEnvio(nroEnvio) + "%'") + ") OR (" +
            CondicionMarcaAnterior(nroEnvio) + ")");
  Sentencia("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, PoliticaNegocio) VALUES ('" +
            ClaveMarca(nroEnvio, marca) + "', '" + kGrupoMarcas + "', '" + archivo + "', 0)");
}

void GuardadoFaena::Avisar(long numero, std::string texto) {
  avisos_.push_back({numero, std::move(texto)});
}

std::optional<std::string> GuardadoFaena::Publicar(
    const std::function<int(const std::string&)>& nombrar, const std::string& destino,
    int32_t nroEnvio, bool propio) {
  const std::string envio = "del envío " + std::to_string(nroEnvio);
  const std::string carpeta = CarpetaDe(destino);
  std::string ruta = destino;
  int numero = 0;
  std::string motivo;
  // A name taken since it was chosen (another workstation in the same
  // second) gives way to another, chosen as the save chooses its own; a
  // few times at most, each told.
  for (int intento = 0; intento < 4; ++intento) {
    numero = nombrar(ruta);
    if (numero != EEXIST) break;
    try {
      ruta = RutaLibre(carpeta);
    } catch (const basic::RuntimeError& error) {
      motivo = error.Description();
      break;
    }
  }
  // A file that is no longer under its pending name is not this settle's.
  if (numero == basic::kNoRetenido) return std::nullopt;
  if (numero != 0) {
    if (motivo.empty()) motivo = basic::TextoErrorSistema(numero);
    const std::string cuando = " en la próxima grabación en esta carpeta o al iniciar el programa.";
    Avisar(numero == EEXIST ? kErrArchivoExiste : basic::kErrAccesoArchivo,
           propio
               ? "El envío " + std::to_string(nroEnvio) +
                     " quedó grabado, pero su archivo no pudo tomar el nombre " +
                     NombreDe(destino) + " (" + motivo + "). Lo tomará" + cuando
               : "El archivo pendiente " + envio + " en " + carpeta + " no pudo tomar el nombre " +
                     NombreDe(destino) + " (" + motivo + "). Se intentará de nuevo" + cuando);
    return std::nullopt;
  }
  if (ruta != destino) {
    Avisar(kErrArchivoExiste, "El nombre " + NombreDe(destino) + " ya estaba en uso en " + carpeta +
                                  ": el archivo " + (propio ? "" : "pendiente ") + envio +
                                  " se grabó como " + NombreDe(ruta) + ".");
  }
  return ruta;
}

std::vector<AvisoGuardado> RecuperarArchivosPendientes(data::DB_Dll& db, const std::string& carpeta,
                                                       std::function<basic::Date()> fechaServidor,
                                                       const std::string& rutina) {
  GuardadoFaena guardado(db, std::move(fechaServidor));
  guardado.rutina = rutina;
  try {
    guardado.RecuperarPendientes(carpeta);
  } catch (const basic::RuntimeError&) {
    // The database did not answer: the files not settled yet stay as they
    // are, for the next settle; what was done is told all the same.
  }
  return guardado.Avisos();
}

GuardadoFaena::GuardadoFaena(data::DB_Dll& db, std::function<basic::Date()> fechaServidor)
    : db_(db), fechaServidor_(std::move(fechaServidor)) {}

std::string GuardadoFaena::ConsultaFilas(const std::vector<int64_t>& tropas, bool listasDeMil) {
  std::string condicion = " (";
  for (const std::string& lista :
       ListasDeIds(tropas, listasDeMil ? 1000 : std::max<std::size_t>(tropas.size(), 1))) {
    if (condicion.size() > 2) condicion += " OR ";
    condicion += "b.id IN (" + lista + ")";
  }
  condicion += ") ";

  // The lots are joined INNER: the condition on their ids drops every row
  // without a lot anyway, and the engine can then start from the lots asked
  // for and reach their pieces by index.
  std::string sql =
      "SELECT b.id AS id,a.idplanilla,a.idtropa,a.Secuencia,a.kgD,a.kgI,a.categoria,"
      "isnull(a.dientes,0) as dientes,b.Anio,c.idrubro as especie,b.codigodestino,"
      "b.fechahorafinromaneo,b.anio as periodo,a.conformacion, a.contusiones, a.terminacion,"
      " 1 as origen FROM V_MV_TROPA_ROMANEO a"
      " INNER JOIN V_MV_TROPA b ON a.idTropa = b.IdTropa and a.idPlanilla = b.idPlanillaMatanza"
      " LEFT JOIN V_MA_ARTICULOS c ON LTRIM(a.categoria)=LTRIM(c.idarticulo)"
      " WHERE " +
      condicion;
  for (const Origen& o : kPiezas) {
    sql +=
        " UNION ALL select b.id,a.idplanilla,a.idtropa,a.Secuencia, a.kg as kgD ,NULL as kgI,"
        " a.IdArticulo as categoria, 0 as dientes ,b.Anio,c.idrubro as especie,"
        "b.codigodestino,b.fechahorafinromaneo,b.anio as periodo,'' as conformacion,"
        " '' as contusiones, '' as terminacion, " +
        std::to_string(o.orden) + " as origen FROM " + o.tabla +
        " a"
        " INNER JOIN V_MV_TROPA b ON a.idTropa = b.IdTropa and a.idPlanilla = "
        "b.idPlanillaMatanza"
        " LEFT JOIN V_MA_ARTICULOS c ON LTRIM(a.IdArticulo )=LTRIM(c.idarticulo)"
        " WHERE " +
        condicion;
  }
  return sql + " ORDER BY id, origen, Secuencia";
}

// Statements of the transaction go straight to the connection: a lost link
// must fail the save, not reconnect and run the statement again outside the
// transaction. The data layer's rewriting is applied all the same.
std::shared_ptr<adodb::Recordset> GuardadoFaena::Enviar(const std::string& sql, long* afectadas) {
  std::string sentencia = db_.SS_TSinonimos(sql);
  if (db_.EsConexionOracle()) sentencia = db_.ORACLE_Dicc(sentencia);
  return db_.gCnn().Execute(sentencia, afectadas);
}

void GuardadoFaena::Sentencia(const std::string& sql, long* afectadas) { Enviar(sql, afectadas); }

std::shared_ptr<adodb::Recordset> GuardadoFaena::Filas(const std::string& sql) {
  auto rs = Enviar(sql, nullptr);
  if (!rs || rs->State() == adodb::adStateClosed) {
    throw basic::RuntimeError(basic::err::kObjectClosed, "La consulta no devolvió filas: " + sql);
  }
  return rs;
}

void GuardadoFaena::Iniciar() {
  adodb::Connection& cnn = db_.gCnn();
  if (!EsSqlServer(cnn) && !db_.EsConexionOracle()) {
    // The embedded engine takes, before anything is read, the lock its
    // commit needs: two workstations never read the same batch number, and
    // another program holding the database stops the save here, with the
    // lock message, before any file is written. (On SQL Server the stamps'
    // row locks are held from the UPDATE on.)
    db_.IniciarTransaccionExclusiva();
  } else {
    cnn.BeginTrans();
  }
  abierta_ = true;
}

void GuardadoFaena::Confirmar() {
  db_.gCnn().CommitTrans();
  abierta_ = false;
}

void GuardadoFaena::Deshacer() noexcept {
  if (!abierta_) return;
  abierta_ = false;
  try {
    db_.gCnn().RollbackTrans();
  } catch (...) {
    // A transaction the server already ended has nothing left to undo.
  }
}

int32_t GuardadoFaena::ObtenerNroEnvio() {
  std::string sql = "SELECT MAX(idEnvio) as envio FROM V_MV_TROPA";
  if (EsSqlServer(db_.gCnn())) {
    sql += " WITH (UPDLOCK, HOLDLOCK)";
  } else {
    // The same maximum (it leaves the unsent lots out anyway); said so, the
    // embedded engine reads it from its index of the lots sent.
    sql += " WHERE idEnvio IS NOT NULL";
  }
  auto rs = Filas(sql);
  if (rs->Eof()) return 1;
  const basic::Variant& envio = rs->Fields()["envio"].Value();
  if (envio.IsNull() || envio.IsEmpty()) return 1;
  const int64_t siguiente = envio.ToCurrency().RoundToInteger() + 1;
  if (siguiente > std::numeric_limits<int32_t>::max() || siguiente < 1) {
    throw basic::RuntimeError(kErrDesbordamiento, "Desbordamiento", "ObtenerNroEnvio");
  }
  return static_cast<int32_t>(siguiente);
}

std::string GuardadoFaena::RutaLibre(const std::string& carpeta) {
  const std::string base = ConBarra(carpeta);
  std::string nombre;
  for (int lectura = 0; lectura < 4; ++lectura) {
    if (lectura > 0) {
      // Wait for the next second before asking the server again.
      const int64_t desde = basic::GetClock().MonotonicMs();
      while (basic::GetClock().MonotonicMs() - desde < 1000) {
        basic::DoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    nombre = NombreArchivoBovrix(fechaServidor_ ? fechaServidor_() : basic::GetClock().Now());
    if (!NombreOcupado(base, nombre)) return base + nombre;
  }
  throw basic::RuntimeError(kErrArchivoExiste, "El archivo " + base + nombre + " ya existe",
                            "ActualizarDatos");
}

namespace {

// Where the file `lote` holds stands now under a name of its own (not a
// pending one), when someone else gave it one.
std::optional<std::string> DondeQuedo(const basic::LoteArchivos& lote, const std::string& carpeta) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(carpeta.c_str()), closedir);
  if (!dir) return std::nullopt;
  while (const dirent* entrada = readdir(dir.get())) {
    const std::string ruta = ConBarra(carpeta) + entrada->d_name;
    if (!LeerNombrePendiente(entrada->d_name) && lote.Sostiene(ruta)) return ruta;
  }
  return std::nullopt;
}

}  // namespace

void GuardadoFaena::Paso(PasoGuardado paso) {
  if (alPaso) alPaso(paso);
}

ResultadoGuardado GuardadoFaena::Ejecutar(const PedidoGuardado& pedido) {
  ResultadoGuardado r;
  try {
    Iniciar();
    r.nroEnvio = ObtenerNroEnvio();
    // What an earlier save into this folder left half done is settled
    // first, under the lock: no other save can commit meanwhile.
    RecuperarPendientes(pedido.carpeta);
    basic::BorrarTemporales(pedido.carpeta, EsTemporalAnterior);

    for (const std::string& lista : ListasDeIds(pedido.tropas)) {
      auto enviadas = Filas("SELECT IdTropa FROM V_MV_TROPA WHERE id IN (" + lista +
                            ") AND idEnvio IS NOT NULL");
      if (!enviadas->Eof()) {
        throw ParadaGuardado{"La tropa " + basic::Trim(TextoDe(enviadas->Fields()[0].Value())) +
                             " ya fue enviada. Vuelva a cargar las tropas."};
      }
    }

    if (progreso) progreso("Consultando tropas...");
    // The rows are read a few lots at a time, by ascending lot id: the
    // query orders them by lot first, so the lines come out as from one
    // query over every lot, and only one group's rows are held at once.
    // SQL Server and Oracle take lists of at most 1,000 ids; the embedded
    // engine one list, which it reads as look-ups by key (an OR of lists
    // would make it read every row).
    std::vector<int64_t> ordenadas = pedido.tropas;
    std::sort(ordenadas.begin(), ordenadas.end());
    const bool listasDeMil = EsSqlServer(db_.gCnn()) || db_.EsConexionOracle();
    ArchivoFaena archivo(pedido.opciones);
    auto ultimoAviso = std::chrono::steady_clock::time_point();
    for (std::size_t desde = 0; desde < ordenadas.size(); desde += kTropasPorConsulta) {
      const std::vector<int64_t> grupo(
          ordenadas.begin() + static_cast<std::ptrdiff_t>(desde),
          ordenadas.begin() +
              static_cast<std::ptrdiff_t>(std::min(ordenadas.size(), desde + kTropasPorConsulta)));
      auto rs = Filas(ConsultaFilas(grupo, listasDeMil));
      adodb::Fields& f = rs->Fields();
      adodb::Field* const c[] = {&f["id"],
                                 &f["idtropa"],
                                 &f["Secuencia"],
                                 &f["kgD"],
                                 &f["kgI"],
                                 &f["categoria"],
                                 &f["dientes"],
                                 &f["especie"],
                                 &f["codigodestino"],
                                 &f["fechahorafinromaneo"],
                                 &f["periodo"],
                                 &f["conformacion"],
                                 &f["contusiones"],
                                 &f["terminacion"]};
      for (; !rs->Eof(); rs->MoveNext()) {
        // The values are read where the recordset holds them for this row.
        const VistaFilaFaena fila{&c[0]->Value(),  &c[1]->Value(), &c[2]->Value(),  &c[3]->Value(),
                                  &c[4]->Value(),  &c[5]->Value(), &c[6]->Value(),  &c[7]->Value(),
                                  &c[8]->Value(),  &c[9]->Value(), &c[10]->Value(), &c[11]->Value(),
                                  &c[12]->Value(), &c[13]->Value()};
        if (progreso) {
          const auto ahora = std::chrono::steady_clock::now();
          if (ahora - ultimoAviso >= std::chrono::milliseconds(100)) {
            ultimoAviso = ahora;
            progreso("Procesando Tropa " + basic::Trim(TextoDe(*fila.idtropa)));
          }
        }
        if (auto mensaje = archivo.AgregarFila(fila)) throw ParadaGuardado{*mensaje};
      }
    }
    if (archivo.CantidadLineas() == 0) {
      Deshacer();
      return r;
    }

    for (int64_t id : archivo.TropasConDestinoDefault()) {
      Sentencia(SentenciaCodigoDestinoTropa(db_, basic::Currency::FromInteger(id),
                                            pedido.opciones.codigoDestinoDefault));
    }

    // The file goes to the disk under a name that carries its batch, its
    // lots and this save's own mark, and takes its own name only once the
    // stamps and the mark are committed: a kill or a power cut at any
    // instant leaves either the file complete under the pending name
    // (settled by the next save into the folder or the next start, by what
    // the database committed) or the file in place with its lots stamped.
    // A name taken meanwhile is left to whoever has it: the file's (another
    // workstation in the same second) is chosen again; the pending one (a
    // settle took it in the instant before its lock, and removes it, as its
    // save never commits) goes with a fresh mark.
    uint64_t marca = 0;
    std::string pendiente;
    std::optional<basic::LoteArchivos> lote;
    for (int intento = 0;; ++intento) {
      struct stat st {};
      if (intento == 0 || lstat(r.archivo.c_str(), &st) == 0) r.archivo = RutaLibre(pedido.carpeta);
      marca = MarcaNueva();
      pendiente = ConBarra(pedido.carpeta) + NombrePendiente(NombreDe(r.archivo), r.nroEnvio,
                                                             archivo.TropasAEstampar(), marca);
      lote.emplace(basic::ArchivoExistente::Rehusar, "EscribirArchivoBovrix");
      try {
        lote->Agregar(r.archivo, archivo.Contenido(), pendiente);
        break;
      } catch (const basic::RuntimeError& error) {
        if (error.Number() != kErrArchivoExiste || intento >= 3) throw;
      }
    }
    lote->Asegurar();
    Paso(PasoGuardado::ArchivoEscrito);

    const std::string nro = db_.SQLValue(basic::Variant(r.nroEnvio), "@");
    long estampadas = 0;
    try {
      for (const std::string& lista : ListasDeIds(archivo.TropasAEstampar())) {
        long afectadas = 0;
        Sentencia("UPDATE V_MV_TROPA SET idEnvio=" + nro + " WHERE id IN (" + lista +
                      ") AND idEnvio IS NULL",
                  &afectadas);
        estampadas += afectadas;
      }
    } catch (const basic::RuntimeError&) {
      estampadas = -1;
    }
    if (estampadas != static_cast<long>(archivo.TropasAEstampar().size())) {
      throw ParadaGuardado{std::string(kMensajeEstampado) + "\r\n" + pedido.condicionSeleccion};
    }
    RegistrarMarca(r.nroEnvio, marca, NombreDe(r.archivo));
    Paso(PasoGuardado::EstampasActualizadas);

    // Nothing is committed for a file that is no longer there.
    lote->Comprobar();
    // From the commit on, the pending file belongs to what the database
    // holds: whatever fails, it stays for a settle to decide.
    lote->Conservar();
    r.estampadas = archivo.TropasAEstampar();
    r.lineas = archivo.CantidadLineas();
    try {
      Confirmar();
    } catch (const basic::RuntimeError& error) {
      lote->Soltar();
      TrasConfirmacionFallida(error, pedido.carpeta, pendiente, r);
      return r;
    }
    Paso(PasoGuardado::Confirmado);
    // The file is still held (by the batch) while it takes its name, as
    // long as its pending name is still its own.
    auto tomado = Publicar(
        [&](const std::string& ruta) {
          return lote->Sostiene(pendiente) ? basic::NombrarTemporal(pendiente, ruta)
                                           : basic::kNoRetenido;
        },
        r.archivo, r.nroEnvio, true);
    if (!tomado && !lote->Sostiene(pendiente)) {
      // Someone else gave it a name meanwhile: the save is told where it
      // stands.
      tomado = DondeQuedo(*lote, pedido.carpeta);
      if (!tomado) {
        Avisar(basic::kErrAccesoArchivo,
               "El envío " + std::to_string(r.nroEnvio) + " quedó grabado, pero su archivo ya no " +
                   "está en " + pedido.carpeta +
                   " con su nombre pendiente: otro programa lo movió o lo borró. Verifique la "
                   "carpeta antes de enviarlo.");
      } else if (*tomado != r.archivo) {
        Avisar(kErrArchivoExiste, "El archivo del envío " + std::to_string(r.nroEnvio) +
                                      " se puso en " + pedido.carpeta + " como " +
                                      NombreDe(*tomado) + ".");
      }
    }
    if (!tomado) return r;
    r.archivo = *tomado;
    Paso(PasoGuardado::Renombrado);
    if (const int numero = basic::VaciarCarpeta(pedido.carpeta); numero != 0) {
      Avisar(basic::kErrAccesoArchivo,
             "El envío " + std::to_string(r.nroEnvio) + " se grabó en el archivo " +
                 NombreDe(r.archivo) + ", pero la carpeta no pudo asegurarse en el disco (" +
                 basic::TextoErrorSistema(numero) +
                 "). Verifique que el archivo esté en la carpeta antes de enviarlo.");
    }
  } catch (ParadaGuardado& parada) {
    // A stop whose rollback nothing could make says so: its work is not
    // undone, and the server keeps it, with its locks.
    Deshacer();
    parada.mensaje = data::ConTransaccionRetenida(db_.gCnn(), parada.mensaje);
    throw;
  } catch (...) {
    Deshacer();
    throw;
  }
  return r;
}

void GuardadoFaena::TrasConfirmacionFallida(const basic::RuntimeError& error,
                                            const std::string& carpeta,
                                            const std::string& pendiente, ResultadoGuardado& r) {
  // The commit may have taken place all the same (on SQL Server, a link
  // lost during COMMIT): the database says which, and the pending file, let
  // go, is settled now by that, as the next settle would do it.
  Deshacer();
  const std::string nombre = NombreDe(pendiente);
  const ArchivoPendiente p = *LeerNombrePendiente(nombre);
  // When the database cannot say it now, the error tells what becomes of
  // the file.
  const std::string queda =
      "la próxima grabación en esta carpeta o el próximo inicio del programa lo pondrá en su "
      "lugar";
  const basic::RuntimeError sinSaber(
      error.Number(),
      basic::Trim(error.Description()) + " No se sabe si el envío " + std::to_string(r.nroEnvio) +
          " quedó grabado: su archivo queda pendiente, y " + queda +
          " o lo borrará, según lo que la base de datos haya confirmado.",
      error.Source());
  EstadoEnvio estado = EstadoEnvio::NoConfirmado;
  try {
    estado = EstadoDeMarca(p);
  } catch (const basic::RuntimeError&) {
    throw sinSaber;
  }
  const auto suyo = [&](std::string_view n) { return n == nombre; };
  bool resuelto = true;
  try {
    Recuperar(carpeta, suyo);
  } catch (const basic::RuntimeError&) {
    resuelto = false;
  }
  // Not committed: the error stands, and nothing was saved; the file is
  // gone, or goes by the hand of the settle that holds it at this moment.
  if (estado == EstadoEnvio::NoConfirmado) throw error;

  // The stamps stand: the save is a save, whatever becomes of its file.
  const std::string grabado = "La base de datos informó un error al confirmar el envío " +
                              std::to_string(r.nroEnvio) + " (" + basic::Trim(error.Description()) +
                              "), pero el envío quedó grabado";
  for (const Resuelto& hecho : resueltos_) {
    if (hecho.pendiente != nombre) continue;
    if (!hecho.archivo.empty()) r.archivo = hecho.archivo;
    // A file that could not take its name is told by its own aviso.
    Avisar(error.Number(),
           grabado + (hecho.archivo.empty() ? "." : " en el archivo " + NombreDe(r.archivo) + "."));
    return;
  }
  Avisar(error.Number(),
         grabado + (resuelto ? ". Otro puesto que revisaba la carpeta en ese momento pone su "
                               "archivo en su lugar: verifique que esté en " +
                                   carpeta + " antes de enviarlo."
                             : ". Su archivo queda pendiente: " + queda + "."));
}

std::string SentenciaCodigoDestinoTropa(data::DB_Dll& db, basic::Currency IdTropa,
                                        const std::string& codDestino) {
  return "UPDATE V_MV_TROPA SET CODIGODESTINO='" + basic::Trim(codDestino) +
         "' WHERE ID=" + db.SQLValue(basic::Variant(IdTropa), "@");
}

}  // namespace bovrix
