// Operating-system errors reach the operator in Spanish, whatever the
// process locale.
#include "platform/basic/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>

#include "platform/basic/fakes.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/runtime_error.h"

namespace basic {
namespace {

TEST(SystemErrorText, TheErrorsAFileCanMeetReadInSpanish) {
  // A null second argument only asks for the current locale. Under "C" the C library's own
  // messages are not Spanish, so the texts below cannot have come from it.
  ASSERT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C");
  const struct {
    int numero;
    const char* texto;
  } kCasos[] = {
      {ENOENT, "No existe el archivo o el directorio"},
      {EACCES, "Permiso denegado"},
      {ENOSPC, "No queda espacio en el dispositivo"},
      {EROFS, "Sistema de archivos de s\xC3\xB3lo lectura"},
      {EFBIG, "Archivo demasiado grande"},
      {EEXIST, "El archivo ya existe"},
      {ENOLCK, "No hay bloqueos disponibles"},
      {9999, "Error del sistema 9999"},
  };
  // A number without a text of its own falls back to a general message that carries it, as 9999
  // does.
  for (const auto& caso : kCasos) EXPECT_EQ(TextoErrorSistema(caso.numero), caso.texto);
}

TEST(SystemErrorText, TheFileWriterNamesTheCauseInSpanish) {
  testing::ScratchFolder carpeta;
  // The folder "falta" is never created, so the write fails with ENOENT, and that cause appears in
  // brackets after the path.
  const std::string ruta = (carpeta.path() / "falta" / "RM_1.csv").string();
  try {
    EscribirArchivo(ruta, "x", ArchivoExistente::Reemplazar, "Prueba");
    // Reached only if the write did not throw.
    ADD_FAILURE() << "written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Description(), "Error de acceso a la ruta o el archivo: " + ruta +
                                   " (No existe el archivo o el directorio)");
  }
}

}  // namespace
}  // namespace basic
