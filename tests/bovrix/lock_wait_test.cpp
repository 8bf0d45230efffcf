// Another program holding the database while the operator loads the lots or
// saves: the program waits once, for the lock time-out of the settings, then
// tells the operator once; Abort leaves nothing stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <atomic>
#include <string>
#include <vector>

#include "app/globals.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix_support.h"
#include "data/context.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/ui/lista_filas.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"

namespace bovrix {
namespace {

using ::testing::HasSubstr;

// The program's clock: every reading moves it on by half a second, so a wait
// for a lock, which reads it between its naps, passes at once, and how long
// it waited is how far the clock moved meanwhile.
class Reloj : public basic::Clock {
 public:
  basic::Date Now() override { return *basic::Date::FromParts(2026, 3, 5, 9, 7, 3); }
  int64_t MonotonicMs() override { return ms += 500; }
  std::atomic<int64_t> ms{0};
};

// Another program with the database open: reading (a read transaction
// left open) or writing (it holds the whole database).
class OtroPrograma {
 public:
  OtroPrograma(const std::string& ruta, bool escribe) {
    sqlite3_open(ruta.c_str(), &db_);
    sqlite3_exec(db_, escribe ? "BEGIN EXCLUSIVE" : "BEGIN; SELECT count(*) FROM sqlite_master;",
                 nullptr, nullptr, nullptr);
  }
  ~OtroPrograma() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

class EsperaBloqueoTest : public testsupport::PruebaFormularioBovrix<FrmUTBovrix> {
 public:
  void SetUp() override {
    basic::SetClock(&reloj_);
    app::gTablaConfiguracion = "TA_CONFIGURACION";
    Preparar(testsupport::kDatosGuardado, "bovrix-bloqueo");
    // The program's connection as start-up leaves it: just opened, with the
    // setting TimeOutBloqueo (seconds) as its lock time-out.
    auto programa = std::make_shared<adodb::Connection>();
    programa->Open(db_->ConnectionString());
    programa->SetLockTimeout(kTimeOutBloqueo);
    data::gDB_Dll().SetCnn(programa);
    Campo("FECHA_DESDE")->setText("04/03/2026");
    Campo("FECHA_HASTA")->setText("04/03/2026");
    Campo("Carpeta")->setText(QString::fromStdString(carpeta_.string() + "/"));
    Campo("NUMERO_CAMARA")->setText("45");
    form_->chkDestinoDefault->setChecked(true);
    form_->cmbDestino->setCurrentIndex(3);
  }
  void TearDown() override {
    Desmontar();
    basic::SetClock(nullptr);
  }

  long Estampadas() {
    auto rs = cn_->Execute("SELECT COUNT(*) FROM V_MV_TROPA WHERE idEnvio IS NOT NULL");
    return static_cast<long>(rs->Fields()[0].Value().ToInt64());
  }
  long Configuracion() {
    auto rs = cn_->Execute("SELECT COUNT(*) FROM TA_CONFIGURACION");
    return static_cast<long>(rs->Fields()[0].Value().ToInt64());
  }
  std::string CamaraGuardada() {
    auto rs =
        cn_->Execute("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'NUMERO_CAMARA_FAENA'");
    return rs->Eof() ? "<ninguna>" : rs->Fields()[0].Value().ToString();
  }

  static constexpr int kTimeOutBloqueo = 3;
  Reloj reloj_;
  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
};

TEST_F(EsperaBloqueoTest, OneWaitOfTheSettingBeforeTheFirstMessageAndAbortEndsThere) {
  struct Caso {
    const char* nombre;
    bool grabar;  // the save, else the load of the pending lots
    bool escribe;
    bool aviso;  // the lock is told (a load only waits for a writer)
  };
  const Caso casos[] = {
      {"load, another program writing", false, true, true},
      {"load, another program reading", false, false, false},
      {"save, another program writing", true, true, true},
      {"save, another program reading", true, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    form_->lstTropas->Vaciar();
    if (c.grabar) {
      form_->cmdCargarTropas_Click();
      for (int fila = 0; fila < 5; ++fila) form_->lstTropas->FijarMarca(fila, Qt::Checked);
    }
    const long configuracion = Configuracion();
    {
      OtroPrograma otro(db_->Path(), c.escribe);
      testsupport::AvisosConCarpeta avisos;
      std::vector<int64_t> esperas;
      const int64_t antes = reloj_.ms;
      avisos.alMostrar = [&] { esperas.push_back(reloj_.ms - antes); };
      if (c.aviso) {
        avisos.ExpectMsgBox(HasSubstr("usada por otro programa o puesto de trabajo"),
                            ui::kAnswerAbort);
      }
      if (c.grabar) {
        form_->ActualizarDatos();
      } else {
        form_->cmdCargarTropas_Click();
      }
      avisos.VerifyAndClear();
      if (c.aviso) {
        ASSERT_EQ(esperas.size(), 1u);
        EXPECT_GE(esperas[0], kTimeOutBloqueo * 1000);
        EXPECT_LT(esperas[0], (kTimeOutBloqueo + 1) * 1000);
      }
    }
    EXPECT_EQ(form_->lstTropas->Filas(), c.grabar || !c.aviso ? 6 : 0);
    EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    EXPECT_EQ(Estampadas(), 1);  // lot 7, sent long ago
    EXPECT_EQ(Configuracion(), configuracion);
  }
}

// Another program takes the database just after the save's own wait, the
// moment the chamber number is read from the settings to be stored as the
// default: writing (the settings cannot be read) or reading (the stored
// default cannot be committed). The save meets it once: one message after
// one wait of the setting, and "Interrumpir" there ends the save at once,
// with nothing stored and nothing waited for afterwards: no file, no stamps,
// no setting written, and nothing of the program holding the database.
TEST_F(EsperaBloqueoTest, ALockAfterTheWaitIsMetOnceAndInterrumpirEndsTheSave) {
  for (const bool escribe : {true, false}) {
    SCOPED_TRACE(escribe ? "another program writing" : "another program reading");
    testsupport::BloqueoAlEjecutar otro(db_->Path());
    // The program's connection, opened while the other program is about.
    adodb::Connection& programa = data::gDB_Dll().gCnn();
    programa.Close();
    programa.Open();
    programa.SetLockTimeout(kTimeOutBloqueo);
    form_->lstTropas->Vaciar();
    form_->cmdCargarTropas_Click();
    for (int fila = 0; fila < 5; ++fila) form_->lstTropas->FijarMarca(fila, Qt::Checked);
    const long configuracion = Configuracion();
    const std::string camara = CamaraGuardada();
    {
      basic::testing::NappingClock reloj;
      testsupport::AvisosConCarpeta avisos;
      std::vector<int64_t> esperas;
      avisos.alMostrar = [&] { esperas.push_back(reloj.Ms()); };
      avisos.ExpectMsgBox(HasSubstr("usada por otro programa o puesto de trabajo"),
                          ui::kAnswerAbort);
      otro.Armar("NUMERO_CAMARA_FAENA", escribe);
      form_->ActualizarDatos();
      avisos.VerifyAndClear();
      EXPECT_TRUE(otro.Tomada());
      EXPECT_EQ(esperas, std::vector<int64_t>{kTimeOutBloqueo * 1000});
      EXPECT_EQ(reloj.Ms(), kTimeOutBloqueo * 1000);
      EXPECT_FALSE(programa.InTransaction());
    }
    otro.Soltar();
    EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    EXPECT_EQ(Estampadas(), 1);  // lot 7, sent long ago
    EXPECT_EQ(Configuracion(), configuracion);
    EXPECT_EQ(CamaraGuardada(), camara);
    EXPECT_NO_THROW(cn_->Execute("UPDATE V_MV_TROPA SET codigodestino = codigodestino"));
  }
}

}  // namespace
}  // namespace bovrix
