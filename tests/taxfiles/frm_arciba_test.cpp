// The ARCIBA window offscreen: the real start-up on a test database with the
// demo's data, the prompts scripted.
#include "taxfiles/frm_arciba.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/window_look.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "platform/ui/prompts.h"
#include "platform/ui/trelmo.h"
#include "platform/ui/ui_test_helpers.h"
#include "query/lib_cls_cons3.h"
#include "startup/startup.h"
#include "support/inicio_olvidado.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"
#include "taxfiles/actualizar_arciba.h"

namespace taxfiles {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Records the exit codes instead of ending the process, so the test program survives a window that
// closes the application.
class ProcesoDePrueba : public basic::Process {
 public:
  void End(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

testsupport::TestDbOptions Opciones() {
  testsupport::TestDbOptions o;
  o.statistics = true;
  o.seed = true;
  return o;
}

// Each test gets its own scratch folder, host, process and database. The host, the process and the
// log opener are registered globally, so the constructor installs them and the destructor takes
// them out again.
class FrmArcibaTest : public ::testing::Test {
 protected:
  FrmArcibaTest() {
    // The program folder and both temporary folders point into the scratch folder, so what is
    // written through them stays out of the real machine.
    host_.program_folder = (scratch_.path() / "programa").string();
    host_.env["TEMP"] = scratch_.path().string();
    host_.env["TMP"] = scratch_.path().string();
    basic::SetHost(&host_);
    basic::SetProcess(&proceso_);
    // The start-up takes server, database and user from this line, so it has to be set before a
    // window loads. The first test finds "admin" as the current user afterwards.
    startup::FijarLineaComando("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;");
    // Replaces the opening of the log by a note of its path, so no viewer starts during the tests.
    SetAbrirLogArciba([this](const std::string& ruta) { abiertos_.push_back(ruta); });
  }
  ~FrmArcibaTest() override {
    // The callback captures this fixture, and the host and process pointers refer to its members.
    // They are all cleared here, in the destructor's body, because the members are destroyed right
    // after it.
    SetAbrirLogArciba(nullptr);
    testsupport::OlvidarInicio();
    basic::SetProcess(nullptr);
    basic::SetHost(nullptr);
  }

  // A new window, loaded.
  std::unique_ptr<frmArciba> Abrir() {
    auto form = std::make_unique<frmArciba>();
    // Building the window does not load it; the load is called by hand, as a separate step.
    form->Form_Load();
    return form;
  }
  // Closes it as the operator would: the state is saved and the program ends.
  void Cerrar(std::unique_ptr<frmArciba> form) {
    int cancel = 0;
    // Unloading ends the program, which reaches the caller as an exception. It is expected here so
    // that the test can go on, for instance with a second window.
    EXPECT_THROW(form->Form_Unload(cancel), basic::ProgramEnded);
    form.reset();
  }
  static QLineEdit* Campo(frmArciba& f, const char* nombre) {
    // The index goes straight into the subscript, so the name must be one the window knows.
    return f.txtfields[static_cast<size_t>(f.IndiceCampo(nombre))];
  }

  // Declared first so that it is destroyed last: the host's paths lie inside this folder.
  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  ProcesoDePrueba proceso_;
  testsupport::TestDb db_{Opciones()};
  std::vector<std::string> abiertos_;
};

TEST_F(FrmArcibaTest, LoadsThroughStartUpWithMonthsAndUnits) {
  auto f = Abrir();
  EXPECT_EQ(data::gUsuarioActual, "admin");
  EXPECT_EQ(f->windowTitle().toStdString(), "Generar Archivo ARCIBA | Retencion y Percepcion");
  // Thirteen entries are the prompt and twelve months, so the index of an entry is also the number
  // of its month.
  ASSERT_EQ(f->cmbCuatrimestre->count(), 13);
  EXPECT_EQ(f->cmbCuatrimestre->itemText(0).toStdString(), "(Seleccione un Mes)");
  EXPECT_EQ(f->cmbCuatrimestre->itemText(12).toStdString(), "Diciembre");
  ASSERT_GE(f->cboUnegocio->count(), 2);
  EXPECT_EQ(f->cboUnegocio->itemText(0), QString(100, ' '));
  EXPECT_EQ(f->cboUnegocio->currentIndex(), 0);
  // The user's own unit first, and not again among the others.
  std::vector<std::string> unidades;
  // Starts at 1 to skip the blank entry. The first four characters serve as the unit's key for the
  // comparisons below.
  for (int i = 1; i < f->cboUnegocio->count(); ++i) {
    unidades.push_back(f->cboUnegocio->itemText(i).toStdString().substr(0, 4));
  }
  // There is a front element because the list was asserted to hold at least two entries, one of
  // them the blank.
  const auto primera = unidades.front();
  // The count includes the first entry itself, so 1 means it does not come up again.
  EXPECT_EQ(std::count(unidades.begin(), unidades.end(), primera), 1);
  // The user's own unit stands outside the order; the sorting begins with the entry after it.
  EXPECT_TRUE(std::is_sorted(unidades.begin() + 1, unidades.end()));
  Cerrar(std::move(f));
}

// The years 1900 and 2050 are the accepted limits, and 1899 and 2051 fall outside. "2024abc"
// counts as 2024, while "", "abc" and "0" count as no year at all. Month 0 is the prompt entry: it
// gives no dates and no message. All cases share one window, so a refused year must also clear the
// dates left by the case before: 1899 follows April 2024 and has to leave both fields empty.
TEST_F(FrmArcibaTest, MonthAndYearGiveThePeriod) {
  auto f = Abrir();
  struct Caso {
    std::string anio;
    int mes;
    std::string desde, hasta, mensaje;
  };
  const std::string kSinAnio = "Debe seleccionar el Año del cuatrimestre a informar!!! ";
  const std::string kInvalido = "Debe informar un AÑO VALIDO!!! ";
  const std::vector<Caso> casos = {
      {"2024", 2, "01/02/2024", "29/02/2024", ""},
      {"2023", 2, "01/02/2023", "28/02/2023", ""},
      {"2024abc", 2, "01/02/2024", "29/02/2024", ""},
      {"1900", 3, "01/03/1900", "31/03/1900", ""},
      {"2050", 1, "01/01/2050", "31/01/2050", ""},
      {"2024", 4, "01/04/2024", "30/04/2024", ""},
      {"1899", 5, "", "", kInvalido},
      {"2051", 6, "", "", kInvalido},
      {"", 7, "", "", kSinAnio},
      {"abc", 8, "", "", kSinAnio},
      {"0", 9, "", "", kSinAnio},
      {"2024", 0, "", "", ""},
  };
  for (const auto& c : casos) {
    // A fresh script for each case, so that an expected box belongs to that case alone.
    testsupport::ScriptedPrompts prompts;
    if (!c.mensaje.empty())
      prompts.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical, "AVISO AL OPERADOR");
    Campo(*f, "AÑO")->setText(QString::fromStdString(c.anio));
    {
      // With the signals blocked, setting the index cannot start a handler. The month is then
      // handled once, by the direct call below, which matches the single message box scripted. The
      // inner block lifts the blocking before that call.
      const QSignalBlocker quieto(f->cmbCuatrimestre);
      f->cmbCuatrimestre->setCurrentIndex(c.mes);
    }
    f->cmbCuatrimestre_Click();
    EXPECT_EQ(Campo(*f, "FECHA_DESDE")->text().toStdString(), c.desde) << c.anio << " " << c.mes;
    EXPECT_EQ(Campo(*f, "FECHA_HASTA")->text().toStdString(), c.hasta) << c.anio << " " << c.mes;
  }
  Cerrar(std::move(f));
}

TEST_F(FrmArcibaTest, ClosingSavesTheStateAndTheSaveKeyWritesTheFile) {
  const std::string carpeta = (scratch_.path() / "salida").string();
  fs::create_directories(carpeta);
  {
    auto f = Abrir();
    Campo(*f, "AÑO")->setText("2026");
    f->cmbCuatrimestre->setCurrentIndex(2);
    f->txtfields[3]->setText(QString::fromStdString(carpeta));
    f->cboUnegocio->setCurrentIndex(1);
    // Nothing has ended the program yet, so the single code 0 found after closing comes from the
    // unload.
    EXPECT_TRUE(proceso_.codes.empty());
    Cerrar(std::move(f));
    EXPECT_EQ(proceso_.codes, std::vector<int>{0});
  }
  // A second window on the same database and host: what it shows now can only come from the state
  // saved by the first. The dates are back too, without a month being chosen again.
  auto f = Abrir();
  EXPECT_EQ(Campo(*f, "AÑO")->text().toStdString(), "2026");
  EXPECT_EQ(f->cmbCuatrimestre->currentIndex(), 2);
  EXPECT_EQ(Campo(*f, "FECHA_DESDE")->text().toStdString(), "01/02/2026");
  EXPECT_EQ(Campo(*f, "FECHA_HASTA")->text().toStdString(), "28/02/2026");
  EXPECT_EQ(f->txtfields[3]->text().toStdString(), carpeta);
  EXPECT_EQ(f->cboUnegocio->currentIndex(), 1);

  // The save key in any letter case; the demo's month holds a voucher without
  // a journal entry, named in the log.
  testsupport::ScriptedPrompts prompts;
  // The run warns of the errors and still finishes, so a faulty voucher does not stop the file
  // from being written.
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  QString clave = "grabar";
  f->Trelmo1_Event9(clave);
  // The name is built from the month and the last three digits of the year: February 2026 gives
  // FEB026.
  const fs::path archivo = fs::path(carpeta) / "ARCIBA_FEB026.TXT";
  ASSERT_TRUE(fs::exists(archivo));
  // A record takes 228 bytes with its line end, so a remainder would mean a broken line. The next
  // check asks for more than 40 records, that is over 9120 bytes.
  EXPECT_EQ(fs::file_size(archivo) % 228, 0u);
  EXPECT_GT(fs::file_size(archivo), 228u * 40);
  EXPECT_EQ(abiertos_.size(), 1u);

  // "CERRAR" unloads the window and ends the program.
  QString cerrar = "Cerrar";
  EXPECT_THROW(f->Trelmo1_Event9(cerrar), basic::ProgramEnded);
}

TEST_F(FrmArcibaTest, TheSaveKeyOfTheToolbarWorksFromAField) {
  auto f = Abrir();
  // The empty folder makes the save stop at its first message. That message proves that the key
  // reached the save, and no file has to be written.
  f->txtfields[3]->clear();
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox("Debe indicar la carpeta destino del archivo.", ui::kAnswerOk, ui::kCritical,
                       "AVISO AL OPERADOR");
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  // Sent to the field and not to the window, because the key has to find its way from the entry
  // field to the toolbar. The event can live on the stack: sendEvent delivers it at once and takes
  // no ownership.
  QApplication::sendEvent(Campo(*f, "AÑO"), &f2);
  Cerrar(std::move(f));
}

// The entry fields' events through the window's key preview: entering a
// field colours it and tells the toolbar whether the field has a look-up,
// typed keys pass the key filter, Enter goes on to the next field, and the
// field left gets its colours back.
TEST_F(FrmArcibaTest, AFieldIsColouredWhileInItAndEnterGoesOn) {
  auto f = Abrir();
  f->show();
  // Qt gives the keyboard focus only within the active window, so the window is activated before
  // any field is entered.
  QApplication::setActiveWindow(f.get());
  QLineEdit* desde = Campo(*f, "FECHA_DESDE");
  QLineEdit* hasta = Campo(*f, "FECHA_HASTA");
  QLineEdit* anio = Campo(*f, "AÑO");
  desde->clear();
  desde->setFocus();
  // Lets the pending focus events run before the colours are looked at.
  QApplication::processEvents();
  EXPECT_THAT(desde->styleSheet().toStdString(), HasSubstr("#00FFFF"));
  EXPECT_TRUE(f->Trelmo1->TieneConsulta());
  // The filter turns the dash and the point into slashes and drops the x: 04-03x.26 becomes
  // 04/03/26.
  uitest::Teclear(desde, "04-03x.26");
  EXPECT_EQ(desde->text(), "04/03/26");

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(desde, &enter);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), hasta);
  // Leaving the field must remove the style altogether, since a leftover style sheet would hide
  // the palette colour checked next.
  EXPECT_TRUE(desde->styleSheet().isEmpty());
  EXPECT_EQ(desde->palette().color(QPalette::Base), QColor(255, 255, 255));
  EXPECT_THAT(hasta->styleSheet().toStdString(), HasSubstr("#00FFFF"));

  // A field without a look-up.
  anio->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(f->Trelmo1->TieneConsulta());
  EXPECT_TRUE(hasta->styleSheet().isEmpty());
  Cerrar(std::move(f));
}

// The window opens wide enough for the status bar's server, database, user
// and cash box to show whole in their panels.
TEST_F(FrmArcibaTest, TheStatusBarShowsItsTextsWhole) {
  auto f = Abrir();
  f->show();
  // The layout must have run before the widths are measured.
  QApplication::processEvents();
  for (const char* clave : {"SERVER", "BASEDEDATOS", "USUARIO", "CAJA"}) {
    SCOPED_TRACE(clave);
    const QLabel* panel = app::PanelBarraEstado(f->sbStatusBar, clave);
    ASSERT_NE(panel, nullptr);
    // An empty text has no width and would pass the comparison below without showing anything.
    ASSERT_FALSE(panel->text().isEmpty());
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
  }
  Cerrar(std::move(f));
}

}  // namespace
}  // namespace taxfiles
