// The request-files form on a fresh embedded database, offscreen, with the
// prompts scripted: the list of notes, the request files byte for byte, the
// notes that must leave their old file alone, the date check, the keys and
// the toolbar.
#include "bovrix/frm_ut_bovrix2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/window_look.h"
#include "bovrix_support.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_prompts.h"
#include "platform/ui/trelmo.h"
#include "support/fake_db.h"
#include "support/file_size_limit.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace bovrix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::LeerArchivo;

const char* const kA = "0001-00000101";
const char* const kB = "0001-00000102";
const char* const kSinFecha = "0001-00000104";
const char* const kComilla = "0001-0000010'6";
const char* const kRango[] = {"01/03/2025", "31/03/2025"};

// Notes of March 2025: A and B (the two expected files), one with a row that
// has no date at all, one with a quote in its number, one without stock rows;
// an invoice that shares A's number, and a note of February.
const char* const kDatos[] = {
    "INSERT INTO V_MV_cpte (TC, IdComprobante, FECHA, NOMBRE) VALUES"
    " ('RM','0001-00000101','2025-03-05 00:00:00','Frigorifico Norte'),"
    " ('RM','0001-00000102','2025-03-06 00:00:00','Carniceria Sur'),"
    " ('RM','0001-00000103','2025-03-06 00:00:00','Sin stock'),"
    " ('RM','0001-00000104','2025-03-07 00:00:00','Sin fecha'),"
    " ('RM','0001-0000010''6','2025-03-31 00:00:00','Con comilla'),"
    " ('FC','0001-00000105','2025-03-05 00:00:00','Factura'),"
    " ('RM','0001-00000099','2025-02-28 00:00:00','Febrero')",
    // Lot 19 is missing; lot 21 exists on another sheet; lot 22 has no end
    // of weighing.
    "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, FechaDte, FECHAHORAFINROMANEO)"
    " VALUES (1, 17, 501, '2025-03-05 00:00:00', '2025-03-05 18:30:00'),"
    " (2, 18, 502, '2025-03-05 00:00:00', '2025-03-05 23:59:59'),"
    " (3, 20, 503, '2024-02-29 00:00:00', '2024-02-29 10:00:00'),"
    " (4, 21, 599, '2025-03-01 00:00:00', '2025-03-01 10:00:00'),"
    " (5, 22, 505, '2025-03-07 00:00:00', NULL)",
    "INSERT INTO V_MV_TROPA_STOCK (NROREMITO, Secuencia, IdTropa, idplanilla, Fecha, congelado)"
    " VALUES ('0001-00000101', 3, 18, 502, '2025-03-09 00:00:00', 1),"
    " ('0001-00000101', 1, 17, 501, '2025-03-09 00:00:00', 0),"
    " ('0001-00000101', 2, 19, 509, '2025-03-04 00:00:00', NULL),"
    " ('0001-00000102', 1, 20, 503, '2025-03-06 00:00:00', 1),"
    " ('0001-00000102', 2, 21, 504, '2025-03-06 08:15:00', 1),"
    " ('0001-00000102', 3, 22, 505, '2025-03-07 00:00:00', 0),"
    " ('0001-00000104', 1, 17, 501, NULL, 0),"
    " ('0001-00000104', 2, 99, 599, NULL, 0),"
    " ('0001-0000010''6', 1, 17, 501, NULL, 0),"
    " ('0001-00000105', 1, 17, 501, NULL, 0),"
    " ('0001-00000099', 1, 17, 501, NULL, 0)",
};

const std::string kCabecera =
    "tropa,fechaFaena, fechaElaboracion,fechaCongelamiento,fechaVencimiento,lote\r\n";

void Escribir(const fs::path& ruta, const std::string& texto) {
  std::ofstream(ruta, std::ios::binary) << texto;
}

std::string Esperado(const std::string& remito) {
  return LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix2" / ("RM_" + remito + ".csv"));
}

class FrmUTBovrix2Test : public testsupport::PruebaFormularioBovrix<FrmUTBovrix2> {
 public:
  void SetUp() override {
    basic::SetClock(&reloj_);
    Preparar({std::begin(kDatos), std::end(kDatos)}, "bovrix2-salida");
  }

  void TearDown() override {
    Desmontar();
    basic::SetEventYield(nullptr);
    basic::SetClock(nullptr);
  }

  void Cargar(const std::string& desde = kRango[0], const std::string& hasta = kRango[1]) {
    Campo("FECHA_DESDE")->setText(QString::fromStdString(desde));
    Campo("FECHA_HASTA")->setText(QString::fromStdString(hasta));
    form_->cmdCargarEnviadas_Click();
  }

  void Marcar(const std::string& remito) {
    for (int i = 0; i < form_->lstRemitos->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = form_->lstRemitos->topLevelItem(i);
      if (item->text(0).toStdString() == remito) {
        item->setCheckState(0, Qt::Checked);
        return;
      }
    }
    ADD_FAILURE() << "no item for note " << remito;
  }

  // Folder field as the operator typed it (no trailing separator).
  std::string Carpeta() {
    const std::string texto = carpeta_.string();
    Campo("Carpeta")->setText(QString::fromStdString(texto));
    return texto;
  }

  std::string Archivo(const std::string& remito) {
    return LeerArchivo(carpeta_ / ("RM_" + remito + ".csv"));
  }

  testsupport::PinnedClock reloj_{*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)};
  testsupport::ScriptedPrompts prompts_;
};

// ---- The list of notes -------------------------------------------------------

TEST_F(FrmUTBovrix2Test, ListsTheRmNotesOfTheRangeThatHaveStockRowsOncePerNote) {
  Cargar();
  Cargar();  // a second load replaces the list

  // Text, date, name, key and note number of every item.
  std::vector<std::string> items;
  for (int i = 0; i < form_->lstRemitos->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = form_->lstRemitos->topLevelItem(i);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    items.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" +
                     item->data(0, FrmUTBovrix2::kRolClave).toString() + "|" +
                     item->data(0, FrmUTBovrix2::kRolRemito).toString())
                        .toStdString());
  }
  std::sort(items.begin(), items.end());
  const std::vector<std::string> esperados = {
      "0001-0000010'6|31/03/2025|Con comilla|RM0001-0000010'6|0001-0000010'6",
      "0001-00000101|05/03/2025|Frigorifico Norte|RM0001-00000101|0001-00000101",
      "0001-00000102|06/03/2025|Carniceria Sur|RM0001-00000102|0001-00000102",
      "0001-00000104|07/03/2025|Sin fecha|RM0001-00000104|0001-00000104",
  };
  EXPECT_EQ(items, esperados);
  EXPECT_TRUE(prompts_.Records().empty());
}

// While the list loads the window paints what it holds so far, but what the
// operator does with the mouse or the keyboard waits for the end of the
// load, and is taken then.
TEST_F(FrmUTBovrix2Test, TheListPaintsWhileItLoadsAndLeavesTheOperatorsInputForAfter) {
  // A quarter of a second goes by at every reading of the clock.
  class Reloj : public testsupport::PinnedClock {
   public:
    using PinnedClock::PinnedClock;
    int64_t MonotonicMs() override { return ms_ += 250; }

   private:
    int64_t ms_ = 0;
  } reloj(reloj_.Now());
  basic::SetClock(&reloj);
  // The program's own yield to the message loop, as start-up installs it.
  ui::InstalarBucleEventos();
  form_->show();
  QApplication::processEvents();
  testsupport::EntradaDuranteTrabajo entrada(*form_, form_->lstRemitos->viewport());
  Cargar();
  EXPECT_EQ(form_->lstRemitos->topLevelItemCount(), 4);
  ASSERT_TRUE(entrada.movido);
  EXPECT_GT(entrada.pinturas, 0);
  EXPECT_EQ(entrada.entradasDurante, 0);
  EXPECT_TRUE(entrada.EsperarEntrada());
  basic::SetClock(&reloj_);
}

// A note dated with a time on the last day of the range is listed; one of
// the day after is not.
TEST_F(FrmUTBovrix2Test, NotesWithATimeOnTheLastDayAreListed) {
  cn_->Execute(
      "INSERT INTO V_MV_cpte (TC, IdComprobante, FECHA, NOMBRE) VALUES"
      " ('RM','0001-00000201','2025-03-31 10:00:00','Hoy a las diez'),"
      " ('RM','0001-00000202','2025-04-01 00:00:00','Manana')");
  cn_->Execute(
      "INSERT INTO V_MV_TROPA_STOCK (NROREMITO, Secuencia, IdTropa, idplanilla, Fecha, congelado)"
      " VALUES ('0001-00000201', 1, 17, 501, NULL, 0), ('0001-00000202', 1, 17, 501, NULL, 0)");
  Cargar("31/03/2025", "31/03/2025");
  std::vector<std::string> remitos;
  for (int i = 0; i < form_->lstRemitos->topLevelItemCount(); ++i) {
    remitos.push_back(form_->lstRemitos->topLevelItem(i)->text(0).toStdString());
  }
  std::sort(remitos.begin(), remitos.end());
  EXPECT_EQ(remitos, (std::vector<std::string>{"0001-0000010'6", "0001-00000201"}));
}

TEST_F(FrmUTBovrix2Test, DateCheckCompletesTheFieldsAndRefusesBadRanges) {
  struct Caso {
    const char* desde;
    const char* hasta;
    bool valido;
    const char* finalDesde;
    const char* finalHasta;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"", "", true, "16/03/2026", "16/03/2026", nullptr},  // the server's day
      {"", "05/03/2025", true, "05/03/2025", "05/03/2025", nullptr},
      {"05/03/2025", "", true, "05/03/2025", "05/03/2025", nullptr},
      {"05/03/2025", "05/03/2025", true, "05/03/2025", "05/03/2025", nullptr},
      {"31/02/2025", "05/03/2025", false, "31/02/2025", "05/03/2025",
       "Las fechas ingresadas son incorrectas"},
      {"06/03/2025", "05/03/2025", false, "06/03/2025", "05/03/2025",
       "La fecha hasta no puede ser menor a la fecha desde"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.desde) + " - " + caso.hasta);
    if (caso.mensaje) prompts_.ExpectMsgBox(caso.mensaje, ui::kAnswerOk, ui::kInformation, "Aviso");
    Campo("FECHA_DESDE")->setText(caso.desde);
    Campo("FECHA_HASTA")->setText(caso.hasta);
    std::string desde, hasta;
    EXPECT_EQ(form_->validaFechasInterfaz(desde, hasta), caso.valido);
    EXPECT_EQ(desde, caso.finalDesde);
    EXPECT_EQ(hasta, caso.finalHasta);
    prompts_.VerifyAndClear();
  }
}

TEST_F(FrmUTBovrix2Test, ABadRangeLeavesTheListAsItWas) {
  Cargar();
  const int antes = form_->lstRemitos->topLevelItemCount();
  ASSERT_GT(antes, 0);
  prompts_.ExpectMsgBox("Las fechas ingresadas son incorrectas", ui::kAnswerOk);
  Cargar("31/02/2025", "05/03/2025");
  EXPECT_EQ(form_->lstRemitos->topLevelItemCount(), antes);
}

// ---- The request files -------------------------------------------------------

TEST_F(FrmUTBovrix2Test, WritesTheTickedNotesByteForByteAndTheSameFilesAgain) {
  Cargar();
  Escribir(carpeta_ / ("RM_" + std::string(kSinFecha) + ".csv"), "sin marcar\r\n");
  Marcar(kA);
  Marcar(kB);
  const std::string carpeta = Carpeta();
  for (int vez = 1; vez <= 2; ++vez) {
    SCOPED_TRACE(vez);
    prompts_.ExpectTimedMessage("se han generado los archivos en la carpeta " + carpeta, 0,
                                "ATENCION", 2);
    form_->ActualizarDatos();
    EXPECT_EQ(Archivo(kA), Esperado(kA));
    EXPECT_EQ(Archivo(kB), Esperado(kB));
    // The unticked note's old file is neither removed nor rewritten, and no
    // temporary file is left behind.
    EXPECT_EQ(Archivo(kSinFecha), "sin marcar\r\n");
    EXPECT_EQ(ArchivosEnCarpeta(),
              (std::vector<std::string>{"RM_0001-00000101.csv", "RM_0001-00000102.csv",
                                        "RM_0001-00000104.csv"}));
    EXPECT_THAT(form_->lblEstado->text().toStdString(),
                HasSubstr("Procesando remito 0001-0000010"));
  }
  // Still ticked after the save.
  for (int i = 0; i < form_->lstRemitos->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = form_->lstRemitos->topLevelItem(i);
    const bool marcado = item->text(0) == kA || item->text(0) == kB;
    EXPECT_EQ(item->checkState(0) == Qt::Checked, marcado);
  }
}

TEST_F(FrmUTBovrix2Test, ANoteNumberWithAQuoteFindsItsRows) {
  Cargar();
  Marcar(kComilla);
  Carpeta();
  prompts_.ExpectTimedMessage(HasSubstr("se han generado los archivos"));
  form_->ActualizarDatos();
  EXPECT_EQ(Archivo(kComilla), kCabecera + "17,05/03/2025,05/03/2025,,20/03/2025,\r\n");
}

TEST_F(FrmUTBovrix2Test, ANoteWithoutRowsLeavesItsOldFileAndNothingIsClaimed) {
  Cargar();
  cn_->Execute("DELETE FROM V_MV_TROPA_STOCK WHERE NROREMITO='0001-00000102'");
  const fs::path viejo = carpeta_ / "RM_0001-00000102.csv";
  Escribir(viejo, "anterior\r\n");
  const auto hora = fs::last_write_time(viejo);
  Marcar(kB);
  Carpeta();
  prompts_.ExpectTimedMessage("No se generó ningún archivo.", 0, "ATENCION", 2);
  form_->ActualizarDatos();
  EXPECT_EQ(LeerArchivo(viejo), "anterior\r\n");
  EXPECT_EQ(fs::last_write_time(viejo), hora);
}

TEST_F(FrmUTBovrix2Test, ADatelessRowKeepsThatNotesOldFileAndTheOtherNotesGoOn) {
  Cargar();
  Escribir(carpeta_ / ("RM_" + std::string(kSinFecha) + ".csv"), "anterior\r\n");
  Marcar(kSinFecha);
  Marcar(kA);
  const std::string carpeta = Carpeta();
  prompts_.ExpectMsgBox(
      "El remito 0001-00000104 tiene la secuencia 2 sin fecha de faena ni fecha de stock.",
      ui::kAnswerOk, ui::kInformation, "Aviso");
  prompts_.ExpectTimedMessage("se han generado los archivos en la carpeta " + carpeta +
                              "\r\nNo se generaron los archivos de estos remitos: " + kSinFecha);
  form_->ActualizarDatos();
  EXPECT_EQ(Archivo(kSinFecha), "anterior\r\n");
  EXPECT_EQ(Archivo(kA), Esperado(kA));
}

TEST_F(FrmUTBovrix2Test, MessagesWithoutFilesToWrite) {
  Cargar();
  // A blank folder field.
  prompts_.ExpectMsgBox("Debe indicar la carpeta destino del archivo.", ui::kAnswerOk,
                        ui::kInformation, "Aviso");
  Marcar(kA);
  Campo("Carpeta")->setText("   ");
  form_->ActualizarDatos();
  prompts_.VerifyAndClear();

  // Nothing ticked.
  prompts_.ExpectTimedMessage("No se generó ningún archivo.", 0, "ATENCION", 2);
  for (int i = 0; i < form_->lstRemitos->topLevelItemCount(); ++i) {
    form_->lstRemitos->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  }
  Carpeta();
  form_->ActualizarDatos();
  EXPECT_TRUE(ArchivosEnCarpeta().empty());
}

TEST_F(FrmUTBovrix2Test, AFileThatCannotBeWrittenIsReportedAndTheAnswerDecides) {
  struct Caso {
    const char* nombre;
    int respuesta;
    bool mensajeFinal;
  };
  // Ignore goes on with the next note; Abort stops the run without the
  // closing box.
  const Caso casos[] = {{"ignore", ui::kAnswerIgnore, true}, {"abort", ui::kAnswerAbort, false}};
  Cargar();
  Marcar(kA);
  Marcar(kB);
  // A folder stands where each note's file goes.
  const std::vector<std::string> ocupados = {"RM_" + std::string(kA) + ".csv",
                                             "RM_" + std::string(kB) + ".csv"};
  for (const std::string& nombre : ocupados) fs::create_directory(carpeta_ / nombre);
  Carpeta();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prompts_.ExpectMsgBox(HasSubstr("RM_"), caso.respuesta);
    if (caso.respuesta == ui::kAnswerIgnore) {
      prompts_.ExpectMsgBox(HasSubstr("RM_"), caso.respuesta);
    }
    if (caso.mensajeFinal) {
      prompts_.ExpectTimedMessage(
          "No se generó ningún archivo.\r\nNo se generaron los archivos de estos remitos: " +
          std::string(kA) + ", " + kB);
    }
    form_->ActualizarDatos();
    prompts_.VerifyAndClear();
    EXPECT_EQ(form_->lblEstado->text(), "");
  }
  EXPECT_EQ(ArchivosEnCarpeta(), ocupados);
}

// After Ignore on a note whose file could not be written, the closing
// message names it beside the folder of the files that were.
TEST_F(FrmUTBovrix2Test, AfterIgnoreTheClosingMessageNamesTheNotesNotWritten) {
  Cargar();
  Marcar(kA);
  Marcar(kB);
  fs::create_directory(carpeta_ / ("RM_" + std::string(kA) + ".csv"));
  const std::string carpeta = Carpeta();
  prompts_.ExpectMsgBox(HasSubstr("RM_" + std::string(kA)), ui::kAnswerIgnore);
  prompts_.ExpectTimedMessage("se han generado los archivos en la carpeta " + carpeta +
                                  "\r\nNo se generaron los archivos de estos remitos: " + kA,
                              0, "ATENCION", 2);
  form_->ActualizarDatos();
  EXPECT_EQ(Archivo(kB), Esperado(kB));
}

// A folder the files cannot go to is refused before any note is looked up:
// one message, nothing written. Retry looks again; Ignore ends the run with
// its closing message, which names every ticked note as not written; Abort
// ends it without one.
TEST_F(FrmUTBovrix2Test, AFolderThatCannotTakeTheFilesIsRefusedFirst) {
  Cargar();
  Marcar(kA);
  Marcar(kB);
  Escribir(carpeta_ / "no-es-carpeta", "x");
  // /proc/sys is a folder nobody may write into, not even the superuser.
  const std::vector<std::string> carpetas = {
      (carpeta_ / "no-es-carpeta").string(), (carpeta_ / "falta").string() + "/",
      (carpeta_ / "no-es-carpeta" / "dentro").string(), "relativa/", "/proc/sys"};
  for (const std::string& carpeta : carpetas) {
    SCOPED_TRACE(carpeta);
    Campo("Carpeta")->setText(QString::fromStdString(carpeta));
    const std::string mensaje = "La carpeta " + carpeta + " no existe o no se puede escribir";
    prompts_.ExpectMsgBox(HasSubstr(mensaje), ui::kAnswerRetry)
        .ExpectMsgBox(HasSubstr(mensaje), ui::kAnswerIgnore)
        .ExpectTimedMessage(
            "No se generó ningún archivo.\r\nNo se generaron los archivos de "
            "estos remitos: " +
                std::string(kA) + ", " + kB,
            0, "ATENCION", 2);
    form_->ActualizarDatos();
    prompts_.VerifyAndClear();
    prompts_.ExpectMsgBox(HasSubstr(mensaje), ui::kAnswerAbort);
    form_->ActualizarDatos();
    prompts_.VerifyAndClear();
  }
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"no-es-carpeta"});

  // A share mounted late: Retry after the folder appeared writes the file.
  testsupport::AvisosConCarpeta avisos;
  const fs::path tarde = carpeta_ / "montada";
  Campo("Carpeta")->setText(QString::fromStdString(tarde.string()));
  avisos.alMostrar = [&] { fs::create_directory(tarde); };
  avisos.ExpectMsgBox(HasSubstr("no existe o no se puede escribir"), ui::kAnswerRetry);
  avisos.ExpectTimedMessage("se han generado los archivos en la carpeta " + tarde.string());
  form_->ActualizarDatos();
  avisos.VerifyAndClear();
  EXPECT_EQ(LeerArchivo(tarde / ("RM_" + std::string(kA) + ".csv")), Esperado(kA));
  EXPECT_EQ(LeerArchivo(tarde / ("RM_" + std::string(kB) + ".csv")), Esperado(kB));
}

// A disk that fills up while a note's file is written: the note is reported,
// its old file stays byte for byte, no temporary file is left, and no success
// is claimed for it.
TEST_F(FrmUTBovrix2Test, AFullDiskKeepsTheOldFileAndClaimsNothing) {
  Cargar();
  Marcar(kA);
  Carpeta();
  const std::string viejo = "anterior\r\n17,01/01/2025,01/01/2025,,16/01/2025,\r\n";
  Escribir(carpeta_ / ("RM_" + std::string(kA) + ".csv"), viejo);
  prompts_.ExpectMsgBox(HasSubstr("RM_0001-00000101.csv"), ui::kAnswerIgnore);
  prompts_.ExpectTimedMessage(
      "No se generó ningún archivo.\r\nNo se generaron los archivos de estos remitos: " +
          std::string(kA),
      0, "ATENCION", 2);
  {
    testsupport::LimiteTamanoArchivo lleno(100);  // the new file is 204 bytes
    form_->ActualizarDatos();
  }
  prompts_.VerifyAndClear();
  EXPECT_EQ(Archivo(kA), viejo);
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"RM_0001-00000101.csv"});
}

// A temporary file that a killed run left in the folder goes at the next run;
// other files stay.
TEST_F(FrmUTBovrix2Test, TemporaryFilesLeftByAKilledRunAreRemoved) {
  Cargar();
  Marcar(kA);
  const std::string carpeta = Carpeta();
  for (const char* nombre : {"RM_0001-00000101.csv.Ab3dE9", ".utbovrix-x1Y2z3.tmp"}) {
    Escribir(carpeta_ / nombre, "cortado");
  }
  Escribir(carpeta_ / "RM_0001-00000101.csv.bak", "copia");
  prompts_.ExpectTimedMessage("se han generado los archivos en la carpeta " + carpeta);
  form_->ActualizarDatos();
  EXPECT_EQ(ArchivosEnCarpeta(),
            (std::vector<std::string>{"RM_0001-00000101.csv", "RM_0001-00000101.csv.bak"}));
}

TEST_F(FrmUTBovrix2Test, AFailingLotLookUpIsAskedAgainOnRetryAndIgnoreKeepsTheOldFile) {
  Cargar();
  Marcar(kA);
  Carpeta();
  Escribir(carpeta_ / ("RM_" + std::string(kA) + ".csv"), "anterior\r\n");
  cn_->Execute("ALTER TABLE V_MV_TROPA RENAME TO V_MV_TROPA_OTRA");
  // Each failed look-up: the data layer's own box (left with Abort), then
  // the form's report, answered Retry the first time and Ignore the second.
  for (int respuesta : {ui::kAnswerRetry, ui::kAnswerIgnore}) {
    prompts_.ExpectMsgBox(HasSubstr("Ha ocurrido el Siguiente Error"), ui::kAnswerAbort);
    prompts_.ExpectMsgBox(HasSubstr("v_mv_tropa where idtropa = 17 and idplanillamatanza = 501"),
                          respuesta);
  }
  prompts_.ExpectTimedMessage(
      "No se generó ningún archivo.\r\nNo se generaron los archivos de estos remitos: " +
      std::string(kA));
  form_->ActualizarDatos();
  ASSERT_GE(prompts_.Records().size(), 2u);
  EXPECT_THAT(prompts_.Records()[1].title, HasSubstr("ActualizarDatos"));
  EXPECT_EQ(Archivo(kA), "anterior\r\n");
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"RM_0001-00000101.csv"});
}

// ---- The lines ---------------------------------------------------------------

TEST(SolicitudLineTest, DatesOfALine) {
  struct Caso {
    const char* tropa;
    basic::Date faena;
    bool congelado;
    const char* linea;
  };
  const Caso casos[] = {
      {"17", *basic::Date::FromParts(2025, 3, 5), false, "17,05/03/2025,05/03/2025,,20/03/2025,"},
      {"17", *basic::Date::FromParts(2025, 3, 5), true,
       "17,05/03/2025,05/03/2025,05/03/2025,05/03/2026,"},
      // Frozen: twelve months, not 365 days (2024 is a leap year).
      {"21", *basic::Date::FromParts(2023, 3, 5), true,
       "21,05/03/2023,05/03/2023,05/03/2023,05/03/2024,"},
      {"20", *basic::Date::FromParts(2024, 2, 29), true,
       "20,29/02/2024,29/02/2024,29/02/2024,28/02/2025,"},
      // The time of day does not count; the days run over the month's end.
      {"8", *basic::Date::FromParts(2025, 12, 20, 23, 59, 59), false,
       "8,20/12/2025,20/12/2025,,04/01/2026,"},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(LineaSolicitud({caso.tropa, caso.faena, caso.congelado}), caso.linea);
  }
}

TEST(SolicitudLineTest, SlaughterDateFromTheLotElseFromTheStockRow) {
  const basic::Variant lote(*basic::Date::FromParts(2025, 3, 5, 18, 30));
  const basic::Variant stock(*basic::Date::FromParts(2025, 3, 4));
  EXPECT_EQ(FechaFaenaSolicitud(lote, stock), basic::Date::FromParts(2025, 3, 5));
  EXPECT_EQ(FechaFaenaSolicitud(basic::Variant(basic::NullValue{}), stock), stock.AsDate());
  EXPECT_EQ(FechaFaenaSolicitud(basic::Variant(""), stock), stock.AsDate());
  EXPECT_EQ(
      FechaFaenaSolicitud(basic::Variant(basic::NullValue{}), basic::Variant(basic::NullValue{})),
      std::nullopt);
}

TEST(SolicitudLineTest, ANoteNumberThatWouldLeaveTheFolderIsNoFileName) {
  EXPECT_EQ(NombreArchivoSolicitud("0001-00000101"), "RM_0001-00000101.csv");
  for (const char* remito : {"../x", "a\\b", "/etc/x"}) {
    EXPECT_THROW(NombreArchivoSolicitud(remito), basic::RuntimeError) << remito;
  }
}

// ---- Window, keys and toolbar ------------------------------------------------

void Tecla(QWidget* destino, int tecla, const QString& texto = {}) {
  QKeyEvent pulsada(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
  QApplication::sendEvent(destino, &pulsada);
}

TEST_F(FrmUTBovrix2Test, ShownWithoutParentItLoadsAndTheKeysBehave) {
  FrmUTBovrix2 form;  // as start-up creates it
  form.show();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), "Generar Archivo de SOLICITUD");
  EXPECT_FALSE(form.Trelmo1->MostrarPrimero());
  EXPECT_FALSE(form.Trelmo1->MostrarAnterior());
  EXPECT_FALSE(form.Trelmo1->MostrarSiguiente());
  EXPECT_FALSE(form.Trelmo1->MostrarUltimo());
  EXPECT_FALSE(form.Trelmo1->MostrarImprimir());

  QLineEdit* carpeta = form.txtfields[0];
  QLineEdit* desde = form.txtfields[1];
  QLineEdit* hasta = form.txtfields[2];
  EXPECT_EQ(ui::DataField(carpeta), "Carpeta");

  // Enter moves from a date to the next field, not out of the folder field.
  desde->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), desde);
  EXPECT_EQ(form.CampoActual(), 1);
  Tecla(desde, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), hasta);
  carpeta->setFocus();
  Tecla(carpeta, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), carpeta);

  // The look-up option follows the field of every key.
  Tecla(carpeta, Qt::Key_A, "a");
  EXPECT_FALSE(form.Trelmo1->TieneConsulta());
  EXPECT_EQ(carpeta->text(), "a");
  Tecla(hasta, Qt::Key_1, "1");
  EXPECT_TRUE(form.Trelmo1->TieneConsulta());

  // Date fields take digits and the separator only.
  hasta->clear();
  Tecla(hasta, Qt::Key_0, "0");
  Tecla(hasta, Qt::Key_X, "x");
  Tecla(hasta, Qt::Key_Minus, "-");
  Tecla(hasta, Qt::Key_3, "3");
  EXPECT_EQ(hasta->text(), "0/3");

  // A toolbar key typed in a field goes to the toolbar: F2 saves.
  carpeta->clear();
  prompts_.ExpectMsgBox("Debe indicar la carpeta destino del archivo.", ui::kAnswerOk);
  Tecla(carpeta, Qt::Key_F2);
}

TEST_F(FrmUTBovrix2Test, TheFieldsTheUserLeftComeBackAtTheNextLoad) {
  data::gUsuarioActual = "ana";
  testsupport::RecordingProcess proceso;
  basic::SetProcess(&proceso);
  {
    FrmUTBovrix2 form;
    form.show();
    QApplication::processEvents();
    EXPECT_NE(app::PanelBarraEstado(form.sbStatusBar, "SERVER"), nullptr);
    form.txtfields[0]->setText("/srv/bovrix/");
    form.txtfields[1]->setText("01/03/2025");
    form.txtfields[2]->setText("31/03/2025");
    form.close();  // the unload saves, then ends the program
  }
  EXPECT_EQ(proceso.ends, std::vector<int>{0});
  basic::SetProcess(nullptr);

  FrmUTBovrix2 otra;
  otra.show();
  QApplication::processEvents();
  EXPECT_EQ(otra.txtfields[0]->text(), "/srv/bovrix/");
  EXPECT_EQ(otra.txtfields[1]->text(), "01/03/2025");
  EXPECT_EQ(otra.txtfields[2]->text(), "31/03/2025");
  data::gUsuarioActual.clear();
}

// The list of notes has check boxes: its column widths are never given back.
TEST_F(FrmUTBovrix2Test, TheListOfNotesKeepsItsOwnColumnWidths) {
  data::gUsuarioActual = "ana";
  testsupport::RecordingProcess proceso;
  basic::SetProcess(&proceso);
  int ancho = 0;
  {
    FrmUTBovrix2 form;
    form.show();
    QApplication::processEvents();
    ancho = form.lstRemitos->columnWidth(0);
    form.lstRemitos->setColumnWidth(0, ancho + 77);
    form.close();
  }
  basic::SetProcess(nullptr);
  EXPECT_EQ(proceso.ends, std::vector<int>{0});

  FrmUTBovrix2 otra;
  otra.show();
  QApplication::processEvents();
  EXPECT_EQ(otra.lstRemitos->columnWidth(0), ancho);
  data::gUsuarioActual.clear();
}

TEST_F(FrmUTBovrix2Test, ToolbarKeysFolderChooserAndLookUp) {
  // "grabar" in lower case saves.
  prompts_.ExpectMsgBox("Debe indicar la carpeta destino del archivo.", ui::kAnswerOk);
  QString clave = "grabar";
  form_->Trelmo1_BotonPulsado(clave);
  for (const char* nada : {"NUEVO", "BORRAR", "OTRA"}) {
    clave = nada;
    form_->Trelmo1_BotonPulsado(clave);
  }

  // The folder chooser: a chosen folder arrives with its separator, a
  // cancelled one leaves the field as it was.
  prompts_.ExpectPickFolder("/srv/bovrix", "Seleccionar Directorio");
  prompts_.ExpectPickFolder(std::nullopt);
  form_->CmdDestino_Click();
  EXPECT_EQ(Campo("Carpeta")->text(), "/srv/bovrix/");
  form_->CmdDestino_Click();
  EXPECT_EQ(Campo("Carpeta")->text(), "/srv/bovrix/");

  // "CONSULTAR": the date picker in a date field, a cancelled picker keeps
  // the date; the folder field has no look-up and keeps its text.
  form_->txtfields_GotFocus(1);
  prompts_.ExpectPickDate(basic::Date::FromParts(2025, 3, 5));
  prompts_.ExpectPickDate(std::nullopt);
  clave = "CONSULTAR";
  form_->Trelmo1_BotonPulsado(clave);
  EXPECT_EQ(Campo("FECHA_DESDE")->text(), "05/03/2025");
  form_->Trelmo1_BotonPulsado(clave);
  EXPECT_EQ(Campo("FECHA_DESDE")->text(), "05/03/2025");
  form_->txtfields_GotFocus(0);
  form_->Trelmo1_BotonPulsado(clave);
  EXPECT_EQ(Campo("Carpeta")->text(), "/srv/bovrix/");

  // "CERRAR" ends the program.
  testsupport::RecordingProcess proceso;
  basic::SetProcess(&proceso);
  clave = "Cerrar";
  EXPECT_THROW(form_->Trelmo1_BotonPulsado(clave), basic::ProgramEnded);
  basic::SetProcess(nullptr);
  EXPECT_EQ(proceso.ends, std::vector<int>{0});
}

}  // namespace
}  // namespace bovrix
