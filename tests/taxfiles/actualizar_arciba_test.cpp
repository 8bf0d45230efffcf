// The month's ARCIBA file on a fresh embedded database, compared byte for
// byte with the expected file.
#include "taxfiles/actualizar_arciba.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"
#include "taxfiles_support.h"

namespace taxfiles {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string Libro(const char* fecha, const char* tc, const char* suc, const char* num,
                  const char* letra, const char* cuenta, const char* nombre, const char* total,
                  const char* neto, const char* iva, const char* ibtos, const char* perc) {
  return std::string(
             "INSERT INTO LibroIvaVentas (Fecha,TC,Sucursal,Numero,letra,CUENTA,CabNombre,"
             "fechasubdiario,LIVA_TOTAL,liva_impnetograv,LIVA_ImpNetoNGrav,Liva_ImpIva,"
             "Liva_ImpIva2,Liva_ImpIva3,Liva_ImpIva4,Liva_Ret_IBtos,Liva_Ret_Perc) VALUES ('") +
         fecha + "','" + tc + "','" + suc + "','" + num + "','" + letra + "','" + cuenta + "','" +
         nombre + "','" + fecha + "'," + total + "," + neto + ",0," + iva + ",0,0,0," + ibtos +
         "," + perc + ")";
}

// Three vouchers of February 2024 (a perception on an invoice whose voucher
// has two complements, a retention whose journal has no header account, a
// perception without a journal entry) and five rows the file leaves out.
const std::vector<std::string> kDatos = {
    "INSERT INTO MA_CUENTASADIC VALUES ('C1','1','30-11111111-1','1',NULL)",
    "INSERT INTO MA_CUENTASADIC VALUES ('C2','2','20-22222222-2','5',NULL)",
    "INSERT INTO MA_CUENTASADIC VALUES ('C3','1','30-33333333-3','4',NULL)",
    "INSERT INTO MA_CUENTASOBS VALUES ('C1','00',NULL,'NO')",
    "INSERT INTO MA_CUENTASOBS VALUES ('C3','07',NULL,'SI')",
    Libro("2024-02-05 00:00:00", "FC", "0001", "00000001", "A", "C1", "Peña Ñandú SA", "1240",
          "1000", "210", "30", "0"),
    Libro("2024-02-10 00:00:00", "ND", "0001", "00000002", "B", "C2", "Almacén Río", "1225", "1000",
          "210", "-10", "25"),
    Libro("2024-02-29 00:00:00", "FC", "0002", "00000003", "B", "C3", "Cooperativa Unión", "1240",
          "1000", "210", "30", "0"),
    Libro("2024-02-15 00:00:00", "NC", "0001", "00000004", "A", "C1", "Nota", "1240", "1000", "210",
          "30", "0"),
    Libro("2024-02-16 00:00:00", "FC", "0001", "00000005", "A", "C1", "Centavo", "0.01", "1000",
          "0", "0.01", "0"),
    Libro("2024-02-12 00:00:00", "FC", "0001", "00000006", "A", "C1", "Sin IB", "1210", "1000",
          "210", "0", "0"),
    Libro("2024-03-01 00:00:00", "FC", "0001", "00000007", "A", "C1", "Marzo", "1240", "1000",
          "210", "30", "0"),
    Libro("2024-01-31 00:00:00", "FC", "0001", "00000008", "A", "C1", "Enero", "1240", "1000",
          "210", "30", "0"),
    "INSERT INTO V_MV_cpte (TC,IdComprobante,IDCOMPLEMENTO,CUENTA,CodCpteAfip) "
    "VALUES ('FC','000100000001A',0,'C1','201')",
    "INSERT INTO V_MV_cpte (TC,IdComprobante,IDCOMPLEMENTO,CUENTA,CodCpteAfip) "
    "VALUES ('FC','000100000001A',1,'C1','001')",
    "INSERT INTO MV_ASIENTOS (TC,SUCURSAL,NUMERO,LETRA,SECUENCIA,CabCuenta,cabCuit,cabcondiva,"
    "CUENTA) VALUES ('FC','0001','00000001','A',1,'C1','30-11111111-1','1','C1')",
    "INSERT INTO MV_ASIENTOS (TC,SUCURSAL,NUMERO,LETRA,SECUENCIA,CabCuenta,cabCuit,cabcondiva,"
    "CUENTA) VALUES ('FC','0001','00000001','A',2,'X','99999999999','4','4110')",
    "INSERT INTO MV_ASIENTOS (TC,SUCURSAL,NUMERO,LETRA,SECUENCIA,CabCuenta,cabCuit,cabcondiva,"
    "CUENTA) VALUES ('nd','0001','00000002','b',1,' ',NULL,NULL,' c2 ')",
};

class ActualizarArcibaTest : public PruebaConBase {
 protected:
  void SetUp() override {
    Preparar(kDatos);
    SetAbrirLogArciba([this](const std::string& ruta) { abiertos_.push_back(ruta); });
  }
  void TearDown() override {
    data::gConfidencialidad = false;
    SetAbrirLogArciba(nullptr);
    Desmontar();
  }

  ParametrosArciba Febrero() const {
    return {2, "2024", "01/02/2024", "29/02/2024", carpeta_.string()};
  }

  std::vector<std::string> abiertos_;
};

TEST_F(ActualizarArcibaTest, ThreeVouchersReplaceTheOlderFile) {
  {
    std::ofstream viejo(carpeta_ / "arciba_feb024.txt");
    viejo << "old";
  }
  testsupport::ScriptedPrompts prompts;
  prompts
      .ExpectTimedMessage(
          "Se han generado los archivos en : " + carpeta_.string() +
              " pero se detectaron errores, por favor corrija los mismos y vuelva a generar el "
              "archivo! ",
          std::nullopt, "Aviso al operador!!!", 5)
      .ExpectTimedMessage("Finalizado", std::nullopt, "Aviso", 5);
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());

  EXPECT_EQ(r.registros, 3);
  EXPECT_EQ(r.omitidos, 0);
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta_)) nombres.push_back(e.path().filename());
  EXPECT_THAT(nombres, ::testing::ElementsAre("ARCIBA_FEB024.TXT"));
  const std::string archivo = LeerBytes(carpeta_ / "ARCIBA_FEB024.TXT");
  EXPECT_EQ(archivo.size(), 684u);
  EXPECT_EQ(archivo, LeerBytes(fs::path(UTB_FIXTURES_DIR) / "taxfiles" / "ARCIBA_FEB024.TXT"));

  // The voucher without a journal entry is named in the log, which is opened.
  ASSERT_EQ(abiertos_.size(), 1u);
  EXPECT_EQ(abiertos_[0], r.log);
  const std::string log = LeerBytes(r.log);
  EXPECT_THAT(log, HasSubstr("29/02/2024  FC  0002 00000003 B  Sin asiento contable\r\n"));
  EXPECT_THAT(log, HasSubstr("29/02/2024  FC  0002 00000003 B  Sin CUIT del cliente\r\n"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);

  // Two runs, the same bytes.
  testsupport::ScriptedPrompts otra;
  otra.ExpectTimedMessage(HasSubstr("pero se detectaron errores")).ExpectTimedMessage("Finalizado");
  ActualizarArciba(Febrero(), data::gDB_Dll());
  EXPECT_EQ(LeerBytes(carpeta_ / "ARCIBA_FEB024.TXT"), archivo);
}

// A run killed while the file is being written leaves its complete
// temporary file in the folder; the next run takes it away.
TEST_F(ActualizarArcibaTest, TheTemporaryFileOfAKilledRunGoesWithTheNextRun) {
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The killed program: its own connection; it ends as soon as the file
    // is complete in the folder, before it takes its name.
    struct Muerte : basic::Disk {
      int Sync(int, const std::string& path, bool folder) override {
        if (!folder && path.find(".utbovrix-") != std::string::npos) _exit(0);
        return 0;
      }
    } muerte;
    basic::SetDisk(&muerte);
    auto cn = std::make_shared<adodb::Connection>();
    cn->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn);
    testsupport::ScriptedPrompts prompts;
    ActualizarArciba(Febrero(), data::gDB_Dll());
    _exit(1);
  }
  int estado = 0;
  ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  std::vector<std::string> dejados;
  for (const auto& e : fs::directory_iterator(carpeta_)) dejados.push_back(e.path().filename());
  ASSERT_EQ(dejados.size(), 1u);
  EXPECT_EQ(dejados[0].rfind(".utbovrix-", 0), 0u);
  EXPECT_EQ(LeerBytes(carpeta_ / dejados[0]),
            LeerBytes(fs::path(UTB_FIXTURES_DIR) / "taxfiles" / "ARCIBA_FEB024.TXT"));

  testsupport::ScriptedPrompts prompts;
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  ActualizarArciba(Febrero(), data::gDB_Dll());
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta_)) nombres.push_back(e.path().filename());
  EXPECT_THAT(nombres, ::testing::ElementsAre("ARCIBA_FEB024.TXT"));
}

TEST_F(ActualizarArcibaTest, ACleanMonthGetsTheSuccessNotice) {
  cn_->Execute("DELETE FROM LibroIvaVentas WHERE Numero='00000003'");
  testsupport::ScriptedPrompts prompts;
  prompts
      .ExpectTimedMessage(
          "Se han generado satisfactoriamente los archivos en : " + carpeta_.string(), std::nullopt,
          "Aviso al operador!!!", 5)
      .ExpectTimedMessage("Finalizado", std::nullopt, "Aviso", 5);
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
  EXPECT_EQ(r.registros, 2);
  EXPECT_TRUE(r.log.empty());
  EXPECT_TRUE(abiertos_.empty());
  EXPECT_EQ(LeerBytes(carpeta_ / "ARCIBA_FEB024.TXT").size(), 456u);
}

TEST_F(ActualizarArcibaTest, AUserWhoIsNoAdministratorReadsTheJournalThroughItsSynonym) {
  data::gDB_Dll().gEsAdmin = false;
  data::gConfidencialidad = true;
  cn_->Execute("DROP VIEW SS_MV_ASIENTOS");
  cn_->Execute("CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE TC<>'ND'");
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
  EXPECT_EQ(r.registros, 3);
  // The retention's journal line is hidden from this user: no tax number.
  EXPECT_THAT(basic::FromWindows1252(LeerBytes(r.log)),
              HasSubstr("10/02/2024  ND  0001 00000002 B  Sin asiento contable"));
}

TEST_F(ActualizarArcibaTest, RowsThatCannotBeWrittenAreNamedAndNoRowsNoFile) {
  cn_->Execute("UPDATE LibroIvaVentas SET liva_impnetograv=0 WHERE Numero='00000001'");
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
  EXPECT_EQ(r.registros, 2);
  EXPECT_EQ(r.omitidos, 1);
  EXPECT_THAT(basic::FromWindows1252(LeerBytes(r.log)),
              HasSubstr("05/02/2024  FC  0001 00000001 A  Neto gravado en cero: no se puede "
                        "calcular la alícuota (no se informó)"));
  EXPECT_EQ(LeerBytes(carpeta_ / "ARCIBA_FEB024.TXT").size(), 456u);

  // No row that can be written: no file, and no claim of one.
  fs::remove(carpeta_ / "ARCIBA_FEB024.TXT");
  cn_->Execute("UPDATE LibroIvaVentas SET liva_impnetograv=0");
  testsupport::ScriptedPrompts otra;
  otra.ExpectTimedMessage(HasSubstr("No se generó el archivo")).ExpectTimedMessage("Finalizado");
  const ResultadoArciba vacio = ActualizarArciba(Febrero(), data::gDB_Dll());
  EXPECT_EQ(vacio.registros, 0);
  EXPECT_FALSE(fs::exists(carpeta_ / "ARCIBA_FEB024.TXT"));
}

// An installed program run by an ordinary user, without TEMP: the problems
// log goes to the next temporary folder the environment names, never to the
// program's folder, which that user cannot write (here a path under a file,
// which nobody can write into).
TEST_F(ActualizarArcibaTest, WithoutTempTheProblemsLogGoesToTheNextTemporaryFolder) {
  cn_->Execute("UPDATE LibroIvaVentas SET liva_impnetograv=0 WHERE Numero='00000001'");
  const fs::path programa = carpeta_ / "programa";
  std::ofstream(programa) << "no es una carpeta";
  const fs::path temporal = carpeta_ / "tmpdir";
  fs::create_directories(temporal);
  basic::testing::FakeHost host;
  host.program_folder = programa.string();
  host.env = {{"TMPDIR", temporal.string()}};
  basic::SetHost(&host);
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
  basic::SetHost(nullptr);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(fs::path(r.log).parent_path(), temporal / ("utbovrix-" + std::to_string(geteuid())));
  EXPECT_TRUE(fs::path(r.log).filename().string().ends_with("ERROR_ARCIBA.LOG"));
  EXPECT_THAT(basic::FromWindows1252(LeerBytes(r.log)), HasSubstr("Neto gravado en cero"));
  EXPECT_EQ(abiertos_, std::vector<std::string>{r.log});
}

TEST_F(ActualizarArcibaTest, NoRowsNoFile) {
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox("NO HAY DATOS PARA LISTAR!!!", ui::kOkOnly, ui::kCritical,
                       "Aviso al operador!!!");
  ParametrosArciba p{4, "2023", "01/04/2023", "30/04/2023", carpeta_.string()};
  ActualizarArciba(p, data::gDB_Dll());
  EXPECT_TRUE(fs::is_empty(carpeta_));
}

TEST_F(ActualizarArcibaTest, ChecksOfTheForm) {
  struct Caso {
    ParametrosArciba p;
    std::string mensaje;
  };
  const std::string c = carpeta_.string();
  const std::vector<Caso> casos = {
      {{2, "2024", "01/02/2024", "29/02/2024", " "},
       "Debe indicar la carpeta destino del archivo."},
      {{0, "2024", "01/02/2024", "29/02/2024", c},
       "Debe seleccionar un cuatrimestre a informar!!! "},
      {{-1, "2024", "01/02/2024", "29/02/2024", c},
       "Debe seleccionar un cuatrimestre a informar!!! "},
      {{2, "", "01/02/2024", "29/02/2024", c},
       "Debe seleccionar el Año del cuatrimestre a informar!!! "},
      {{2, "abc", "01/02/2024", "29/02/2024", c},
       "Debe seleccionar el Año del cuatrimestre a informar!!! "},
      {{2, "1899", "01/02/1899", "28/02/1899", c}, "Debe informar un AÑO VALIDO!!! "},
      {{2, "2051", "01/02/2051", "28/02/2051", c}, "Debe informar un AÑO VALIDO!!! "},
      {{2, "2024", "", "29/02/2024", c}, "Las fechas ingresadas son incorrectas"},
      {{2, "2024", "01/02/2024", "30/02/2024", c}, "Las fechas ingresadas son incorrectas"},
      {{2, "2024", "29/02/2024", "01/02/2024", c}, "Las fechas ingresadas son incorrectas"},
      {{2, "2024", "01/02/2024'--", "29/02/2024", c}, "Las fechas ingresadas son incorrectas"},
  };
  for (const auto& caso : casos) {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(caso.mensaje, ui::kOkOnly, ui::kCritical, "AVISO AL OPERADOR");
    ActualizarArciba(caso.p, data::gDB_Dll());
  }
  EXPECT_TRUE(fs::is_empty(carpeta_));
}

// The first and the last year the check lets through: the run goes on to
// the selection, which finds no voucher of those months.
TEST_F(ActualizarArcibaTest, TheYears1900And2050PassTheCheck) {
  const std::string c = carpeta_.string();
  for (const ParametrosArciba& p : {ParametrosArciba{2, "1900", "01/02/1900", "28/02/1900", c},
                                    ParametrosArciba{12, "2050", "01/12/2050", "31/12/2050", c}}) {
    SCOPED_TRACE(p.anio);
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox("NO HAY DATOS PARA LISTAR!!!", ui::kOkOnly, ui::kCritical,
                         "Aviso al operador!!!");
    ActualizarArciba(p, data::gDB_Dll());
  }
  EXPECT_TRUE(fs::is_empty(carpeta_));
}

TEST_F(ActualizarArcibaTest, AFolderThatCannotBeWrittenLeavesNoFileAndNoNotice) {
  ParametrosArciba p = Febrero();
  p.carpeta = (carpeta_ / "no-such-folder").string();
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(HasSubstr("no-such-folder"), ui::kAnswerIgnore);
  const ResultadoArciba r = ActualizarArciba(p, data::gDB_Dll());
  EXPECT_TRUE(r.archivo.empty());
  EXPECT_TRUE(abiertos_.empty());
}

// The problems log of a day lies in the temporary folder that every user
// shares, as in /tmp; the list of another user's run of the same day is
// there already, not ours to write (another user's file in a folder where
// only a file's owner may replace it). Each user's list goes to a folder of
// that user's own, readable by that user alone, and the other list stays.
class ListaDeErroresTest : public ActualizarArcibaTest {
 protected:
  void SetUp() override {
    ActualizarArcibaTest::SetUp();
    basic::SetClock(&reloj_);
    temporal_ = carpeta_ / "tmp";
    fs::create_directory(temporal_);
    fs::permissions(temporal_, fs::perms::all | fs::perms::sticky_bit);
    // The error log of a refused folder goes to this user's state folder,
    // which must be the test's own and not the real home.
    fs::create_directory(carpeta_ / "home");
    host_.env = {{"TEMP", temporal_.string()}, {"HOME", (carpeta_ / "home").string()}};
    basic::SetHost(&host_);
    // Two of the month's vouchers, one of them without a journal entry.
    cn_->Execute("DELETE FROM LibroIvaVentas WHERE Numero='00000002'");
  }
  void TearDown() override {
    basic::SetHost(nullptr);
    basic::SetClock(nullptr);
    ActualizarArcibaTest::TearDown();
  }

  fs::path Propia() const { return temporal_ / ("utbovrix-" + std::to_string(geteuid())); }

  static constexpr const char* kNombre = "16032026ERROR_ARCIBA.LOG";
  testsupport::PinnedClock reloj_{*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)};
  basic::testing::FakeHost host_;
  fs::path temporal_;
};

TEST_F(ListaDeErroresTest, AnotherUsersListOfTheSameDayStaysAndOursIsOurOwn) {
  const fs::path ajena = temporal_ / kNombre;
  std::ofstream(ajena) << "lista de otro usuario\r\n";
  fs::permissions(ajena, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool otroDueno = geteuid() == 0 && chown(ajena.c_str(), 4242, 4242) == 0;

  testsupport::ScriptedPrompts prompts;
  prompts.ExpectTimedMessage(HasSubstr("pero se detectaron errores, por favor corrija"))
      .ExpectTimedMessage("Finalizado");
  const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());

  EXPECT_EQ(r.registros, 2);
  EXPECT_EQ(r.log, (Propia() / kNombre).string());
  EXPECT_EQ(abiertos_, std::vector<std::string>{r.log});
  EXPECT_THAT(LeerBytes(r.log), HasSubstr("FC  0002 00000003 B  Sin asiento contable"));
  struct stat carpeta {};
  ASSERT_EQ(lstat(Propia().c_str(), &carpeta), 0);
  EXPECT_TRUE(S_ISDIR(carpeta.st_mode));
  EXPECT_EQ(carpeta.st_mode & 07777, 0700u);
  EXPECT_EQ(carpeta.st_uid, geteuid());
  struct stat lista {};
  ASSERT_EQ(stat(r.log.c_str(), &lista), 0);
  EXPECT_EQ(lista.st_mode & 07777, 0600u);
  // The other user's list, untouched.
  EXPECT_EQ(LeerBytes(ajena), "lista de otro usuario\r\n");
  struct stat otra {};
  ASSERT_EQ(stat(ajena.c_str(), &otra), 0);
  if (otroDueno) {
    EXPECT_EQ(otra.st_uid, 4242u);
  }

  // The next run of the day replaces our own list, still private.
  testsupport::ScriptedPrompts otraVez;
  otraVez.ExpectTimedMessage(HasSubstr("pero se detectaron errores"))
      .ExpectTimedMessage("Finalizado");
  EXPECT_EQ(ActualizarArciba(Febrero(), data::gDB_Dll()).log, r.log);
  ASSERT_EQ(stat(r.log.c_str(), &lista), 0);
  EXPECT_EQ(lista.st_mode & 07777, 0600u);
}

// What stands where our own folder goes and could be another user's doing
// (a link to elsewhere, a file, a folder others may enter, another user's
// folder) is refused and said; after Ignore the operator is shown the
// problems, never sent to correct a list that does not exist, and nothing is
// written through the link.
TEST_F(ListaDeErroresTest, AnOwnFolderThatIsNotSafeIsRefusedAndTheProblemsAreShown) {
  const fs::path destino = carpeta_ / "destino-del-enlace";
  struct Caso {
    const char* nombre;
    std::function<bool()> preparar;  // false when it cannot be set up here
    const char* motivo;
  };
  const std::vector<Caso> casos = {
      {"link",
       [&] {
         fs::create_directory(destino);
         fs::permissions(destino, fs::perms::owner_all);
         fs::create_directory_symlink(destino, Propia());
         return true;
       },
       "no es una carpeta"},
      {"file",
       [&] {
         std::ofstream(Propia()) << "x";
         return true;
       },
       "no es una carpeta"},
      {"open to others",
       [&] {
         fs::create_directory(Propia());
         fs::permissions(Propia(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
         return true;
       },
       "otros usuarios pueden entrar en ella (permisos 0755; deben ser 0700)"},
      {"another user's",
       [&] {
         fs::create_directory(Propia());
         fs::permissions(Propia(), fs::perms::owner_all);
         return geteuid() == 0 && chown(Propia().c_str(), 4242, 4242) == 0;
       },
       "pertenece a otro usuario"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    fs::remove_all(Propia());
    fs::remove_all(destino);
    if (!caso.preparar()) continue;
    testsupport::ScriptedPrompts prompts;
    prompts
        .ExpectMsgBox(HasSubstr("No se puede usar la carpeta temporal " + Propia().string() + ": " +
                                caso.motivo),
                      ui::kAnswerIgnore)
        .ExpectMsgBox(
            ::testing::AllOf(HasSubstr("Se han generado los archivos en : " + carpeta_.string()),
                             HasSubstr("No se pudo guardar la lista de errores"),
                             HasSubstr("29/02/2024  FC  0002 00000003 B  Sin asiento contable\r\n"),
                             ::testing::Not(HasSubstr("corrija"))),
            ui::kAnswerOk, ui::kExclamation + ui::kOkOnly, "Aviso al operador!!!")
        .ExpectTimedMessage("Finalizado");
    const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
    EXPECT_EQ(r.registros, 2);
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(abiertos_.empty());
    EXPECT_FALSE(fs::exists(temporal_ / kNombre));
    if (fs::is_directory(destino)) {
      EXPECT_TRUE(fs::is_empty(destino));
    }
  }
}

// A temporary folder that others may write and that has no sticky bit (a
// TEMP set so by mistake): between the check of our own folder and the
// writing of the list, another user renames it away and puts a folder of
// theirs in its place (a link to a folder they read, a folder open to all,
// a folder of their own). The list goes into the folder that was checked,
// under whatever name it has now, never into the one put in its place; the
// operator is told, shown the vouchers and sent to no file.
TEST_F(ListaDeErroresTest, AFolderSwappedAfterItsCheckNeverReceivesTheList) {
  fs::permissions(temporal_, fs::perms::all);
  const fs::path movida = temporal_ / "movida";
  const fs::path ajena = carpeta_ / "ajena";
  struct Caso {
    const char* nombre;
    std::function<fs::path()> poner;  // what is put in place; the folder that would get the list
  };
  const std::vector<Caso> casos = {
      {"a link to a folder others read",
       [&] {
         fs::create_directory(ajena);
         fs::permissions(ajena, fs::perms::all);
         fs::create_directory_symlink(ajena, Propia());
         return ajena;
       }},
      {"a folder open to all",
       [&] {
         fs::create_directory(Propia());
         fs::permissions(Propia(), fs::perms::all);
         return Propia();
       }},
      {"another user's folder",
       [&] {
         fs::create_directory(Propia());
         fs::permissions(Propia(), fs::perms::owner_all);
         if (geteuid() == 0) {
           EXPECT_EQ(chown(Propia().c_str(), 4242, 4242), 0);
         }
         return Propia();
       }},
  };
  struct Cambio : basic::Disk {
    Cambio() { basic::SetDisk(this); }
    ~Cambio() override { basic::SetDisk(nullptr); }
    std::function<void(const std::string&)> alComprobar;
    void FolderChecked(const std::string& carpeta) override {
      if (alComprobar) std::exchange(alComprobar, nullptr)(carpeta);
    }
  } disco;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    fs::remove_all(Propia());
    fs::remove_all(movida);
    fs::remove_all(ajena);
    fs::path puesta;
    disco.alComprobar = [&](const std::string& carpeta) {
      EXPECT_EQ(carpeta, Propia().string());
      fs::rename(Propia(), movida);
      puesta = caso.poner();
    };
    testsupport::ScriptedPrompts prompts;
    prompts
        .ExpectMsgBox(::testing::AllOf(HasSubstr("La carpeta temporal " + Propia().string() +
                                                 " fue reemplazada por otra"),
                                       HasSubstr((fs::canonical(temporal_) / "movida").string())),
                      ui::kAnswerIgnore)
        .ExpectMsgBox(::testing::AllOf(
                          HasSubstr("No se pudo guardar la lista de errores"),
                          HasSubstr("29/02/2024  FC  0002 00000003 B  Sin asiento contable\r\n")),
                      ui::kAnswerOk, ui::kExclamation + ui::kOkOnly, "Aviso al operador!!!")
        .ExpectTimedMessage("Finalizado");
    const ResultadoArciba r = ActualizarArciba(Febrero(), data::gDB_Dll());
    prompts.VerifyAndClear();
    EXPECT_TRUE(r.log.empty());
    EXPECT_TRUE(abiertos_.empty());
    EXPECT_EQ(r.registros, 2);
    // Nothing of the list in the folder put in place, nor beside it.
    ASSERT_FALSE(puesta.empty());
    EXPECT_TRUE(fs::is_empty(puesta));
    EXPECT_FALSE(fs::exists(temporal_ / kNombre));
    // The list stands in the folder that was checked, for this user alone.
    EXPECT_THAT(basic::FromWindows1252(LeerBytes(movida / kNombre)),
                HasSubstr("Sin asiento contable"));
    struct stat lista {};
    ASSERT_EQ(stat((movida / kNombre).c_str(), &lista), 0);
    EXPECT_EQ(lista.st_mode & 07777, 0600u);
  }
}

}  // namespace
}  // namespace taxfiles
