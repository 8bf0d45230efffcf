/*
 * Runs the date, error box and file dialog wrappers against scripted prompts, so no real window
 * has to be answered. Where a prompt is expected, its answer is queued before the call, and the
 * recorded request then shows what the wrapper passed on. The control array check needs only named
 * widgets.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLabel>

#include "platform/vexo2/dialogo_archivo_ui.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"

namespace {

using testsupport::ScriptedPrompts;

TEST(FuncionesUiTest, ElegirFechaGivesThePickedDateAsText) {
  ScriptedPrompts prompts;
  // Answers are used in the order queued: the first call gets a date, the second a cancel, which
  // comes back as empty text.
  prompts.ExpectPickDate(basic::Date::FromParts(2026, 3, 5)).ExpectPickDate(std::nullopt);
  vexo2::Funciones funciones;
  EXPECT_EQ(funciones.ElegirFecha("28/02/2026"), "05/03/2026");
  EXPECT_EQ(funciones.ElegirFecha(), "");
  ASSERT_EQ(prompts.Records().size(), 2u);
  EXPECT_EQ(prompts.Records()[0].initial_date, basic::Date::FromParts(2026, 2, 28));
  EXPECT_EQ(prompts.Records()[1].initial_date, std::nullopt);
}

// February has no day 31, so the text is dropped and the picker gets no initial date, just as when
// no text is given.
TEST(FuncionesUiTest, ElegirFechaStartsTodayForTextThatIsNoDate) {
  ScriptedPrompts prompts;
  prompts.ExpectPickDate(std::nullopt);
  EXPECT_EQ(vexo2::Funciones().ElegirFecha("31/02/2026"), "");
  EXPECT_EQ(prompts.Records().at(0).initial_date, std::nullopt);
}

TEST(FuncionesUiTest, MostrarErrorShowsTheErrorAndReturnsTheAnswer) {
  struct Case {
    int botones;
    std::string rutina;
    int style;
    std::string title;
  };
  // A value without an icon gains 16: 2 becomes 18 and 5 becomes 21. 4 + 48 = 52 already carries
  // one and stays. An empty routine name makes the error's source the title.
  const Case cases[] = {
      {2, "ActualizarDatos", 18, "ActualizarDatos"},
      {5, "", 21, "adodb"},
      {4 + 48, "Grabar", 52, "Grabar"},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    prompts.ExpectMsgBox("Error 53: No se encontro el archivo", ui::kAnswerRetry, c.style, c.title);
    // The spaces around the description must be gone in the expected message.
    const basic::RuntimeError error(53, " No se encontro el archivo ", "adodb");
    EXPECT_EQ(vexo2::Funciones().MostrarError(error, c.botones, c.rutina), ui::kAnswerRetry);
  }
}

TEST(FuncionesUiTest, MostrarErrorOfNoErrorShowsNothing) {
  ScriptedPrompts prompts;
  EXPECT_EQ(vexo2::Funciones().MostrarError(basic::RuntimeError(0, ""), 2, "x"), 0);
  EXPECT_TRUE(prompts.Records().empty());
}

TEST(FuncionesUiTest, ControlArrayMembersAreRecognisedByName) {
  QLabel member;
  member.setObjectName("Label1(2)");
  QLabel single;
  single.setObjectName("Label7");
  vexo2::Funciones funciones;
  EXPECT_TRUE(funciones.EsArregloControles(&member));
  EXPECT_FALSE(funciones.EsArregloControles(&single));
  EXPECT_FALSE(funciones.EsArregloControles(nullptr));
}

TEST(DialogoArchivoTest, ChosenFileOrCancelled) {
  ScriptedPrompts prompts;
  prompts.ExpectOpenFile("/datos/ventas.mdb", "Base de Datos de Microsoft Access |*.MDB")
      .ExpectOpenFile(std::nullopt);
  vexo2::DialogoArchivo dialogo;
  dialogo.TituloDialogo = "Buscar Base de Datos";
  dialogo.Filtro = "Base de Datos de Microsoft Access |*.MDB";
  dialogo.MostrarAbrir();
  EXPECT_EQ(dialogo.NombreArchivo, "/datos/ventas.mdb");
  EXPECT_FALSE(dialogo.AjusteDialogo);
  EXPECT_EQ(prompts.Records().at(0).title, "Buscar Base de Datos");

  // Same object again: cancelling must clear the name left by the first call.
  dialogo.MostrarAbrir();
  EXPECT_EQ(dialogo.NombreArchivo, "");
  EXPECT_TRUE(dialogo.AjusteDialogo);
}

}  // namespace
