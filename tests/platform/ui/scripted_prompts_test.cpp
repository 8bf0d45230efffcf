#include "support/scripted_prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/prompts.h"

namespace {

using ::testing::HasSubstr;
using testsupport::PromptKind;
using testsupport::ScriptedPrompts;

TEST(ScriptedPromptsTest, InstallsItselfAndRestoresTheQtPrompts) {
  // Addresses are compared, so the very same object must be back once the inner block has
  // destroyed the script.
  ui::Prompts* before = &ui::GetPrompts();
  {
    ScriptedPrompts prompts;
    EXPECT_EQ(&ui::GetPrompts(), &prompts);
  }
  EXPECT_EQ(&ui::GetPrompts(), before);
}

TEST(ScriptedPromptsTest, AnswersInScriptOrderAndRecordsEveryPrompt) {
  ScriptedPrompts prompts;
  // A plain string must match the whole text, while a matcher such as HasSubstr checks part of it.
  // std::nullopt as the answer plays the operator cancelling.
  prompts.ExpectMsgBox("¿Desea continuar?", ui::kAnswerYes, 36, "Aviso")
      .ExpectInputBox("ingrese el password:", "secreto", "Password Access")
      .ExpectPickFolder("/datos/salida")
      .ExpectPickDate(basic::Date::FromParts(2026, 3, 16))
      .ExpectOpenFile(std::nullopt, HasSubstr("*.MDB"))
      .ExpectTimedMessage(HasSubstr("se han generado"), 0, "ATENCION", 2);

  ui::Prompts& p = ui::GetPrompts();
  EXPECT_EQ(p.MsgBox("¿Desea continuar?", 36, "Aviso"), ui::kAnswerYes);
  EXPECT_EQ(p.InputBox("ingrese el password:", "Password Access"), "secreto");
  EXPECT_EQ(p.PickFolder("Seleccionar Directorio", "/"), "/datos/salida");
  EXPECT_EQ(p.PickDate("Fecha", std::nullopt), basic::Date::FromParts(2026, 3, 16));
  // The "*.MDB" matcher is applied to the second argument, the filter, which is also what the
  // record keeps as its detail; the title here does not contain it.
  EXPECT_EQ(p.OpenFile("Buscar Base de Datos", "Base de Datos de Microsoft Access |*.MDB"),
            std::nullopt);
  p.TimedMessage("se han generado los archivos en la carpeta /x", 0, "ATENCION", 2);

  EXPECT_EQ(prompts.Pending(), 0u);
  ASSERT_EQ(prompts.Records().size(), 6u);
  EXPECT_EQ(prompts.Records()[0].style, 36);
  EXPECT_EQ(prompts.Records()[0].title, "Aviso");
  EXPECT_EQ(prompts.Records()[4].detail, "Base de Datos de Microsoft Access |*.MDB");
  EXPECT_EQ(prompts.Texts(PromptKind::MsgBox), std::vector<std::string>{"¿Desea continuar?"});
}

TEST(ScriptedPromptsTest, AccessFormAnswerSeesThePrefill) {
  ScriptedPrompts prompts;
  prompts.ExpectAccessForm([](const ui::AccessFormRequest& in) {
    // Starting from the cancelled result carries the request's fields over, so TxtDbName comes
    // back as "VENTAS" although this answer never sets it.
    ui::AccessFormResult out = ui::CancelledAccessForm(in);
    out.Aceptar = true;
    out.TxtServidor = in.TxtServidor + "2";
    return out;
  });
  ui::AccessFormRequest request;
  request.TxtServidor = "SRV";
  request.TxtDbName = "VENTAS";
  const ui::AccessFormResult result = ui::GetPrompts().AccessForm(request);
  EXPECT_TRUE(result.Aceptar);
  EXPECT_EQ(result.TxtServidor, "SRV2");
  EXPECT_EQ(result.TxtDbName, "VENTAS");
  // The record holds the request as it was asked, "SRV", and not the answered "SRV2".
  EXPECT_EQ(prompts.Records().at(0).access.TxtServidor, "SRV");
}

// An unexpected message box fails the test and gets the answer that leaves.
TEST(ScriptedPromptsTest, UnexpectedMessageBoxFailsAndAnswersToLeave) {
  struct Case {
    int style;
    int answer;
  };
  // Two rows add an icon to the buttons, and the answer must still follow the buttons: Cancel
  // where there is one, else Abort or No, and OK when it is the only button.
  const Case cases[] = {
      {ui::kOkOnly, ui::kAnswerOk},
      {ui::kOkCancel, ui::kAnswerCancel},
      {ui::kAbortRetryIgnore + ui::kCritical, ui::kAnswerAbort},
      {ui::kYesNoCancel, ui::kAnswerCancel},
      {ui::kYesNo + ui::kCritical, ui::kAnswerNo},
      {ui::kRetryCancel, ui::kAnswerCancel},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    int answer = 0;
    // Unlike its fatal counterpart, this macro lets the statement use local variables, which is
    // how the answer gets out of it.
    EXPECT_NONFATAL_FAILURE(answer = ui::GetPrompts().MsgBox("nadie lo espera", c.style),
                            "Unexpected prompt: MsgBox text \"nadie lo espera\"");
    EXPECT_EQ(answer, c.answer) << "style " << c.style;
  }
}

TEST(ScriptedPromptsTest, UnexpectedOtherPromptsAnswerCancelled) {
  ScriptedPrompts prompts;
  ui::Prompts& p = ui::GetPrompts();
  // The variables start with a value that is not the cancelled one, so the checks prove that the
  // call replaced it. For InputBox the result is empty and not the offered "por defecto".
  std::string text = "x";
  EXPECT_NONFATAL_FAILURE(text = p.InputBox("clave", "t", "por defecto"), "InputBox");
  EXPECT_EQ(text, "");
  std::optional<std::string> path = "x";
  EXPECT_NONFATAL_FAILURE(path = p.PickFolder("t", "/"), "PickFolder");
  EXPECT_EQ(path, std::nullopt);
  ui::AccessFormResult form;
  form.Aceptar = true;
  EXPECT_NONFATAL_FAILURE(form = p.AccessForm({}), "AccessForm");
  EXPECT_FALSE(form.Aceptar);
}

// The shape of every Retry loop of the program: with the script exhausted the
// box answers Abort and the loop ends.
TEST(ScriptedPromptsTest, RetryLoopEndsWhenTheScriptRunsOut) {
  ScriptedPrompts prompts;
  // The first two boxes take the queued Retry answers. The third finds the script empty, fails
  // once and gets an answer other than Retry, so attempts stops at 3.
  prompts.ExpectMsgBox(HasSubstr("fallo"), ui::kAnswerRetry)
      .ExpectMsgBox(HasSubstr("fallo"), ui::kAnswerRetry);
  int attempts = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        do {
          ++attempts;
        } while (ui::GetPrompts().MsgBox("fallo al grabar", 18) == ui::kAnswerRetry);
      },
      "Unexpected prompt");
  EXPECT_EQ(attempts, 3);
}

TEST(ScriptedPromptsTest, PromptOfAnotherKindFailsAndKeepsTheExpectation) {
  ScriptedPrompts prompts;
  prompts.ExpectInputBox("clave", "1234");
  // A prompt of the wrong kind does not use up the queued expectation, so the InputBox asked next
  // still gets "1234".
  EXPECT_NONFATAL_FAILURE(ui::GetPrompts().MsgBox("otra cosa", ui::kYesNo),
                          "the next expected is InputBox");
  EXPECT_EQ(ui::GetPrompts().InputBox("clave"), "1234");
}

TEST(ScriptedPromptsTest, DifferentTextStyleOrTitleFails) {
  struct Case {
    const char* text;
    int style;
    const char* title;
    const char* complaint;
  };
  // Each row departs from the expectation in one respect: a final full stop in the text, style 48
  // instead of 64, or a small letter in the title.
  const Case cases[] = {
      {"Las fechas ingresadas son incorrectas.", 64, "Aviso", "text is equal to"},
      {"Las fechas ingresadas son incorrectas", 48, "Aviso", "style 64"},
      {"Las fechas ingresadas son incorrectas", 64, "aviso", "title is equal to"},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    prompts.ExpectMsgBox("Las fechas ingresadas son incorrectas", ui::kAnswerOk, 64, "Aviso");
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = ui::GetPrompts().MsgBox(c.text, c.style, c.title),
                            c.complaint);
    EXPECT_EQ(answer, ui::kAnswerOk);
    // The kind was right, so the expectation counts as shown and leaves the queue despite the
    // complaint. Otherwise the destructor would report a second failure.
    EXPECT_EQ(prompts.Pending(), 0u);
  }
}

TEST(ScriptedPromptsTest, PromptNeverShownFailsAtTheEnd) {
  // The inner block ends the script's life inside the macro, because the complaint about prompts
  // never shown comes from its destructor.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedPrompts prompts;
        prompts.ExpectMsgBox("La conexion que intenta registrar ya existe ", ui::kAnswerOk);
      },
      "Expected prompt never shown: MsgBox");
}

}  // namespace
