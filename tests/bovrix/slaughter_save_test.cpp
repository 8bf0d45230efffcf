// The slaughter-result save end to end: FrmUTBovrix created offscreen on a
// fresh embedded database, prompts scripted, the server clock pinned.
#include "bovrix/slaughter_save.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "app/error_handler.h"
#include "app/globals.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix_support.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace bovrix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::LeerArchivo;

// The server clock: a pinned instant; with `avanza` the instant moves one
// second for every second the monotonic clock has been waited on.
class RelojServidor : public basic::Clock {
 public:
  explicit RelojServidor(basic::Date fijo) : fijo_(fijo) {}
  basic::Date Now() override { return avanza_ ? fijo_.AddSeconds((ms_ - desde_) / 1000) : fijo_; }
  int64_t MonotonicMs() override { return ms_ += 250; }
  void Avanzar() {
    desde_ = ms_.load();
    avanza_ = true;
  }

 private:
  basic::Date fijo_;
  std::atomic<int64_t> ms_{0};
  int64_t desde_ = 0;
  bool avanza_ = false;
};

const basic::Date kAhora = *basic::Date::FromParts(2026, 3, 5, 9, 7, 3);
const char* const kArchivo = "BOVRIX_532026973.csv";

std::string Texto(const basic::Variant& v) { return v.IsNull() ? "NULL" : v.ToString(); }

class GuardadoTest : public testsupport::PruebaFormularioBovrix<FrmUTBovrix> {
 public:
  void SetUp() override {
    basic::SetClock(&reloj_);
    // As start-up leaves it once the company settings are loaded.
    app::gTablaConfiguracion = "TA_CONFIGURACION";
    Preparar(testsupport::kDatosGuardado, "bovrix-salida");
    Campo("Carpeta")->setText(QString::fromStdString(carpeta_.string() + "/"));
    Campo("NUMERO_CAMARA")->setText("45");
    Lista();
    form_->chkDestinoDefault->setChecked(true);
    form_->cmbDestino->setCurrentIndex(3);  // "107 - General"
  }

  void TearDown() override {
    Desmontar();
    basic::SetClock(nullptr);
  }

  // Lots 1 to 6 in the pending list, 1 to 5 ticked.
  void Lista() {
    form_->lstTropas->Vaciar();
    for (int id = 1; id <= 6; ++id) AgregarTropa(id, id <= 5);
  }

  // Lot `id` (lot number 1000 + id) added to the pending list, ticked or not.
  void AgregarTropa(int id, bool marcada) {
    ui::ModeloFilas& lista = form_->lstTropas->Modelo();
    const int fila = lista.Agregar();
    lista.FijarClave(fila, ui::Celda::Numero(id));
    lista.FijarCelda(fila, 0, ui::Celda::Numero(1000 + id));
    lista.FijarMarca(fila, marcada ? Qt::Checked : Qt::Unchecked);
    form_->lstTropas->Publicar();
  }

  void Marcar(int id, bool marcada) {
    form_->lstTropas->FijarMarca(id - 1, marcada ? Qt::Checked : Qt::Unchecked);
  }

  // id, idEnvio and codigodestino of every lot.
  std::vector<std::string> Tropas() {
    std::vector<std::string> filas;
    auto rs = cn_->Execute("SELECT id, idEnvio, codigodestino FROM V_MV_TROPA ORDER BY id");
    for (; !rs->Eof(); rs->MoveNext()) {
      filas.push_back(Texto(rs->Fields()[0].Value()) + "|" + Texto(rs->Fields()[1].Value()) + "|" +
                      Texto(rs->Fields()[2].Value()));
    }
    return filas;
  }

  std::string Camara() {
    auto rs = cn_->Execute(
        "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='NUMERO_CAMARA_FAENA' AND GRUPO='DATOS'");
    return rs->Eof() ? "<sin fila>" : Texto(rs->Fields()[0].Value());
  }

  // A trigger on the stamp, created beside the program's own connection.
  void Disparador(const std::string& cuerpo) {
    Script("CREATE TRIGGER rechazo BEFORE UPDATE OF idEnvio ON V_MV_TROPA BEGIN " + cuerpo +
           " END;");
  }

  void Script(const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db_->Path().c_str(), &h), SQLITE_OK);
    sqlite3_create_collation(h, "SQLSRV", SQLITE_UTF8, nullptr,
                             [](void*, int a, const void* pa, int b, const void* pb) {
                               const int c = std::memcmp(pa, pb, std::min(a, b));
                               return c != 0 ? c : a - b;
                             });
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(h);
  }

  // The save reports an error, the operator answers Ignore: no file, the
  // lots as they were.
  void FallaSinRastro(testsupport::TextMatcher error) {
    const auto antes = Tropas();
    {
      testsupport::ScriptedPrompts prompts;
      prompts.ExpectMsgBox(error, ui::kAnswerIgnore);
      form_->ActualizarDatos();
    }
    EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    EXPECT_EQ(Tropas(), antes);
  }

  const std::vector<std::string> kSinCambios = {"1|NULL|106", "2|NULL|104", "3|NULL|NULL",
                                                "4|NULL|106", "5|NULL|106", "6|NULL|106",
                                                "7|7|106"};

  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
  RelojServidor reloj_{kAhora};
};

TEST(ListasDeIds, AtMostAThousandIdsPerList) {
  struct Caso {
    size_t cantidad;
    std::vector<size_t> largos;  // ids in each list
  };
  const std::vector<Caso> casos = {
      {0, {}}, {1, {1}}, {1000, {1000}}, {1001, {1000, 1}}, {2500, {1000, 1000, 500}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cantidad);
    std::vector<int64_t> ids(c.cantidad);
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int64_t>(i) + 7;
    const auto listas = ListasDeIds(ids);
    ASSERT_EQ(listas.size(), c.largos.size());
    std::string todas;
    for (size_t i = 0; i < listas.size(); ++i) {
      EXPECT_EQ(static_cast<size_t>(std::count(listas[i].begin(), listas[i].end(), ',')) + 1,
                c.largos[i]);
      todas += (i ? "," : "") + listas[i];
    }
    std::string esperadas;
    for (int64_t id : ids) esperadas += (esperadas.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(todas, esperadas);
  }
}

// Records the text of a label each time it is painted.
class TextosPintados : public QObject {
 public:
  explicit TextosPintados(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto == label_ && evento->type() == QEvent::Paint) {
      if (textos.empty() || textos.back() != label_->text().toStdString()) {
        textos.push_back(label_->text().toStdString());
      }
    }
    return false;
  }
  std::vector<std::string> textos;

 private:
  QLabel* label_;
};

TEST_F(GuardadoTest, WritesTheFileAndStampsTheLotsWithALeftHalf) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  TextosPintados pintados(form_->lblEstado);
  form_->ActualizarDatos();

  EXPECT_THAT(prompts.Records(), ::testing::IsEmpty());
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  // Lots 1, 2 and 3 gave a left half; 4 (offal only) and 5 (left half under
  // 0.001) stay pending; 3 took the default destination.
  EXPECT_EQ(Tropas(), (std::vector<std::string>{"1|8|106", "2|8|104", "3|8|107", "4|NULL|106",
                                                "5|NULL|106", "6|NULL|106", "7|7|106"}));
  EXPECT_EQ(Camara(), "45");
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
  // The label said what the save was doing, and the window painted it.
  ASSERT_GE(pintados.textos.size(), 3u);
  EXPECT_EQ(pintados.textos.front(), "Consultando tropas...");
  EXPECT_EQ(pintados.textos[1], "Procesando Tropa 1001");
  EXPECT_EQ(pintados.textos.back(), "Finalizado.");
}

TEST_F(GuardadoTest, StoredChamberNumberIsUsedWhenTheEntryIsEmpty) {
  cn_->Execute(
      "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, GRUPO) VALUES ('NUMERO_CAMARA_FAENA', ' 77 ',"
      " 'DATOS')");
  Campo("NUMERO_CAMARA")->setText("  ");
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();
  EXPECT_EQ(Campo("NUMERO_CAMARA")->text(), "77");
  const std::string contenido = LeerArchivo(carpeta_ / kArchivo);
  EXPECT_THAT(contenido, HasSubstr(",123.50,77,106,1157,"));
  EXPECT_THAT(contenido, ::testing::Not(HasSubstr(",45,")));
  EXPECT_EQ(Camara(), "77");
}

// The chamber number goes into every line as typed: letters are kept, and
// anything the file cannot carry is refused before it is stored or used.
TEST_F(GuardadoTest, TheChamberNumberIsCheckedBeforeItIsStoredOrWritten) {
  struct Caso {
    std::string tecleado;
    bool valido;
    std::string enArchivo;  // field 9 of the lines, Windows-1252
  };
  const std::vector<Caso> casos = {
      {"45", true, "45"},
      {" 12B ", true, "12B"},
      {"12345678901234567890", true, "12345678901234567890"},
      {"5\u20ac", true, "5\x80"},
      {"123456789012345678901", false, ""},
      {std::string(20000, '7'), false, ""},
      {"12,5", false, ""},
      {"5\u4e2d\u20ac", false, ""},
      {"4\t5", false, ""},
      {"4\xc2\x81", false, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tecleado.substr(0, 30));
    // As before the first save: the list as set up, nothing stored or sent.
    cn_->Execute("DELETE FROM TA_CONFIGURACION");
    cn_->Execute("UPDATE V_MV_TROPA SET idEnvio=NULL WHERE idEnvio=8");
    cn_->Execute("UPDATE V_MV_TROPA SET codigodestino=NULL WHERE id=3");
    for (const auto& e : fs::directory_iterator(carpeta_)) fs::remove(e.path());
    Lista();
    Campo("NUMERO_CAMARA")->setText(QString::fromStdString(c.tecleado));
    testsupport::ScriptedPrompts prompts;
    if (!c.valido) {
      prompts.ExpectMsgBox(HasSubstr("Nro Camara"), ui::kAnswerOk, ui::kInformation, "Aviso");
    }
    form_->ActualizarDatos();
    prompts.VerifyAndClear();
    if (c.valido) {
      EXPECT_THAT(LeerArchivo(carpeta_ / kArchivo), HasSubstr(",123.50," + c.enArchivo + ",106,"));
      EXPECT_EQ(Camara(), basic::Trim(c.tecleado));
    } else {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
      EXPECT_EQ(Camara(), "<sin fila>");  // not stored as the default either
      EXPECT_EQ(Tropas(), kSinCambios);
    }
  }
}

TEST_F(GuardadoTest, TickedLotsWithoutRowsGiveNoFileAndNoStamp) {
  for (int id = 1; id <= 5; ++id) Marcar(id, false);
  cn_->Execute(
      "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, codigodestino,"
      " FECHAHORAFINROMANEO) VALUES (8, 1008, 508, 2026, '106', '2026-03-04 20:00:00')");
  AgregarTropa(8, true);
  EXPECT_EQ(form_->lstTropas->Modelo().Clave(6), "D8");
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
  EXPECT_THAT(Tropas(), ::testing::IsSupersetOf(kSinCambios));
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
}

struct Parada {
  std::string nombre;
  std::function<void(GuardadoTest&)> preparar;
  std::string mensaje;
};

TEST_F(GuardadoTest, EveryStopLeavesNoFileAndNothingStamped) {
  const std::string kEstampado =
      "No se pudo actualizar el nro de envio de las tropas. Envie este error a el encargado de "
      "sistemas\r\n (b.id=1 OR b.id=2 OR b.id=3 OR b.id=4 OR b.id=5) ";
  const std::vector<Parada> paradas = {
      {"sin carpeta", [](GuardadoTest& t) { t.Campo("Carpeta")->setText("   "); },
       "Debe indicar la carpeta destino del archivo."},
      {"sin camara", [](GuardadoTest& t) { t.Campo("NUMERO_CAMARA")->setText(""); },
       "No tiene configurado el numero de camara según BOVRIX."},
      {"sin tropas",
       [](GuardadoTest& t) {
         for (int id = 1; id <= 6; ++id) t.Marcar(id, false);
       },
       "Debe seleccionar al menos una tropa!"},
      {"sin destino por defecto", [](GuardadoTest& t) { t.form_->cmbDestino->setCurrentIndex(0); },
       "No indico el destino por defecto"},
      {"tropa sin destino", [](GuardadoTest& t) { t.form_->chkDestinoDefault->setChecked(false); },
       "La tropa 1003 no tiene código de destino informado"},
      {"coma en un campo",
       [](GuardadoTest& t) {
         t.cn_->Execute("UPDATE V_MV_TROPA_ROMANEO SET conformacion='A,B' WHERE idtropa=1005");
       },
       "La tropa 1005 tiene una coma o un salto de línea en el campo conformacion. Corrija el dato "
       "antes de generar el archivo."},
      {"contusiones fuera de tabla",
       [](GuardadoTest& t) {
         t.cn_->Execute("UPDATE V_MV_TROPA_ROMANEO SET contusiones='21' WHERE idtropa=1002");
       },
       "La tropa 1002 tiene un valor de contusiones no válido (21) en la secuencia 1."},
      {"enviada por otro puesto",
       [](GuardadoTest& t) {
         adodb::Connection otra;
         otra.Open(t.db_->ConnectionString());
         otra.Execute("UPDATE V_MV_TROPA SET idEnvio=99 WHERE id=2");
       },
       "La tropa 1002 ya fue enviada. Vuelva a cargar las tropas."},
      {"estampado que falla",
       [](GuardadoTest& t) { t.Disparador("SELECT RAISE(ABORT, 'estampado rechazado');"); },
       kEstampado},
      {"estampado incompleto",
       [](GuardadoTest& t) { t.Disparador("SELECT RAISE(IGNORE) WHERE NEW.id = 2;"); }, kEstampado},
  };
  for (const auto& p : paradas) {
    SCOPED_TRACE(p.nombre);
    TearDown();
    SetUp();
    p.preparar(*this);
    std::vector<std::string> antes = Tropas();
    {
      testsupport::ScriptedPrompts prompts;
      prompts.ExpectMsgBox(p.mensaje, ui::kAnswerOk, ui::kInformation, "Aviso");
      form_->ActualizarDatos();
    }
    EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    EXPECT_EQ(Tropas(), antes);
    EXPECT_NE(form_->lblEstado->text(), "Finalizado.");
    if (p.nombre == "sin tropas") {
      EXPECT_EQ(form_->lblEstado->text(), "Debe seleccionar al menos una tropa!");
    }
  }
}

TEST_F(GuardadoTest, AnExistingFileIsLeftUntouched) {
  const std::string previo = "contenido de otro envio\r\n";
  std::ofstream(carpeta_ / "bovrix_532026973.CSV", std::ios::binary) << previo;
  const auto antes = Tropas();
  {
    // The server clock stays on the same second: after three more readings
    // the save gives up, and Ignore leaves as Abort does.
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(HasSubstr("ya existe"), ui::kAnswerIgnore);
    form_->ActualizarDatos();
  }
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"bovrix_532026973.CSV"});
  EXPECT_EQ(LeerArchivo(carpeta_ / "bovrix_532026973.CSV"), previo);
  EXPECT_EQ(Tropas(), antes);
  EXPECT_EQ(form_->lblEstado->text(), "");

  // With the clock running, the next second gives a new name.
  reloj_.Avanzar();
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();
  EXPECT_EQ(ArchivosEnCarpeta(),
            (std::vector<std::string>{"BOVRIX_532026974.csv", "bovrix_532026973.CSV"}));
  EXPECT_EQ(LeerArchivo(carpeta_ / "bovrix_532026973.CSV"), previo);
  EXPECT_EQ(LeerArchivo(carpeta_ / "BOVRIX_532026974.csv"),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
}

// Temporary files that a killed save left in the folder go at the next save;
// the folder's other files stay.
TEST_F(GuardadoTest, TemporaryFilesLeftByAKilledSaveAreRemoved) {
  for (const char* nombre : {".bovrix-a1B2c3", ".utbovrix-Q9w8E7.tmp", ".bovrix-notas.txt"}) {
    std::ofstream(carpeta_ / nombre) << "cortado";
  }
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();
  EXPECT_EQ(ArchivosEnCarpeta(), (std::vector<std::string>{".bovrix-notas.txt", kArchivo}));
}

using testsupport::AvisosConCarpeta;

// A folder the file cannot go to is refused before anything else is done:
// nothing stored, nothing asked of the lots. Retry looks again; Ignore
// leaves as Abort does.
TEST_F(GuardadoTest, AFolderThatCannotBeWrittenIsRefusedFirst) {
  std::ofstream(carpeta_ / "no-es-carpeta") << "x";
  const std::string kMensaje = " no existe o no se puede escribir";
  // /proc/sys is a folder nobody may write into, not even the superuser.
  const std::vector<std::string> carpetas = {(carpeta_ / "no-es-carpeta").string(),
                                             (carpeta_ / "falta").string() + "/", "relativa/",
                                             "/proc/sys"};
  const auto antes = Tropas();
  for (const std::string& carpeta : carpetas) {
    SCOPED_TRACE(carpeta);
    Campo("Carpeta")->setText(QString::fromStdString(carpeta));
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(HasSubstr("La carpeta " + carpeta + kMensaje), ui::kAnswerRetry)
        .ExpectMsgBox(HasSubstr("La carpeta " + carpeta + kMensaje), ui::kAnswerIgnore);
    form_->ActualizarDatos();
    prompts.VerifyAndClear();
  }
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"no-es-carpeta"});
  EXPECT_EQ(Tropas(), antes);
  EXPECT_EQ(Camara(), "<sin fila>");
}

// A share mounted late: Retry after the folder appeared goes on with the save.
TEST_F(GuardadoTest, RetryFindsAFolderThatAppearedMeanwhile) {
  const fs::path tarde = carpeta_ / "montada";
  Campo("Carpeta")->setText(QString::fromStdString(tarde.string()));
  AvisosConCarpeta avisos;
  avisos.alMostrar = [&] { fs::create_directory(tarde); };
  avisos.ExpectMsgBox(HasSubstr("no existe o no se puede escribir"), ui::kAnswerRetry);
  form_->ActualizarDatos();
  avisos.VerifyAndClear();
  EXPECT_TRUE(fs::exists(tarde / kArchivo));
}

// After a stop the label says why, not the lot the save was at.
TEST_F(GuardadoTest, AfterAStopTheLabelShowsTheStop) {
  cn_->Execute("UPDATE V_MV_TROPA SET idEnvio = 7 WHERE id = 2");
  testsupport::ScriptedPrompts prompts;
  const std::string kParada = "La tropa 1002 ya fue enviada. Vuelva a cargar las tropas.";
  prompts.ExpectMsgBox(kParada, ui::kAnswerOk);
  form_->ActualizarDatos();
  EXPECT_EQ(form_->lblEstado->text().toStdString(), kParada);
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
}

// Another program reading the database (a read transaction left open): the
// save stops with the lock message before any file is in the folder, and
// nothing is stored; once the other program is done, the save goes through.
TEST_F(GuardadoTest, AnotherProgramReadingGivesTheLockMessageBeforeAnyFile) {
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(db_->Path().c_str(), &otro), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(otro, "BEGIN; SELECT count(*) FROM V_MV_TROPA;", nullptr, nullptr, nullptr),
      SQLITE_OK);
  cn_->SetLockTimeout(1);
  std::vector<std::vector<std::string>> vistos;
  {
    AvisosConCarpeta avisos;
    avisos.alMostrar = [&] { vistos.push_back(ArchivosEnCarpeta()); };
    avisos.ExpectMsgBox(HasSubstr("usada por otro programa o puesto de trabajo"), ui::kAnswerAbort);
    form_->ActualizarDatos();
    avisos.VerifyAndClear();
  }
  EXPECT_THAT(vistos, ::testing::Each(::testing::IsEmpty()));
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
  EXPECT_EQ(Tropas(), kSinCambios);
  // The lock was told before anything was stored, the chamber number too.
  EXPECT_EQ(Camara(), "<sin fila>");

  sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(Camara(), "45");
}

// Another program writing (it holds the whole database): one lock message,
// before anything is stored; Abort ends the save there.
TEST_F(GuardadoTest, AnotherProgramWritingGivesOneLockMessageAndAbortEndsTheSave) {
  sqlite3* otro = nullptr;
  ASSERT_EQ(sqlite3_open(db_->Path().c_str(), &otro), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  cn_->SetLockTimeout(1);
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(HasSubstr("usada por otro programa o puesto de trabajo"),
                         ui::kAnswerAbort);
    form_->ActualizarDatos();
    prompts.VerifyAndClear();
  }
  sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(otro);
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
  EXPECT_EQ(Tropas(), kSinCambios);
  EXPECT_EQ(Camara(), "<sin fila>");
}

TEST_F(GuardadoTest, TwoSavesAtOnceGetTwoBatchNumbers) {
  // Two workstations, each with its own connection; the second starts while
  // the first holds its transaction open.
  data::DB_Dll puestoA, puestoB;
  for (data::DB_Dll* puesto : {&puestoA, &puestoB}) {
    auto cn = std::make_shared<adodb::Connection>();
    cn->Open(db_->ConnectionString());
    // The second waits for the first's lock by the program's clock, which
    // this test's server clock runs fast: a wait long enough for a slow
    // machine.
    cn->SetLockTimeout(120);
    puesto->SetCnn(cn);
    puesto->gOpenFlag = true;
    puesto->gEsAdmin = true;
  }
  auto pedido = [&](int64_t id) {
    PedidoGuardado p;
    p.carpeta = carpeta_.string();
    p.tropas = {id};
    p.opciones = {"45", false, ""};
    p.condicionSeleccion = " (b.id=" + std::to_string(id) + ") ";
    return p;
  };
  // The first save holds its transaction until the second one has set off.
  std::promise<void> enTransaccion;
  std::promise<void> segundoEnCamino;
  auto enCamino = segundoEnCamino.get_future();
  GuardadoFaena a(puestoA, [] { return kAhora; });
  a.progreso = [&, avisado = false](const std::string&) mutable {
    if (avisado) return;
    avisado = true;
    enTransaccion.set_value();
    enCamino.wait();
  };
  GuardadoFaena b(puestoB, [] { return kAhora.AddSeconds(1); });
  auto primero = std::async(std::launch::async, [&] { return a.Ejecutar(pedido(1)); });
  enTransaccion.get_future().wait();
  auto segundo = std::async(std::launch::async, [&] {
    segundoEnCamino.set_value();
    return b.Ejecutar(pedido(2));
  });
  const ResultadoGuardado ra = primero.get();
  const ResultadoGuardado rb = segundo.get();

  EXPECT_EQ(ra.nroEnvio, 8);
  EXPECT_EQ(rb.nroEnvio, 9);
  EXPECT_EQ(ArchivosEnCarpeta(),
            (std::vector<std::string>{"BOVRIX_532026973.csv", "BOVRIX_532026974.csv"}));
  const auto tropas = Tropas();
  EXPECT_EQ(tropas[0], "1|8|106");
  EXPECT_EQ(tropas[1], "2|9|104");
}

TEST_F(GuardadoTest, MoreThanAThousandLotsInOneSave) {
  constexpr int kTropas = 1200;
  form_->lstTropas->Vaciar();
  cn_->BeginTrans();
  for (int i = 0; i < kTropas; ++i) {
    const std::string id = std::to_string(100 + i);
    cn_->Execute(
        "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, codigodestino,"
        " FECHAHORAFINROMANEO) VALUES (" +
        id + ", " + id +
        ", 9, 2026, '106',"
        " '2026-03-04 20:00:00')");
    cn_->Execute(
        "INSERT INTO V_MV_TROPA_ROMANEO (idplanilla, idtropa, Secuencia, kgD, kgI,"
        " categoria, dientes) VALUES (9, " +
        id + ", 1, 50, 51, 'NO', 2)");
    AgregarTropa(100 + i, true);
  }
  cn_->CommitTrans();
  testsupport::ScriptedPrompts prompts;
  form_->ActualizarDatos();

  const std::string contenido = LeerArchivo(carpeta_ / kArchivo);
  EXPECT_EQ(std::count(contenido.begin(), contenido.end(), '\n'), 2 * kTropas);
  // The lines come by lot, in the lots' order, both halves of each lot.
  std::string esperado;
  for (int i = 0; i < kTropas; ++i)
    esperado += std::to_string(100 + i) + "," + std::to_string(100 + i) + ",";
  std::string primeros;
  for (std::size_t linea = 0; linea < contenido.size();) {
    primeros += contenido.substr(linea, contenido.find(',', linea) - linea + 1);
    linea = contenido.find('\n', linea) + 1;
  }
  EXPECT_EQ(primeros, esperado);
  auto rs = cn_->Execute("SELECT COUNT(*) FROM V_MV_TROPA WHERE idEnvio=8");
  EXPECT_EQ(rs->Fields()[0].Value().ToInt64(), kTropas);
}

TEST_F(GuardadoTest, BatchNumbersBeyondSixteenBitsAndTheirLimit) {
  cn_->Execute("UPDATE V_MV_TROPA SET idEnvio=32767 WHERE id=7");
  {
    testsupport::ScriptedPrompts prompts;
    form_->ActualizarDatos();
  }
  EXPECT_EQ(Tropas()[0], "1|32768|106");

  TearDown();
  SetUp();
  cn_->Execute("UPDATE V_MV_TROPA SET idEnvio=2147483647 WHERE id=7");
  FallaSinRastro(HasSubstr("Desbordamiento"));
}

TEST_F(GuardadoTest, AFailedCommitRemovesTheFile) {
  // The stamp leaves a row that breaks a deferred reference: the commit
  // itself fails, after the file was put in place.
  Script(
      "CREATE TABLE padre (id INTEGER PRIMARY KEY);"
      "CREATE TABLE hijo (x INTEGER REFERENCES padre(id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TRIGGER huerfano AFTER UPDATE OF idEnvio ON V_MV_TROPA WHEN NEW.idEnvio IS NOT NULL"
      " BEGIN INSERT INTO hijo VALUES (999); END;");
  cn_->Execute("PRAGMA foreign_keys = ON");
  FallaSinRastro(HasSubstr("FOREIGN KEY"));
}

// A disk whose flushes and no-replace renames a test answers: `alVaciar`
// runs at each flush (of a file, or of a folder) and `alRenombrar` at each
// no-replace rename; an answer other than 0 is the error number the call
// fails with, 0 lets the system's do it.
class DiscoGuionado : public basic::Disk {
 public:
  DiscoGuionado() { basic::SetDisk(this); }
  ~DiscoGuionado() override { basic::SetDisk(nullptr); }
  std::function<int(const std::string& ruta, bool carpeta)> alVaciar;
  std::function<int(const std::string& de, const std::string& a)> alRenombrar;
  int Sync(int fd, const std::string& ruta, bool carpeta) override {
    if (const int numero = alVaciar ? alVaciar(ruta, carpeta) : 0) return numero;
    return basic::Disk::Sync(fd, ruta, carpeta);
  }
  int RenameNoReplace(const std::string& de, const std::string& a) override {
    if (const int numero = alRenombrar ? alRenombrar(de, a) : 0) return numero;
    return basic::Disk::RenameNoReplace(de, a);
  }
};

// A folder whose file system keeps no locks (a share without a lock
// manager): the save refuses it at once, naming the lock's error, before
// anything is asked of the database, and leaves nothing in it. The
// transactional part alone, given such a folder, stops before its commit.
TEST_F(GuardadoTest, AFolderWithoutLocksIsRefusedNamingTheLocksError) {
  class SinBloqueos : public basic::Disk {
   public:
    SinBloqueos() { basic::SetDisk(this); }
    ~SinBloqueos() override { basic::SetDisk(nullptr); }
    int Lock(int, const std::string&) override { return ENOLCK; }
  } disco;
  FallaSinRastro(HasSubstr("La carpeta " + carpeta_.string() +
                           "/ no admite bloqueos de archivos (No hay bloqueos disponibles)"));
  GuardadoFaena guardado(data::gDB_Dll(), [] { return kAhora; });
  PedidoGuardado pedido;
  pedido.carpeta = carpeta_.string();
  pedido.tropas = {1, 2};
  pedido.opciones = {"45", false, ""};
  try {
    guardado.Ejecutar(pedido);
    ADD_FAILURE() << "saved";
  } catch (const basic::RuntimeError& e) {
    EXPECT_THAT(e.Description(), HasSubstr("la carpeta no admite bloqueos de archivos: No hay "
                                           "bloqueos disponibles"));
  }
  EXPECT_EQ(Tropas(), kSinCambios);
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
}

// The pending file, or its folder, that cannot be flushed before the commit
// stops the save: nothing committed, nothing left.
TEST_F(GuardadoTest, APendingFileOrFolderThatCannotBeFlushedBeforeTheCommitStopsTheSave) {
  for (const bool carpeta : {false, true}) {
    SCOPED_TRACE(carpeta ? "folder" : "file");
    TearDown();
    SetUp();
    DiscoGuionado disco;
    disco.alVaciar = [&](const std::string&, bool deCarpeta) {
      return deCarpeta == carpeta ? EIO : 0;
    };
    FallaSinRastro(HasSubstr("Error de acceso a la ruta o el archivo: " + carpeta_.string()));
  }
}

// Another workstation's save of the same second is writing its file: the
// name its pending file will take is not chosen again.
TEST_F(GuardadoTest, TheNameALiveSavesPendingFileWillTakeIsNotChosenAgain) {
  const fs::path pendiente = carpeta_ / NombrePendiente(kArchivo, 99, {6}, 1);
  std::ofstream(pendiente, std::ios::binary) << "en curso\r\n";
  const int fd = open(pendiente.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  reloj_.Avanzar();
  {
    testsupport::ScriptedPrompts prompts;
    form_->ActualizarDatos();
  }
  close(fd);
  const auto archivos = ArchivosEnCarpeta();
  ASSERT_EQ(archivos.size(), 2u);
  EXPECT_EQ(archivos[0], pendiente.filename().string());
  EXPECT_EQ(LeerArchivo(pendiente), "en curso\r\n");
  EXPECT_NE(archivos[1], kArchivo);
  EXPECT_EQ(LeerArchivo(carpeta_ / archivos[1]),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
}

// A file of the chosen name appears between the choice and the rename
// (another workstation in the same second): the save's file takes another
// free name, and the closing message names it.
TEST_F(GuardadoTest, AFileWhoseNameIsTakenBeforeItsRenameTakesAnotherAndTheOperatorIsTold) {
  const std::string ajeno = "de otro puesto\r\n";
  DiscoGuionado disco;
  disco.alVaciar = [&](const std::string& ruta, bool carpeta) {
    if (!carpeta && LeerNombrePendiente(fs::path(ruta).filename().string())) {
      std::ofstream(carpeta_ / kArchivo, std::ios::binary) << ajeno;
    }
    return 0;
  };
  reloj_.Avanzar();
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(HasSubstr("ya estaba en uso"), ui::kAnswerOk, ui::kInformation, "Aviso");
  form_->ActualizarDatos();
  const auto archivos = ArchivosEnCarpeta();
  ASSERT_EQ(archivos.size(), 2u);
  EXPECT_EQ(archivos[0], kArchivo);
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ajeno);
  EXPECT_EQ(LeerArchivo(carpeta_ / archivos[1]),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"El nombre " + std::string(kArchivo) +
                                                      " ya estaba en uso en " + carpeta_.string() +
                                                      ": el archivo del envío 8 se grabó como " +
                                                      archivos[1] + "."});
  EXPECT_EQ(Tropas()[0], "1|8|106");
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
}

// From its write until it has its name, the save's file is held: another
// workstation that settles the folder at the very moment the file takes its
// name after the commit leaves it to the save, which names it as chosen and
// has nothing to tell.
TEST_F(GuardadoTest, TheSavesFileIsHeldWhileItTakesItsName) {
  data::DB_Dll otro;
  auto cn = std::make_shared<adodb::Connection>();
  cn->Open(db_->ConnectionString());
  otro.SetCnn(cn);
  otro.gOpenFlag = true;
  int vistos = 0;
  bool tomado = false;
  std::vector<AvisoGuardado> avisosDelOtro;
  DiscoGuionado disco;
  disco.alRenombrar = [&](const std::string& de, const std::string&) {
    if (!LeerNombrePendiente(fs::path(de).filename().string()) || vistos++ > 0) return 0;
    const int fd = open(de.c_str(), O_RDONLY | O_CLOEXEC);
    tomado = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    avisosDelOtro = RecuperarArchivosPendientes(otro, carpeta_.string(), [] { return kAhora; });
    return 0;
  };
  {
    testsupport::ScriptedPrompts prompts;
    form_->ActualizarDatos();
  }
  EXPECT_GE(vistos, 1);
  EXPECT_FALSE(tomado);
  EXPECT_THAT(avisosDelOtro, ::testing::IsEmpty());
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  EXPECT_EQ(Tropas()[0], "1|8|106");
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
}

// Once the stamps are committed the save is a save: a folder that cannot be
// flushed after the rename is a warning, and a file that cannot take its
// name stays pending, told, until the next settle puts it in place.
TEST_F(GuardadoTest, AfterTheCommitAFailingFlushOrRenameIsToldAndTheSaveStands) {
  struct Caso {
    const char* nombre;
    std::function<void(DiscoGuionado&)> preparar;
    std::string aviso;
    bool enSuLugar;  // the file under its name right after the save
  };
  const std::vector<Caso> casos = {
      {"folder flush",
       [this](DiscoGuionado& d) {
         d.alVaciar = [this](const std::string&, bool carpeta) {
           return carpeta && fs::exists(carpeta_ / kArchivo) ? EIO : 0;
         };
       },
       "El envío 8 se grabó en el archivo " + std::string(kArchivo) +
           ", pero la carpeta no pudo asegurarse en el disco (",
       true},
      {"rename",
       [](DiscoGuionado& d) {
         d.alRenombrar = [](const std::string&, const std::string&) { return EIO; };
       },
       "El envío 8 quedó grabado, pero su archivo no pudo tomar el nombre " +
           std::string(kArchivo) + " (",
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    {
      DiscoGuionado disco;
      c.preparar(disco);
      testsupport::ScriptedPrompts prompts;
      prompts.ExpectMsgBox(HasSubstr(c.aviso), ui::kAnswerOk, ui::kInformation, "Aviso");
      form_->ActualizarDatos();
      prompts.VerifyAndClear();
    }
    EXPECT_EQ(Tropas()[0], "1|8|106");
    EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
    ASSERT_EQ(ArchivosEnCarpeta().size(), 1u);
    EXPECT_EQ(ArchivosEnCarpeta()[0] == kArchivo, c.enSuLugar);
    // The next settle (the form's next start) leaves it in place.
    EXPECT_THAT(
        RecuperarArchivosPendientes(data::gDB_Dll(), carpeta_.string(), [] { return kAhora; }),
        ::testing::IsEmpty());
    EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
    EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo),
              LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  }
}

// On SQL Server the batch number is read under an update lock held to the
// end of the transaction, the lot without destination takes the default
// once, and the stamp names each lot once and only while it is unsent.
TEST(GuardadoSqlServer, BatchNumberUnderLockAndOneStampPerLot) {
  testsupport::FakeDbScope fake(kAhora);
  basic::ScopedRegional regional{basic::RegionalProfile::Plant()};
  data::DB_Dll db;
  auto cn = std::make_shared<adodb::Connection>();
  cn->Open("PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;");
  db.SetCnn(cn);
  db.gOpenFlag = true;
  db.gEsAdmin = true;

  adodb::FakeServer& server = fake.Server("PLANTA");
  server.OnStatement("MAX(idEnvio)", adodb::FakeResult({"envio"}, {{basic::Variant(int32_t{41})}}));
  server.OnStatement("IS NOT NULL", adodb::FakeResult({"IdTropa"}));
  const auto fila = [](int32_t secuencia) {
    return std::vector<basic::Variant>{int32_t{12},
                                       int32_t{1001},
                                       secuencia,
                                       basic::Currency::FromRaw(1202500),
                                       basic::Currency::FromRaw(1235000),
                                       std::string("NO"),
                                       int32_t{7},
                                       std::string("B"),
                                       std::string(""),
                                       *basic::Date::FromParts(2026, 3, 4, 18, 30),
                                       int32_t{2026},
                                       std::string("j"),
                                       std::string("0"),
                                       std::string("2")};
  };
  server.OnStatement(
      "UNION ALL", adodb::FakeResult({"id", "idtropa", "Secuencia", "kgD", "kgI", "categoria",
                                      "dientes", "especie", "codigodestino", "fechahorafinromaneo",
                                      "periodo", "conformacion", "contusiones", "terminacion"},
                                     {fila(1), fila(2)}));
  server.OnStatementAffecting("SET CODIGODESTINO", 1);
  server.OnStatementAffecting("SET idEnvio=", 1);

  std::string plantilla = (fs::temp_directory_path() / "bovrix-sqlserver-XXXXXX").string();
  ASSERT_NE(mkdtemp(plantilla.data()), nullptr);
  // A save killed after its commit left its file pending: batch 41 stamped
  // lots 3 and 5, and the row of its mark stands. It is settled under the
  // batch number's lock, before this save's own lines are read.
  server.OnStatement("CLAVE='envio-41-00c0ffee0000abcd'",
                     adodb::FakeResult({"VALOR", "valoraux"},
                                       {{basic::Variant(std::string("BOVRIX_432026183000.csv")),
                                         basic::Variant(basic::Null)}}));
  server.OnStatement(
      "WHERE idEnvio=41",
      adodb::FakeResult({"id", "IdTropa"},
                        {{basic::Variant(int32_t{5}), basic::Variant(int32_t{1005})},
                         {basic::Variant(int32_t{3}), basic::Variant(int32_t{1003})}}));
  std::ofstream(fs::path(plantilla) /
                    NombrePendiente("BOVRIX_432026183000.csv", 41, {3, 5}, 0x00c0ffee0000abcdull),
                std::ios::binary)
      << "de la tanda 41\r\n";
  PedidoGuardado pedido;
  pedido.carpeta = plantilla;
  pedido.tropas = {12};
  pedido.opciones = {"45", true, "107"};
  pedido.condicionSeleccion = " (b.id=12) ";
  GuardadoFaena guardado(db, [] { return kAhora; });
  const ResultadoGuardado r = guardado.Ejecutar(pedido);

  EXPECT_EQ(r.nroEnvio, 42);
  EXPECT_EQ(r.estampadas, std::vector<int64_t>{12});
  const auto& enviadas = server.Statements();
  ASSERT_EQ(enviadas.size(), 9u);
  EXPECT_EQ(enviadas[0], "SELECT MAX(idEnvio) as envio FROM V_MV_TROPA WITH (UPDLOCK, HOLDLOCK)");
  EXPECT_EQ(enviadas[1],
            "SELECT VALOR, valoraux FROM TA_CONFIGURACION WITH (READCOMMITTED) WHERE "
            "CLAVE='envio-41-00c0ffee0000abcd' AND GRUPO='UTBOVRIX'");
  EXPECT_EQ(enviadas[2],
            "SELECT id, IdTropa FROM V_MV_TROPA WITH (READCOMMITTED) WHERE idEnvio=41");
  EXPECT_THAT(enviadas[3], HasSubstr("WHERE id IN (12) AND idEnvio IS NOT NULL"));
  EXPECT_THAT(enviadas[4], ::testing::EndsWith(" ORDER BY id, origen, Secuencia"));
  EXPECT_EQ(enviadas[5], "UPDATE V_MV_TROPA SET CODIGODESTINO='107' WHERE ID=12");
  EXPECT_EQ(enviadas[6], "UPDATE V_MV_TROPA SET idEnvio=42 WHERE id IN (12) AND idEnvio IS NULL");
  // The save's mark, in the stamps' transaction: the earlier saves of
  // batch 42, should there be any (all their lots released), marked so,
  // and the row of this save's own mark.
  EXPECT_EQ(enviadas[7],
            "UPDATE TA_CONFIGURACION SET valoraux='LIBERADO' WHERE (CLAVE LIKE 'envio-42-%' AND "
            "GRUPO='UTBOVRIX') OR (CLAVE='ENVIO_42' AND GRUPO='ENVIOS_BOVRIX')");
  EXPECT_THAT(enviadas[8],
              ::testing::MatchesRegex("INSERT INTO TA_CONFIGURACION \\(CLAVE, GRUPO, VALOR, "
                                      "PoliticaNegocio\\) VALUES \\('envio-42-[0-9a-f]{16}', "
                                      "'UTBOVRIX', 'BOVRIX_532026973.csv', 0\\)"));
  EXPECT_THAT(server.Committed(), ::testing::Contains(enviadas[8]));
  EXPECT_THAT(server.Calls(), ::testing::ElementsAre("Open", "BeginTrans", "CommitTrans"));
  EXPECT_EQ(LeerArchivo(fs::path(plantilla) / "BOVRIX_432026183000.csv"), "de la tanda 41\r\n");
  EXPECT_EQ(LeerArchivo(fs::path(plantilla) / kArchivo),
            "1001,1,04/03/2026,2026,8D - NO,2,1,123.50,45,107,1157,J2,0\r\n"
            "1001,1,04/03/2026,2026,8D - NO,2,1,120.25,45,107,1157,J2,0\r\n"
            "1001,1,04/03/2026,2026,8D - NO,2,2,123.50,45,107,1157,J2,0\r\n"
            "1001,1,04/03/2026,2026,8D - NO,2,2,120.25,45,107,1157,J2,0\r\n");
  fs::remove_all(plantilla);
}

// A save stopped (a lot sent meanwhile by another workstation) whose
// rollback the server refuses past the wait, on a driver that will not drop
// the session with its transaction open: the stop's message says that its
// work was not undone and the server keeps its locks. A rollback taken leaves
// the message as it is.
TEST(GuardadoSqlServer, AStopWhoseRollbackNothingCouldMakeSaysSo) {
  const std::string parada = "La tropa 1012 ya fue enviada. Vuelva a cargar las tropas.";
  for (const bool retenida : {false, true}) {
    SCOPED_TRACE(retenida ? "rollback owed" : "rollback taken");
    testsupport::FakeDbScope fake(kAhora);
    data::DB_Dll db;
    auto cn = std::make_shared<adodb::Connection>();
    cn->Open("PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;");
    cn->SetLockTimeout(0);
    db.SetCnn(cn);
    db.gOpenFlag = true;
    adodb::FakeServer& server = fake.Server("PLANTA");
    server.OnStatement("MAX(idEnvio)",
                       adodb::FakeResult({"envio"}, {{basic::Variant(int32_t{41})}}));
    server.OnStatement("IS NOT NULL",
                       adodb::FakeResult({"IdTropa"}, {{basic::Variant(int32_t{1012})}}));
    if (retenida) {
      server.RefuseDisconnects(true);
      server.FailRollbacks(1000, adodb::Diagnostic{"HY000", 0, "rollback refused", "fake"});
    }
    std::string carpeta = (fs::temp_directory_path() / "bovrix-retenida-XXXXXX").string();
    ASSERT_NE(mkdtemp(carpeta.data()), nullptr);
    PedidoGuardado pedido;
    pedido.carpeta = carpeta;
    pedido.tropas = {12};
    pedido.opciones = {"45", false, ""};
    GuardadoFaena guardado(db, [] { return kAhora; });
    try {
      guardado.Ejecutar(pedido);
      ADD_FAILURE() << "saved";
    } catch (const ParadaGuardado& p) {
      EXPECT_EQ(p.mensaje,
                retenida ? parada + "\r\n\r\n" + adodb::kTextoTransaccionRetenida : parada);
    }
    EXPECT_EQ(cn->RollbackOwed(), retenida);
    EXPECT_TRUE(fs::is_empty(carpeta));
    fs::remove_all(carpeta);
    server.RefuseDisconnects(false);
    server.FailRollbacks(0, adodb::Diagnostic{"HY000", 0, "rollback refused", "fake"});
    cn->Close();
  }
}

}  // namespace
}  // namespace bovrix
