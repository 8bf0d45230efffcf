#include "platform/basic/file_writer.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/system_error_text.h"
#include "support/file_size_limit.h"

namespace basic {
namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Poner(const fs::path& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary) << bytes;
}

std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta)) nombres.push_back(e.path().filename());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// The error number of what EscribirArchivo throws, 0 when it does not.
long Falla(const std::function<void()>& accion) {
  try {
    accion();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Source(), "Prueba");
    return e.Number();
  }
  return 0;
}

class FileWriterTest : public ::testing::Test {
 protected:
  testing::ScratchFolder carpeta_;
  fs::path Ruta(const std::string& nombre) const { return carpeta_.path() / nombre; }
};

TEST_F(FileWriterTest, WritesTheBytesAsGivenAndReplacesOnlyWhenAsked) {
  const std::string bytes("a\r\n\xf1\0z", 6);  // no encoding, no line-end change, a NUL kept
  const std::string ruta = Ruta("uno.csv");
  EscribirArchivo(ruta, bytes, ArchivoExistente::Rehusar, "Prueba");
  EXPECT_EQ(Leer(ruta), bytes);
  EXPECT_EQ(fs::status(ruta).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  EXPECT_EQ(Falla([&] { EscribirArchivo(ruta, "otro", ArchivoExistente::Rehusar, "Prueba"); }),
            kErrArchivoExiste);
  EXPECT_EQ(Leer(ruta), bytes);

  EscribirArchivo(ruta, "nuevo", ArchivoExistente::Reemplazar, "Prueba");
  EXPECT_EQ(Leer(ruta), "nuevo");
  EscribirArchivo(ruta, "", ArchivoExistente::Reemplazar, "Prueba");
  EXPECT_EQ(Leer(ruta), "");
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"uno.csv"});
}

// A disk that fills up part-way: the old file stays byte for byte in either
// mode, and neither a cut file nor a temporary one is left.
TEST_F(FileWriterTest, AFullDiskLeavesTheOldFileAsItWas) {
  const std::string ruta = Ruta("RM_1.csv");
  const std::string viejo = "viejo\r\n";
  Poner(ruta, viejo);
  const std::string grande(64 * 1024, 'x');
  for (auto modo : {ArchivoExistente::Reemplazar, ArchivoExistente::Rehusar}) {
    long numero = 0;
    {
      testsupport::LimiteTamanoArchivo lleno(4096);
      numero = Falla([&] { EscribirArchivo(ruta, grande, modo, "Prueba"); });
      EXPECT_EQ(Falla([&] { EscribirArchivo(Ruta("otro.csv"), grande, modo, "Prueba"); }),
                kErrAccesoArchivo);
    }
    EXPECT_EQ(numero, modo == ArchivoExistente::Rehusar ? kErrArchivoExiste : kErrAccesoArchivo);
    EXPECT_EQ(Leer(ruta), viejo);
    EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"RM_1.csv"});
  }
}

// `accion` fails with error 75 naming `ruta`.
void EsperarErrorQueNombra(const std::function<void()>& accion, const std::string& ruta) {
  try {
    accion();
    ADD_FAILURE() << "written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), kErrAccesoArchivo);
    EXPECT_EQ(e.Description().rfind("Error de acceso a la ruta o el archivo: " + ruta + " (", 0),
              0u)
        << e.Description();
  }
}

TEST_F(FileWriterTest, AFolderThatCannotTakeTheFileNamesItInTheError) {
  const std::string ruta = Ruta("falta/uno.csv");
  EsperarErrorQueNombra([&] { EscribirArchivo(ruta, "x", ArchivoExistente::Reemplazar, "Prueba"); },
                        ruta);
}

TEST_F(FileWriterTest, LeftTemporaryFilesAreRemovedUnlessAWriterHoldsThem) {
  Poner(Ruta(".utbovrix-Ab12cD.tmp"), "muerto");
  Poner(Ruta(".utbovrix-Zz99zz.tmp"), "en uso");
  Poner(Ruta("viejo.bak"), "de otro");
  Poner(Ruta(".utbovrix-largo.tmp"), "otro nombre");  // not six characters: not ours
  Poner(Ruta("datos.csv"), "datos");
  const int fd = open(Ruta(".utbovrix-Zz99zz.tmp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);

  const auto anterior = [](std::string_view nombre) { return nombre == "viejo.bak"; };
  EXPECT_EQ(BorrarTemporales(carpeta_.path().string(), anterior), 2);
  close(fd);
  EXPECT_EQ(Nombres(carpeta_.path()),
            (std::vector<std::string>{".utbovrix-Zz99zz.tmp", ".utbovrix-largo.tmp", "datos.csv"}));
  EXPECT_EQ(BorrarTemporales(Ruta("no-existe").string()), 0);
}

// The process's umask for the life of one test.
class Mascara {
 public:
  explicit Mascara(mode_t mascara) : anterior_(umask(mascara)) {}
  ~Mascara() { umask(anterior_); }
  Mascara(const Mascara&) = delete;
  Mascara& operator=(const Mascara&) = delete;

 private:
  mode_t anterior_;
};

mode_t Modo(const fs::path& ruta) {
  struct stat st {};
  EXPECT_EQ(stat(ruta.c_str(), &st), 0) << ruta;
  return st.st_mode & 07777;
}

// A new file, and one that replaces another of other rights, get what any
// new file gets under the umask; the umask itself is left as it was.
TEST_F(FileWriterTest, TheNewFileHasTheRightsTheUmaskGives) {
  for (const mode_t mascara : {mode_t{022}, mode_t{077}, mode_t{027}, mode_t{002}, mode_t{0}}) {
    SCOPED_TRACE(mascara);
    Mascara fijada(mascara);
    const fs::path nuevo = Ruta("nuevo.csv");
    const fs::path viejo = Ruta("viejo.csv");
    fs::remove(nuevo);
    Poner(viejo, "viejo");
    chmod(viejo.c_str(), 0600);
    EscribirArchivo(nuevo, "x", ArchivoExistente::Rehusar, "Prueba");
    EscribirArchivo(viejo, "y", ArchivoExistente::Reemplazar, "Prueba");
    EXPECT_EQ(Modo(nuevo), 0666 & ~mascara);
    EXPECT_EQ(Modo(viejo), 0666 & ~mascara);
    EXPECT_EQ(umask(mascara), mascara);
  }
}

// Two workstations saving at once: each thread's files are whole and have
// the umask's rights, the umask is never changed on the way, and no
// temporary file is left.
TEST_F(FileWriterTest, WritersInSeveralThreadsAtOnceEachGetWholeFilesWithTheRightRights) {
  Mascara fijada(027);
  constexpr int kHilos = 8;
  constexpr int kArchivos = 60;
  const auto contenido = [](int hilo, int k) {
    return std::string(static_cast<std::size_t>(1 + (hilo * 7919 + k * 104729) % 70000),
                       static_cast<char>('a' + hilo));
  };
  // Meanwhile another part of the program creates files of its own: they too
  // must get the umask's rights all along.
  std::atomic<bool> fin{false};
  std::atomic<int> ajenos_mal{0};
  std::thread ajeno([&] {
    const std::string ruta = Ruta("ajeno").string();
    while (!fin) {
      const int fd = open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      struct stat st {};
      if (fd < 0 || fstat(fd, &st) != 0 || (st.st_mode & 07777) != 0640) ++ajenos_mal;
      if (fd >= 0) close(fd);
      unlink(ruta.c_str());
    }
  });
  std::vector<std::thread> hilos;
  for (int hilo = 0; hilo < kHilos; ++hilo) {
    hilos.emplace_back([&, hilo] {
      for (int k = 0; k < kArchivos; ++k) {
        const std::string ruta = Ruta(std::to_string(hilo) + "_" + std::to_string(k % 3) + ".csv");
        if (k % 2 == 0) {
          EscribirArchivo(ruta, contenido(hilo, k), ArchivoExistente::Reemplazar, "Prueba");
        } else {
          const std::string otro = contenido(hilo + 1, k);
          const ArchivoNuevo par[] = {{ruta, otro}, {ruta + ".b", otro}};
          EscribirArchivos(par, ArchivoExistente::Reemplazar, "Prueba");
        }
      }
    });
  }
  for (auto& h : hilos) h.join();
  fin = true;
  ajeno.join();
  EXPECT_EQ(ajenos_mal, 0);
  EXPECT_EQ(umask(027), 027);
  std::size_t vistos = 0;
  for (const auto& e : fs::directory_iterator(carpeta_.path())) {
    ++vistos;
    EXPECT_EQ(Modo(e.path()), 0640) << e.path();
  }
  EXPECT_EQ(vistos, std::size_t{kHilos * 3 + kHilos * 3});
  for (int hilo = 0; hilo < kHilos; ++hilo) {
    for (int k = kArchivos - 3; k < kArchivos; ++k) {
      const std::string ruta = Ruta(std::to_string(hilo) + "_" + std::to_string(k % 3) + ".csv");
      const std::string esperado = k % 2 == 0 ? contenido(hilo, k) : contenido(hilo + 1, k);
      EXPECT_EQ(Leer(ruta), esperado) << ruta;
    }
  }
}

// A disk that writes down every flush (which file, and what the flushed file
// and its target hold at that moment) and can make flushes fail or change
// the folder in between.
class DiscoDePrueba : public Disk {
 public:
  struct Vaciado {
    std::string ruta;  // the flushed file or folder
    bool carpeta;
    std::string contenido;  // of the flushed file
    std::string destino;    // of the target, "<no>" when missing
  };

  explicit DiscoDePrueba(fs::path destino) : destino_(std::move(destino)) { SetDisk(this); }
  ~DiscoDePrueba() override { SetDisk(nullptr); }

  int falla_archivo = 0;
  int falla_carpeta = 0;
  std::function<void()> al_vaciar_archivo;
  std::vector<Vaciado> vaciados;

  int Sync(int fd, const std::string& path, bool folder) override {
    const std::lock_guard lock(mutex_);
    vaciados.push_back(
        {path, folder, folder ? "" : Leer(path), fs::exists(destino_) ? Leer(destino_) : "<no>"});
    if (!folder && al_vaciar_archivo) al_vaciar_archivo();
    if (folder ? falla_carpeta : falla_archivo) return folder ? falla_carpeta : falla_archivo;
    return Disk::Sync(fd, path, folder);
  }

 private:
  fs::path destino_;
  std::mutex mutex_;
};

// The file is flushed whole before it takes the target's name, the folder
// after: a flush of either that fails is error 75. A failing flush of the
// file leaves the old file whole; the folder's comes after the rename, so
// the file is then the new one, whole, but may not survive a power cut.
TEST_F(FileWriterTest, AFlushThatFailsIsError75AndTheFileIsNeverCut) {
  const fs::path ruta = Ruta("RM_7.csv");
  struct Caso {
    const char* nombre;
    bool archivo;  // the file's flush fails, else the folder's
    std::string queda;
  };
  for (const Caso& c : {Caso{"archivo", true, "viejo"}, Caso{"carpeta", false, "nuevo"}}) {
    SCOPED_TRACE(c.nombre);
    Poner(ruta, "viejo");
    DiscoDePrueba disco(ruta);
    (c.archivo ? disco.falla_archivo : disco.falla_carpeta) = EIO;
    EXPECT_EQ(
        Falla([&] { EscribirArchivo(ruta, "nuevo", ArchivoExistente::Reemplazar, "Prueba"); }),
        kErrAccesoArchivo);
    EXPECT_EQ(Leer(ruta), c.queda);
    EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"RM_7.csv"});
    ASSERT_EQ(disco.vaciados.size(), c.archivo ? 1u : 2u);
    EXPECT_FALSE(disco.vaciados[0].carpeta);
    EXPECT_EQ(disco.vaciados[0].contenido, "nuevo");
    EXPECT_EQ(disco.vaciados[0].destino, "viejo");
    if (!c.archivo) {
      EXPECT_TRUE(disco.vaciados[1].carpeta);
      EXPECT_EQ(disco.vaciados[1].ruta, carpeta_.path().string());
      EXPECT_EQ(disco.vaciados[1].destino, "nuevo");
    }
  }
}

// With Rehusar, a file of the target's name that appears while the new one
// is being written (another program) is never replaced: error 58.
TEST_F(FileWriterTest, InRefuseModeATargetThatAppearsBeforeTheRenameIsKept) {
  const fs::path ruta = Ruta("BOVRIX_1.csv");
  DiscoDePrueba disco(ruta);
  disco.al_vaciar_archivo = [&] { Poner(ruta, "de otro"); };
  EXPECT_EQ(Falla([&] { EscribirArchivo(ruta, "nuevo", ArchivoExistente::Rehusar, "Prueba"); }),
            kErrArchivoExiste);
  EXPECT_EQ(Leer(ruta), "de otro");
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"BOVRIX_1.csv"});
}

// A file whose name waits on something else: Asegurar flushes it and its
// folder under the temporary name, the target untouched; a folder that
// cannot be flushed is error 75 then, and nothing is left. Comprobar sees a
// temporary file that someone else removed. After Conservar the temporary
// file stays when the batch goes unconfirmed.
TEST_F(FileWriterTest, AFileCanBeMadeSafeUnderItsTemporaryNameBeforeItTakesItsOwn) {
  const fs::path ruta = Ruta("BOVRIX_2.csv");
  const fs::path temporal = Ruta(".BOVRIX_2.csv.pendiente");
  {
    DiscoDePrueba disco(ruta);
    LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba", {.vaciar_archivo = false});
    lote.Agregar(ruta, "lineas", temporal);
    lote.Asegurar();
    ASSERT_EQ(disco.vaciados.size(), 2u);
    EXPECT_EQ(disco.vaciados[0].ruta, temporal.string());
    EXPECT_EQ(disco.vaciados[0].contenido, "lineas");
    EXPECT_TRUE(disco.vaciados[1].carpeta);
    EXPECT_EQ(disco.vaciados[1].destino, "<no>");
    lote.Comprobar();
    lote.Confirmar();
  }
  EXPECT_EQ(Leer(ruta), "lineas");
  fs::remove(ruta);
  {
    DiscoDePrueba disco(ruta);
    disco.falla_carpeta = EIO;
    LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
    lote.Agregar(ruta, "lineas", temporal);
    EXPECT_EQ(Falla([&] { lote.Asegurar(); }), kErrAccesoArchivo);
  }
  EXPECT_THAT(Nombres(carpeta_.path()), ::testing::IsEmpty());
  {
    LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
    lote.Agregar(ruta, "lineas", temporal);
    lote.Asegurar();
    fs::remove(temporal);
    EXPECT_EQ(Falla([&] { lote.Comprobar(); }), kErrAccesoArchivo);
  }
  {
    LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
    lote.Agregar(ruta, "lineas", temporal);
    lote.Asegurar();
    lote.Conservar();
  }
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{".BOVRIX_2.csv.pendiente"});
  EXPECT_EQ(Leer(temporal), "lineas");
}

// Temporary files of a caller's names are settled one by one, each while
// it is held: renamed to the name the caller gives (never over an existing
// file, which keeps the temporary file) or removed; one that a writer holds
// is left alone.
TEST_F(FileWriterTest, LeftTemporaryFilesOfACallersNamesAreSettledUnlessAWriterHoldsThem) {
  for (const char* nombre : {".a.pend", ".b.pend", ".c.pend", ".d.pend"})
    Poner(Ruta(nombre), nombre);
  Poner(Ruta("c"), "ya estaba");
  Poner(Ruta("otro.pend"), "no es de los nuestros");
  const int fd = open(Ruta(".d.pend").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  std::vector<std::string> vistos;
  const int hechos = ResolverTemporales(
      carpeta_.path().string(), [](std::string_view n) { return n.substr(0, 1) == "."; },
      [&](ArchivoRetenido& retenido) {
        const std::string ruta = retenido.Ruta();
        const std::string n = fs::path(ruta).filename();
        vistos.push_back(n);
        // Held by the settle: no one else may take it meanwhile.
        const int otro = open(ruta.c_str(), O_RDONLY);
        EXPECT_NE(flock(otro, LOCK_EX | LOCK_NB), 0) << n;
        close(otro);
        if (n == ".b.pend") return retenido.Borrar() == 0;
        return retenido.Nombrar(Ruta(n.substr(1, 1)).string()) == 0;
      });
  close(fd);
  EXPECT_EQ(hechos, 2);
  std::sort(vistos.begin(), vistos.end());
  EXPECT_EQ(vistos, (std::vector<std::string>{".a.pend", ".b.pend", ".c.pend"}));
  EXPECT_EQ(Nombres(carpeta_.path()),
            (std::vector<std::string>{".c.pend", ".d.pend", "a", "c", "otro.pend"}));
  EXPECT_EQ(Leer(Ruta("a")), ".a.pend");
  EXPECT_EQ(Leer(Ruta("c")), "ya estaba");
}

// A writer's first write of a run into a folder removes what killed writes
// left there; a temporary file another writer holds stays.
TEST_F(FileWriterTest, TheFirstWriteIntoAFolderRemovesTheTemporariesKilledWritesLeft) {
  const fs::path carpeta = Ruta("primera");
  fs::create_directory(carpeta);
  Poner(carpeta / ".utbovrix-Ab12cD.tmp", "completo, de una escritura cortada");
  Poner(carpeta / ".utbovrix-Zz99zz.tmp", "en uso");
  const int fd = open((carpeta / ".utbovrix-Zz99zz.tmp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EscribirArchivo((carpeta / "ARCIBA_ENE024.TXT").string(), "x", ArchivoExistente::Reemplazar,
                  "Prueba");
  close(fd);
  EXPECT_EQ(Nombres(carpeta),
            (std::vector<std::string>{".utbovrix-Zz99zz.tmp", "ARCIBA_ENE024.TXT"}));
}

// A file written through a folder's descriptor goes into that folder, also
// when its path names another by then (renamed away, another put in its
// place): with exactly the rights asked for, whatever the umask, replacing
// the file of its name; the temporaries killed writes left there go, the one
// a writer holds stays. A write that fails leaves the old file and no
// temporary.
TEST_F(FileWriterTest, AFileWrittenThroughAFoldersDescriptorGoesIntoThatFolder) {
  const fs::path propia = Ruta("propia");
  const fs::path movida = Ruta("movida");
  fs::create_directory(propia);
  Poner(propia / "lista.log", "vieja");
  Poner(propia / ".utbovrix-Ab12cD.tmp", "completo, de una escritura cortada");
  Poner(propia / ".utbovrix-Zz99zz.tmp", "en uso");
  const int tenido = open((propia / ".utbovrix-Zz99zz.tmp").c_str(), O_RDONLY);
  ASSERT_GE(tenido, 0);
  ASSERT_EQ(flock(tenido, LOCK_EX), 0);
  const int carpeta = open(propia.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(carpeta, 0);
  fs::rename(propia, movida);
  fs::create_directory(propia);
  const std::string ruta = (propia / "lista.log").string();
  {
    Mascara ninguna(0);
    EscribirArchivoEnCarpeta(carpeta, "lista.log", ruta, "nueva", 0600, "Prueba");
  }
  close(tenido);
  EXPECT_TRUE(fs::is_empty(propia));
  EXPECT_EQ(Nombres(movida), (std::vector<std::string>{".utbovrix-Zz99zz.tmp", "lista.log"}));
  EXPECT_EQ(Leer(movida / "lista.log"), "nueva");
  EXPECT_EQ(Modo(movida / "lista.log"), 0600u);

  {
    testsupport::LimiteTamanoArchivo lleno(4096);
    EsperarErrorQueNombra(
        [&] {
          EscribirArchivoEnCarpeta(carpeta, "lista.log", ruta, std::string(64 * 1024, 'x'), 0600,
                                   "Prueba");
        },
        ruta);
  }
  close(carpeta);
  EXPECT_EQ(Leer(movida / "lista.log"), "nueva");
  EXPECT_EQ(Nombres(movida), (std::vector<std::string>{"lista.log"}));
}

// A share that cannot rename without replacing: the seam refuses the
// no-replace rename as such a file system does, and with `matar` ends the
// process between the two steps taken instead, as a kill would; `entre`,
// when given, runs there once (another writer at that instant).
class DiscoSinRenombreExclusivo : public Disk {
 public:
  DiscoSinRenombreExclusivo() { SetDisk(this); }
  ~DiscoSinRenombreExclusivo() override { SetDisk(nullptr); }
  bool matar = false;
  std::function<void()> entre;
  int RenameNoReplace(const std::string&, const std::string&) override { return EINVAL; }
  void BetweenRenameSteps(const std::string&, const std::string&) override {
    if (matar) _exit(0);
    if (auto hacer = std::exchange(entre, nullptr)) hacer();
  }
};

// Runs `accion` in a child process that must end inside it; true when it did.
bool MuereEn(const std::function<void()>& accion) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    try {
      accion();
    } catch (...) {
    }
    _exit(1);
  }
  int estado = 0;
  return waitpid(hijo, &estado, 0) == hijo && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

nlink_t Enlaces(const fs::path& ruta) {
  struct stat st {};
  return stat(ruta.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// On a share, a file of the caller's names takes its name over a claim of
// it: never over a file of that name, never under two names, also when a
// kill falls between the claim and the rename; the claim so left is taken
// over by the next try, unless a writer holds it.
TEST_F(FileWriterTest, OnAShareACallersFileTakesItsNameOverAClaimAndNeverHasTwoNames) {
  DiscoSinRenombreExclusivo disco;
  const fs::path pendiente = Ruta(".X.csv.pend");
  const fs::path destino = Ruta("X.csv");
  Poner(pendiente, "lineas");
  EXPECT_EQ(NombrarTemporal(pendiente, destino), 0);
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"X.csv"});
  EXPECT_EQ(Leer(destino), "lineas");

  Poner(pendiente, "otras lineas");
  EXPECT_EQ(NombrarTemporal(pendiente, destino), EEXIST);
  EXPECT_EQ(Leer(destino), "lineas");
  EXPECT_EQ(Leer(pendiente), "otras lineas");

  fs::remove(destino);
  disco.matar = true;
  ASSERT_TRUE(MuereEn([&] { NombrarTemporal(pendiente, destino); }));
  disco.matar = false;
  EXPECT_EQ(Leer(destino), "");
  EXPECT_EQ(Leer(pendiente), "otras lineas");
  EXPECT_EQ(Enlaces(pendiente), 1u);

  const int fd = open(destino.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(NombrarTemporal(pendiente, destino), EEXIST);
  close(fd);
  EXPECT_EQ(NombrarTemporal(pendiente, destino), 0);
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"X.csv"});
  EXPECT_EQ(Leer(destino), "otras lineas");
  EXPECT_EQ(Enlaces(destino), 1u);
}

// On a share, the claim of a name is held from the moment it is made: a
// second writer of the same name at that instant finds it taken, and both
// files stay whole (the first under the name, the second pending). A claim
// the file could not take (the file went meanwhile) is given back: no empty
// file is left under the name.
TEST_F(FileWriterTest, OnAShareAClaimIsHeldUntilTheFileTakesItAndGivenBackWhenItCannot) {
  DiscoSinRenombreExclusivo disco;
  const fs::path destino = Ruta("X.csv");
  const fs::path primero = Ruta(".X.csv.1.pend");
  const fs::path segundo = Ruta(".X.csv.2.pend");
  Poner(primero, "del primero");
  Poner(segundo, "del segundo");
  int delSegundo = -1;
  disco.entre = [&] { delSegundo = NombrarTemporal(segundo, destino); };
  EXPECT_EQ(NombrarTemporal(primero, destino), 0);
  EXPECT_EQ(delSegundo, EEXIST);
  EXPECT_EQ(Leer(destino), "del primero");
  EXPECT_EQ(Leer(segundo), "del segundo");

  fs::remove(destino);
  disco.entre = [&] { fs::remove(segundo); };
  EXPECT_EQ(NombrarTemporal(segundo, destino), ENOENT);
  EXPECT_THAT(Nombres(carpeta_.path()), ::testing::IsEmpty());
}

// A file system that keeps no locks (a share without a lock manager): every
// write fails with the lock's own error, and leaves nothing in the folder;
// nor does a claim of a name or the check of the folder.
TEST_F(FileWriterTest, AFolderWithoutLocksRefusesEveryWriteWithTheLocksErrorAndLeavesNothing) {
  class SinBloqueos : public DiscoSinRenombreExclusivo {
   public:
    int numero = ENOLCK;
    int Lock(int, const std::string&) override { return numero; }
  };
  Poner(Ruta("RM_1.csv"), "viejo");
  for (const int numero : {ENOLCK, EOPNOTSUPP}) {
    SCOPED_TRACE(numero);
    SinBloqueos disco;
    disco.numero = numero;
    for (const auto modo : {ArchivoExistente::Reemplazar, ArchivoExistente::Rehusar}) {
      for (const char* nombre : {"RM_1.csv", "RM_2.csv"}) {
        try {
          EscribirArchivo(Ruta(nombre), "nuevo", modo, "Prueba");
          ADD_FAILURE() << "written";
        } catch (const RuntimeError& e) {
          if (modo == ArchivoExistente::Rehusar && nombre == std::string("RM_1.csv")) continue;
          EXPECT_EQ(e.Number(), kErrAccesoArchivo);
          EXPECT_EQ(e.Description(),
                    "Error de acceso a la ruta o el archivo: " + Ruta(nombre).string() +
                        " (la carpeta no admite bloqueos de archivos: " +
                        TextoErrorSistema(numero) + ")");
        }
      }
    }
    {
      LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
      EXPECT_EQ(Falla([&] { lote.Agregar(Ruta("X.csv"), "x", Ruta(".X.csv.pend")); }),
                kErrAccesoArchivo);
    }
    {
      const int dfd = open(carpeta_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(dfd, 0);
      EXPECT_EQ(Falla([&] {
                  EscribirArchivoEnCarpeta(dfd, "lista.log", Ruta("lista.log").string(), "x", 0600,
                                           "Prueba");
                }),
                kErrAccesoArchivo);
      close(dfd);
    }
    Poner(Ruta(".X.csv.pend"), "pendiente");
    EXPECT_EQ(NombrarTemporal(Ruta(".X.csv.pend"), Ruta("X.csv")), numero);
    EXPECT_EQ(ProbarBloqueos(carpeta_.path().string()), numero);
    EXPECT_EQ(Nombres(carpeta_.path()), (std::vector<std::string>{".X.csv.pend", "RM_1.csv"}));
    EXPECT_EQ(Leer(Ruta("RM_1.csv")), "viejo");
    fs::remove(Ruta(".X.csv.pend"));
  }
  EXPECT_EQ(ProbarBloqueos(carpeta_.path().string()), 0);
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"RM_1.csv"});
}

// A file of the caller's name that someone else (a settle on another
// workstation) took in the instant between its making and its lock is
// theirs: the writer neither removes nor makes it again, and tells the
// caller the name is taken, so that it chooses another.
TEST_F(FileWriterTest, ACallersFileTakenBeforeItsLockIsLeftToWhoeverTookIt) {
  class TomadoAntes : public Disk {
   public:
    TomadoAntes() { SetDisk(this); }
    ~TomadoAntes() override {
      SetDisk(nullptr);
      if (ajeno >= 0) close(ajeno);
    }
    int ajeno = -1;
    int Lock(int fd, const std::string& path) override {
      if (ajeno < 0) {
        ajeno = open(path.c_str(), O_RDONLY);
        EXPECT_EQ(flock(ajeno, LOCK_EX | LOCK_NB), 0);
      }
      return Disk::Lock(fd, path);
    }
  } disco;
  const fs::path temporal = Ruta(".X.csv.pend");
  {
    LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
    try {
      lote.Agregar(Ruta("X.csv"), "lineas", temporal);
      ADD_FAILURE() << "added";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), kErrArchivoExiste);
      EXPECT_EQ(e.Description(), "El archivo " + temporal.string() + " ya existe");
    }
  }
  ASSERT_GE(disco.ajeno, 0);
  // The very file the other holds, still under its name, as it was made.
  struct stat suyo {};
  struct stat nombrado {};
  ASSERT_EQ(fstat(disco.ajeno, &suyo), 0);
  ASSERT_EQ(stat(temporal.c_str(), &nombrado), 0);
  EXPECT_EQ(suyo.st_ino, nombrado.st_ino);
  EXPECT_EQ(suyo.st_size, 0);
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{".X.csv.pend"});
}

// What a settle does to a file it holds is done only while the file's path
// still names it: someone may have put another file under that name while
// the settle waited (for a database), and that file is left alone. Done on
// the file held, a rewrite puts the new content in its place in one step and
// keeps it held.
TEST_F(FileWriterTest, ASettleActsOnlyOnTheFileItHoldsWhereverItsPathWent) {
  const auto settle = [&](const std::function<void(ArchivoRetenido&)>& hacer) {
    ResolverTemporales(
        carpeta_.path().string(), [](std::string_view n) { return n == ".X.csv.pend"; },
        [&](ArchivoRetenido& retenido) {
          hacer(retenido);
          return false;
        });
  };
  const fs::path pendiente = Ruta(".X.csv.pend");
  Poner(pendiente, "lineas");
  settle([&](ArchivoRetenido& retenido) {
    // Meanwhile the name went to another file.
    fs::remove(pendiente);
    Poner(pendiente, "otro");
    EXPECT_FALSE(retenido.EnSuLugar());
    EXPECT_EQ(retenido.Borrar(), kNoRetenido);
    EXPECT_EQ(retenido.Nombrar(Ruta("X.csv").string()), kNoRetenido);
    EXPECT_EQ(retenido.Reescribir("nuevo"), kNoRetenido);
    std::string leido;
    EXPECT_EQ(retenido.Leer(leido, 100), 0);
    EXPECT_EQ(leido, "lineas");
  });
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{".X.csv.pend"});
  EXPECT_EQ(Leer(pendiente), "otro");

  settle([&](ArchivoRetenido& retenido) {
    std::string leido;
    EXPECT_EQ(retenido.Leer(leido, 2), EFBIG);
    EXPECT_EQ(retenido.Reescribir("en su lugar"), 0);
    EXPECT_TRUE(retenido.EnSuLugar());
    const int otro = open(pendiente.c_str(), O_RDONLY);
    EXPECT_NE(flock(otro, LOCK_EX | LOCK_NB), 0);
    close(otro);
    EXPECT_EQ(retenido.Nombrar(Ruta("X.csv").string()), 0);
  });
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"X.csv"});
  EXPECT_EQ(Leer(Ruta("X.csv")), "en su lugar");
}

// Our own temporary files keep the link-then-unlink way on a share: a kill
// between the two leaves the new file whole under its name (never an empty
// one that would refuse the next write) and our temporary file as a second
// name, which the next clean-up removes.
TEST_F(FileWriterTest, OnAShareAKilledRefusingWriteLeavesTheFileWholeAndNothingToPutBack) {
  DiscoSinRenombreExclusivo disco;
  disco.matar = true;
  ASSERT_TRUE(MuereEn(
      [&] { EscribirArchivo(Ruta("RM_1.csv"), "remito", ArchivoExistente::Rehusar, "Prueba"); }));
  disco.matar = false;
  EXPECT_EQ(Leer(Ruta("RM_1.csv")), "remito");
  EXPECT_EQ(Falla([&] {
              EscribirArchivo(Ruta("RM_1.csv"), "otro", ArchivoExistente::Rehusar, "Prueba");
            }),
            kErrArchivoExiste);
  fs::remove(Ruta("RM_1.csv"));
  EscribirArchivo(Ruta("RM_2.csv"), "otro", ArchivoExistente::Rehusar, "Prueba");
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"RM_2.csv"});
}

class FileWriterBatchTest : public FileWriterTest {
 protected:
  void SetUp() override {
    for (const char* carpeta : {"a", "b"}) fs::create_directory(Ruta(carpeta));
    Poner(Ruta("a/1.bmp"), "viejo 1");
    Poner(Ruta("b/3.bmp"), "viejo 3");
  }
  // Every name in both folders with its content.
  std::vector<std::string> Estado() const {
    std::vector<std::string> estado;
    for (const char* carpeta : {"a", "b"}) {
      for (const std::string& nombre : Nombres(Ruta(carpeta))) {
        const fs::path ruta = Ruta(carpeta) / nombre;
        estado.push_back(std::string(carpeta) + "/" + nombre + "=" +
                         (fs::is_directory(ruta) ? "<carpeta>" : Leer(ruta)));
      }
    }
    return estado;
  }
};

TEST_F(FileWriterBatchTest, WritesEveryFileInItsFolder) {
  const ArchivoNuevo archivos[] = {
      {Ruta("a/1.bmp"), "uno"}, {Ruta("b/2.bmp"), "dos"}, {Ruta("b/3.bmp"), ""}};
  EscribirArchivos(archivos, ArchivoExistente::Reemplazar, "Prueba");
  EXPECT_EQ(Estado(), (std::vector<std::string>{"a/1.bmp=uno", "b/2.bmp=dos", "b/3.bmp="}));
  EscribirArchivos({}, ArchivoExistente::Rehusar, "Prueba");
}

// Up to the renames, any failure leaves every target as it was: with Rehusar
// one existing target refuses the whole batch; a disk that fills up on the
// last file leaves the earlier ones unwritten too.
TEST_F(FileWriterBatchTest, AFailureBeforeTheRenamesLeavesEveryTargetAsItWas) {
  const std::vector<std::string> antes = Estado();
  const std::string grande(64 * 1024, 'x');
  const ArchivoNuevo uno_existe[] = {{Ruta("b/2.bmp"), "dos"}, {Ruta("a/1.bmp"), "uno"}};
  EXPECT_EQ(Falla([&] { EscribirArchivos(uno_existe, ArchivoExistente::Rehusar, "Prueba"); }),
            kErrArchivoExiste);
  EXPECT_EQ(Estado(), antes);

  const ArchivoNuevo ultimo_grande[] = {
      {Ruta("a/1.bmp"), "uno"}, {Ruta("b/2.bmp"), "dos"}, {Ruta("b/3.bmp"), grande}};
  {
    testsupport::LimiteTamanoArchivo lleno(4096);
    EXPECT_EQ(
        Falla([&] { EscribirArchivos(ultimo_grande, ArchivoExistente::Reemplazar, "Prueba"); }),
        kErrAccesoArchivo);
  }
  EXPECT_EQ(Estado(), antes);
}

// Files given one by one: one that cannot be written leaves the batch and
// the others stay in it; a batch dropped unconfirmed changes nothing.
TEST_F(FileWriterBatchTest, AFileThatCannotBeAddedLeavesTheOthersInTheBatch) {
  const std::vector<std::string> antes = Estado();
  for (const bool confirmar : {false, true}) {
    SCOPED_TRACE(confirmar);
    {
      LoteArchivos lote(ArchivoExistente::Rehusar, "Prueba");
      lote.Agregar(Ruta("a/2.bmp"), "dos");
      EXPECT_EQ(Falla([&] { lote.Agregar(Ruta("falta/5.bmp"), "cinco"); }), kErrAccesoArchivo);
      EXPECT_EQ(Falla([&] { lote.Agregar(Ruta("b/3.bmp"), "tres"); }), kErrArchivoExiste);
      lote.Agregar(Ruta("b/4.bmp"), "cuatro");
      if (confirmar) lote.Confirmar();
    }
    const std::vector<std::string> despues = {"a/1.bmp=viejo 1", "a/2.bmp=dos", "b/3.bmp=viejo 3",
                                              "b/4.bmp=cuatro"};
    EXPECT_EQ(Estado(), confirmar ? despues : antes);
  }
}

// A rename that fails in the middle: it and the files after it in its folder
// are as they were; the files before it, and those of other folders, are the
// new ones, whole; the error names it; no temporary file is left in any
// folder.
TEST_F(FileWriterBatchTest, ARenameThatFailsKeepsTheFilesBeforeItNewAndTheRestOld) {
  fs::create_directory(Ruta("b/2.bmp"));
  Poner(Ruta("b/2.bmp/dentro"), "ocupa la carpeta");
  const ArchivoNuevo archivos[] = {{Ruta("a/1.bmp"), "uno"},
                                   {Ruta("b/2.bmp"), "dos"},
                                   {Ruta("b/3.bmp"), "tres"},
                                   {Ruta("a/4.bmp"), "cuatro"}};
  try {
    EscribirArchivos(archivos, ArchivoExistente::Reemplazar, "Prueba");
    ADD_FAILURE() << "written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), kErrAccesoArchivo);
    EXPECT_NE(e.Description().find(Ruta("b/2.bmp").string()), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Estado(), (std::vector<std::string>{"a/1.bmp=uno", "a/4.bmp=cuatro",
                                                "b/2.bmp=<carpeta>", "b/3.bmp=viejo 3"}));
}

// Files added from several threads at once all land, whole, at Confirmar,
// and a file that cannot be written leaves only itself out; so too when the
// caller lowers the durability (which only spares the waits for the disk).
// A batch dropped unconfirmed leaves nothing behind.
TEST_F(FileWriterBatchTest, FilesAddedFromSeveralThreadsAtOnceAllLandWhole) {
  constexpr int kHilos = 6;
  constexpr int kArchivos = 15;
  const auto contenido = [](int hilo, int k) {
    return std::string(static_cast<std::size_t>(1 + (hilo * 7919 + k * 104729) % 9000),
                       static_cast<char>('a' + hilo));
  };
  const Durabilidad durabilidades[] = {{},
                                       {.vaciar_archivo = false, .vaciar_carpeta = false},
                                       {.vaciar_archivo = true, .vaciar_carpeta = false}};
  for (const Durabilidad& durabilidad : durabilidades) {
    for (const bool confirmar : {true, false}) {
      SCOPED_TRACE(std::to_string(durabilidad.vaciar_archivo) +
                   std::to_string(durabilidad.vaciar_carpeta) + std::to_string(confirmar));
      SetUp();
      const std::vector<std::string> antes = Estado();
      std::atomic<int> fallas{0};
      {
        LoteArchivos lote(ArchivoExistente::Reemplazar, "Prueba", durabilidad);
        std::vector<std::thread> hilos;
        for (int hilo = 0; hilo < kHilos; ++hilo) {
          hilos.emplace_back([&, hilo] {
            for (int k = 0; k < kArchivos; ++k) {
              // Every fifth file goes to a folder that is not there.
              const std::string carpeta = k % 5 == 4 ? "falta" : (k % 2 ? "a" : "b");
              const fs::path ruta =
                  Ruta(carpeta + "/" + std::to_string(hilo) + "_" + std::to_string(k) + ".ico");
              try {
                lote.Agregar(ruta, contenido(hilo, k));
              } catch (const RuntimeError&) {
                ++fallas;
              }
            }
          });
        }
        for (auto& h : hilos) h.join();
        if (confirmar) lote.Confirmar();
      }
      EXPECT_EQ(fallas, kHilos * kArchivos / 5);
      if (!confirmar) {
        EXPECT_EQ(Estado(), antes);
        continue;
      }
      std::vector<std::string> esperado = antes;
      for (int hilo = 0; hilo < kHilos; ++hilo) {
        for (int k = 0; k < kArchivos; ++k) {
          if (k % 5 == 4) continue;
          esperado.push_back(std::string(k % 2 ? "a" : "b") + "/" + std::to_string(hilo) + "_" +
                             std::to_string(k) + ".ico=" + contenido(hilo, k));
        }
      }
      std::sort(esperado.begin(), esperado.end());
      std::vector<std::string> estado = Estado();
      std::sort(estado.begin(), estado.end());
      EXPECT_EQ(estado, esperado);
      for (const char* carpeta : {"a", "b"}) fs::remove_all(Ruta(carpeta));
    }
  }
}

}  // namespace
}  // namespace basic
