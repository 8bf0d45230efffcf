// The generator speaks to the person who runs it in plain Spanish sentences,
// without the error numbers the program uses inside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A codigo of -1 means that the program could not be started or did not exit by itself, so it
// equals no real exit code.
struct Salida {
  int codigo = -1;
  std::string texto;  // what it wrote on both streams
};

Salida Generador(const std::string& argumentos) {
  // popen captures standard output only, so 2>&1 joins the error stream to it. The arguments pass
  // through the shell unquoted, which splits them at spaces.
  const std::string orden = std::string(UTB_DEMOGEN) + " " + argumentos + " 2>&1";
  Salida salida;
  FILE* tubo = ::popen(orden.c_str(), "r");
  if (tubo == nullptr) return salida;
  std::array<char, 4096> bloque{};
  size_t n = 0;
  // Reads until the stream ends, before pclose waits for the program. A program blocked on a full
  // pipe would otherwise never finish.
  while ((n = std::fread(bloque.data(), 1, bloque.size(), tubo)) > 0)
    salida.texto.append(bloque.data(), n);
  const int estado = ::pclose(tubo);
  // pclose returns a wait status, not the exit code, which has to be taken out of it.
  salida.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return salida;
}

TEST(DemoGeneratorMessages, RefusalsArePlainSentencesWithoutErrorNumbers) {
  const std::filesystem::path carpeta =
      std::filesystem::temp_directory_path() / "generador_mensajes";
  // The folder's name is fixed, so files left by an interrupted run would make the first
  // generation refuse.
  std::filesystem::remove_all(carpeta);
  const Salida hecha = Generador("--folder " + carpeta.string());
  ASSERT_EQ(hecha.codigo, 0) << hecha.texto;
  // It names every database it made, and only those.
  const std::string c = carpeta.string() + "/";
  const size_t creadas = hecha.texto.find("Creadas " + c + "demo.db, " + c + "KDEstadisticas.db, " +
                                          c + "PDV1.db, " + c + "PDV2.db y " + c + "GRUPO.db en ");
  EXPECT_NE(creadas, std::string::npos) << hecha.texto;
  // The other direction: a file found in the folder but missing from the message fails.
  for (const auto& archivo : std::filesystem::directory_iterator(carpeta)) {
    EXPECT_NE(hecha.texto.find(archivo.path().string()), std::string::npos)
        << archivo.path() << " was made and not named";
  }

  // The folder is now full, so the first case is refused with 1 for the existing demo.db. Bad
  // arguments give 2. Whole texts are compared, so an added error number would fail.
  const struct {
    std::string argumentos;
    int codigo;
    std::string texto;
  } kCasos[] = {
      {"--folder " + carpeta.string(), 1,
       "utb_demogen: Ya existe " + (carpeta / "demo.db").string() +
           " (use --force para reemplazarla).\n"},
      {"--folder " + carpeta.string() + " --seed doce", 2,
       "utb_demogen: La semilla debe ser un n\xC3\xBAmero entero: doce.\n"},
      {"--folder " + carpeta.string() + " --base-date 31/12/2026", 2,
       "utb_demogen: La fecha no es v\xC3\xA1lida (debe ser AAAA-MM-DD): 31/12/2026.\n"},
  };
  for (const auto& caso : kCasos) {
    const Salida salida = Generador(caso.argumentos);
    EXPECT_EQ(salida.codigo, caso.codigo) << caso.argumentos;
    EXPECT_EQ(salida.texto, caso.texto) << caso.argumentos;
  }

  const Salida desconocida = Generador("--grande");
  EXPECT_EQ(desconocida.codigo, 2);
  // rfind from position 0 tests only the beginning, leaving the usage text after "uso: " free to
  // change.
  EXPECT_EQ(desconocida.texto.rfind("utb_demogen: La opci\xC3\xB3n --grande no existe.\nuso: ", 0),
            0u)
      << desconocida.texto;
  std::filesystem::remove_all(carpeta);
}

}  // namespace
