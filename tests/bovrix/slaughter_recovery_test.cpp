// The slaughter-result save killed after each of its steps (a child process
// that ends itself there, as a kill would: nothing undone, nothing closed),
// and what the next save into the folder, or the form's next start, makes
// of what it left: every file in the folder holds only lots stamped with its
// own batch, and every lot stamped with a batch is in that batch's file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/form_state.h"
#include "app/globals.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix/slaughter_save.h"
#include "bovrix_support.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace bovrix {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::LeerArchivo;

const basic::Date kAhora = *basic::Date::FromParts(2026, 3, 5, 9, 7, 3);
const char* const kArchivo = "BOVRIX_532026973.csv";

// Lots 1 and 2 go in the save that is killed, 6 in the save after it; 7 was
// sent in batch 7 long ago (it has no file here).
// The file of lots 1001 and 1002, as an uninterrupted save writes it: their
// lines of the ordinary save's file.
std::string ArchivoTropas12() {
  std::istringstream todas(LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  std::string lineas;
  for (std::string linea; std::getline(todas, linea);) {
    if (linea.rfind("1001,", 0) == 0 || linea.rfind("1002,", 0) == 0) lineas += linea + "\n";
  }
  return lineas;
}

class RecuperacionTest : public testsupport::PruebaFormularioBovrix<FrmUTBovrix> {
 public:
  void SetUp() override {
    app::gTablaConfiguracion = "TA_CONFIGURACION";
    data::gUsuarioActual = "ANA";
    Preparar(testsupport::kDatosGuardado, "bovrix-recuperacion");
    otraCarpeta_ = carpeta_.string() + "-otra";
    fs::create_directory(otraCarpeta_);
  }

  void TearDown() override {
    Desmontar();
    fs::remove_all(otraCarpeta_);
    data::gUsuarioActual.clear();
  }

  static PedidoGuardado Pedido(const std::string& carpeta, std::vector<int64_t> tropas) {
    PedidoGuardado p;
    p.carpeta = carpeta;
    p.tropas = std::move(tropas);
    p.opciones = {"45", false, ""};
    p.condicionSeleccion = " (b.id=1) ";
    return p;
  }

  // A workstation of its own: its own connection to the database.
  std::unique_ptr<data::DB_Dll> Puesto() {
    auto db = std::make_unique<data::DB_Dll>();
    auto cn = std::make_shared<adodb::Connection>();
    cn->Open(db_->ConnectionString());
    db->SetCnn(cn);
    db->gOpenFlag = true;
    db->gEsAdmin = true;
    return db;
  }

  // Runs `hacer` in another process, which must end inside it by _exit(0)
  // (a kill: nothing undone, nothing closed).
  static void EnOtroProceso(const std::function<void()>& hacer) {
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      int codigo = 3;
      try {
        hacer();
        codigo = 1;
      } catch (...) {
        codigo = 2;
      }
      _exit(codigo);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0) << "the other process did not get there";
  }

  // Lots 1 and 2 saved into the folder by another process that is killed
  // right after `paso`: it ends there, undoing and closing nothing.
  void SalvarYMatar(PasoGuardado paso) {
    EnOtroProceso([&] {
      auto puesto = Puesto();
      GuardadoFaena guardado(*puesto, [] { return kAhora; });
      guardado.alPaso = [paso](PasoGuardado p) {
        if (p == paso) _exit(0);
      };
      guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
    });
  }

  // A save of the lots `ids` into `carpeta`, a few seconds later, from a
  // fresh connection.
  ResultadoGuardado Salvar(const std::string& carpeta, std::vector<int64_t> ids) {
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [] { return kAhora.AddSeconds(10); });
    return guardado.Ejecutar(Pedido(carpeta, std::move(ids)));
  }

  // The form's next start, with the folder this user left in it.
  void Iniciar() {
    {
      testsupport::ScriptedPrompts prompts;
      FrmUTBovrix anterior;
      anterior.Form_Load();
      anterior.txtfields[anterior.IndiceCampo("Carpeta")]->setText(
          QString::fromStdString(carpeta_.string() + "/"));
      app::GrabarConfigForm(&anterior, "", "", false);
    }
    testsupport::ScriptedPrompts prompts;
    form_ = std::make_unique<FrmUTBovrix>();
    form_->Form_Load();
  }

  // The batch of every lot stamped since the lots were loaded (7 is left
  // out), as seen from a connection of its own.
  std::map<int32_t, std::set<std::string>> TropasPorEnvio() {
    auto puesto = Puesto();
    std::map<int32_t, std::set<std::string>> envios;
    auto rs = puesto->gCnn().Execute(
        "SELECT IdTropa, idEnvio FROM V_MV_TROPA WHERE idEnvio IS NOT NULL AND id <> 7");
    for (; !rs->Eof(); rs->MoveNext()) {
      envios[static_cast<int32_t>(rs->Fields()[1].Value().ToInt64())].insert(
          rs->Fields()[0].Value().ToString());
    }
    return envios;
  }

  // The lots of each file in the folder, by file name.
  std::map<std::string, std::set<std::string>> TropasPorArchivo(const fs::path& carpeta) {
    std::map<std::string, std::set<std::string>> archivos;
    for (const auto& e : fs::directory_iterator(carpeta)) {
      const std::string nombre = e.path().filename().string();
      std::istringstream lineas(LeerArchivo(e.path()));
      auto& tropas = archivos[nombre];
      for (std::string linea; std::getline(lineas, linea);) tropas.insert(linea.substr(0, 4));
    }
    return archivos;
  }

  // The two rules, and nothing pending left in the folder.
  void CumpleLasReglas(const fs::path& carpeta) {
    const auto archivos = TropasPorArchivo(carpeta);
    const auto envios = TropasPorEnvio();
    for (const auto& [nombre, tropas] : archivos) {
      SCOPED_TRACE(nombre);
      EXPECT_FALSE(LeerNombrePendiente(nombre).has_value());
      ASSERT_EQ(nombre.rfind("BOVRIX_", 0), 0u);
      // Its lots are stamped, all with one batch, and that batch stamped
      // exactly its lots.
      std::set<int32_t> suyos;
      for (const auto& [envio, estampadas] : envios) {
        for (const std::string& t : tropas) {
          if (estampadas.count(t) != 0) suyos.insert(envio);
        }
      }
      ASSERT_EQ(suyos.size(), 1u);
      EXPECT_EQ(envios.at(*suyos.begin()), tropas);
    }
  }

  std::string otraCarpeta_;
  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
};

struct Caso {
  PasoGuardado paso;
  const char* nombre;
  bool confirmado;  // the stamps were committed before the kill
};
const Caso kCasos[] = {
    {PasoGuardado::ArchivoEscrito, "file written", false},
    {PasoGuardado::EstampasActualizadas, "stamps updated", false},
    {PasoGuardado::Confirmado, "commit", true},
    {PasoGuardado::Renombrado, "rename", true},
};

TEST_F(RecuperacionTest, AKillAtAnyStepIsSettledByTheNextSaveIntoTheFolder) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    SalvarYMatar(c.paso);
    // What the kill left: the file is complete only under its own name,
    // and only once the stamps are committed.
    const auto dejado = TropasPorArchivo(carpeta_);
    EXPECT_EQ(dejado.count("BOVRIX_532026973.csv"), c.paso == PasoGuardado::Renombrado ? 1u : 0u);
    EXPECT_EQ(TropasPorEnvio().count(8), c.confirmado ? 1u : 0u);

    const ResultadoGuardado r = Salvar(carpeta_.string(), {6});
    CumpleLasReglas(carpeta_);
    const auto envios = TropasPorEnvio();
    if (c.confirmado) {
      EXPECT_EQ(r.nroEnvio, 9);
      EXPECT_EQ(envios.at(8), (std::set<std::string>{"1001", "1002"}));
      EXPECT_EQ(LeerArchivo(carpeta_ / "BOVRIX_532026973.csv"), ArchivoTropas12());
      EXPECT_EQ(ArchivosEnCarpeta(),
                (std::vector<std::string>{"BOVRIX_5320269713.csv", "BOVRIX_532026973.csv"}));
    } else {
      EXPECT_EQ(r.nroEnvio, 8);
      EXPECT_EQ(envios.at(8), (std::set<std::string>{"1006"}));
      EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"BOVRIX_5320269713.csv"});
    }
  }
}

TEST_F(RecuperacionTest, AKillAtAnyStepIsSettledByTheFormsNextStart) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    SalvarYMatar(c.paso);
    Iniciar();
    CumpleLasReglas(carpeta_);
    if (c.confirmado) {
      EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"BOVRIX_532026973.csv"});
      EXPECT_EQ(LeerArchivo(carpeta_ / "BOVRIX_532026973.csv"), ArchivoTropas12());
    } else {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
      EXPECT_THAT(TropasPorEnvio(), ::testing::IsEmpty());
    }
  }
}

// The batch of a save killed before its commit was taken since by a save of
// other lots into another folder: the file it left is removed, not put in
// place as a file of that batch.
TEST_F(RecuperacionTest, ABatchNumberTakenAgainByOtherLotsDoesNotCompleteTheOldFile) {
  SalvarYMatar(PasoGuardado::EstampasActualizadas);
  EXPECT_EQ(Salvar(otraCarpeta_, {6}).nroEnvio, 8);
  Iniciar();
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
  CumpleLasReglas(otraCarpeta_);
  EXPECT_EQ(TropasPorEnvio(), (std::map<int32_t, std::set<std::string>>{{8, {"1006"}}}));
}

// A pending file that disappears before the commit (taken by someone else)
// stops the save with nothing stamped.
TEST_F(RecuperacionTest, NothingIsCommittedForAPendingFileThatIsGone) {
  auto puesto = Puesto();
  GuardadoFaena guardado(*puesto, [] { return kAhora; });
  guardado.alPaso = [&](PasoGuardado p) {
    if (p != PasoGuardado::EstampasActualizadas) return;
    for (const auto& e : fs::directory_iterator(carpeta_)) fs::remove(e.path());
  };
  EXPECT_THROW(guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2})), basic::RuntimeError);
  EXPECT_THAT(TropasPorEnvio(), ::testing::IsEmpty());
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
}

// The lots of every file in both folders, file by file.
std::vector<std::set<std::string>> TodosLosArchivos(RecuperacionTest& t) {
  std::vector<std::set<std::string>> todos;
  for (const fs::path& carpeta : {t.carpeta_, fs::path(t.otraCarpeta_)}) {
    for (const auto& [nombre, tropas] : t.TropasPorArchivo(carpeta)) todos.push_back(tropas);
  }
  return todos;
}

// A save killed before its commit gives its batch number back: the same
// lots saved into another folder get the same number. The file the killed
// save left is its own save's, not theirs: no settle of its folder puts it
// in place, and the lots stand in one file only.
TEST_F(RecuperacionTest, TheFileOfASaveKilledBeforeItsCommitNeverBecomesASecondFileOfItsLots) {
  for (const PasoGuardado paso :
       {PasoGuardado::ArchivoEscrito, PasoGuardado::EstampasActualizadas}) {
    TearDown();
    SetUp();
    SalvarYMatar(paso);
    EnOtroProceso([&] {
      if (Salvar(otraCarpeta_, {1, 2}).nroEnvio == 8) _exit(0);
    });
    // The form's start on the first folder, then a save into it.
    Iniciar();
    Salvar(carpeta_.string(), {6});
    EXPECT_THAT(TodosLosArchivos(*this),
                ::testing::UnorderedElementsAre(std::set<std::string>{"1001", "1002"},
                                                std::set<std::string>{"1006"}));
    EXPECT_EQ(TropasPorArchivo(otraCarpeta_), (std::map<std::string, std::set<std::string>>{
                                                  {"BOVRIX_5320269713.csv", {"1001", "1002"}}}));
    CumpleLasReglas(carpeta_);
    CumpleLasReglas(otraCarpeta_);
  }
}

// A share that cannot rename without replacing (the no-replace rename
// refused as such a file system does); with `matar`, the process ends
// between the claim of the file's name and the rename over it, as a kill.
class DiscoCompartido : public basic::Disk {
 public:
  explicit DiscoCompartido(bool matar = false) : matar_(matar) { basic::SetDisk(this); }
  ~DiscoCompartido() override { basic::SetDisk(nullptr); }
  int RenameNoReplace(const std::string&, const std::string&) override { return EINVAL; }
  void BetweenRenameSteps(const std::string&, const std::string&) override {
    if (matar_) _exit(0);
  }

 private:
  bool matar_;
};

// On a share, a save killed in the middle of giving its committed file its
// name leaves the file under one name only: once the visible file has been
// sent and moved away, no start and no save brings a copy back.
TEST_F(RecuperacionTest, OnAShareAKillWhileTheFileTakesItsNameLeavesNoCopyToBringBack) {
  EnOtroProceso([&] {
    DiscoCompartido disco(true);
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [] { return kAhora; });
    guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
  });
  EXPECT_EQ(TropasPorEnvio().at(8), (std::set<std::string>{"1001", "1002"}));
  DiscoCompartido disco;
  Iniciar();
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ArchivoTropas12());

  fs::remove(carpeta_ / kArchivo);
  Iniciar();
  Salvar(carpeta_.string(), {6});
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{"BOVRIX_5320269713.csv"});
}

// An embedded engine whose commit is answered as failed: with `tomaLugar`
// the commit took place first, else it was undone. With `pierdeEnlace` the
// answer is a link lost during COMMIT, and every later call fails as on a
// lost link; without, it is a time-out and the link stays.
class MotorEnlacePerdido : public adodb::Engine {
 public:
  explicit MotorEnlacePerdido(bool tomaLugar, bool pierdeEnlace = true)
      : tomaLugar_(tomaLugar), pierdeEnlace_(pierdeEnlace) {}
  void Open(const adodb::OpenRequest& r) override { real_->Open(r); }
  void Close() override { real_->Close(); }
  adodb::Outcome Execute(const std::string& sql, const std::vector<basic::Variant>& p,
                         long t) override {
    Enlace();
    return real_->Execute(sql, p, t);
  }
  void BeginTrans() override {
    Enlace();
    real_->BeginTrans();
  }
  void BeginTransExclusive() override {
    Enlace();
    real_->BeginTransExclusive();
  }
  void SetLockTimeout(long s) override { real_->SetLockTimeout(s); }
  void CommitTrans() override {
    Enlace();
    if (tomaLugar_) {
      real_->CommitTrans();
    } else {
      real_->RollbackTrans();
    }
    if (!pierdeEnlace_) {
      throw adodb::EngineError(-2147217871, adodb::Diagnostic{"HYT00", 0, "Query timeout expired",
                                                              "Microsoft OLE DB Provider"});
    }
    perdido_ = true;
    Enlace();
  }
  void RollbackTrans() override {
    Enlace();
    real_->RollbackTrans();
  }
  bool InTransaction() override { return !perdido_ && real_->InTransaction(); }
  adodb::ResultSet Schema(long s, const std::vector<basic::Variant>& r) override {
    Enlace();
    return real_->Schema(s, r);
  }
  std::string DefaultDatabase() override { return real_->DefaultDatabase(); }
  void SetDefaultDatabase(const std::string& n) override { real_->SetDefaultDatabase(n); }

 private:
  void Enlace() const {
    if (perdido_) {
      throw adodb::EngineError(-2147467259,
                               adodb::Diagnostic{"08S01", 11, "Communication link failure",
                                                 "Microsoft OLE DB Provider"});
    }
  }
  std::unique_ptr<adodb::Engine> real_ = adodb::CreateSqliteEngine();
  bool tomaLugar_;
  bool pierdeEnlace_;
  bool perdido_ = false;
};

// A commit answered as failed: whether it took place is known only to the
// database. When it can still be asked, the save asks it at once: stamps
// that stand are a save, its file in place and the operator told of the
// error; stamps that do not are the error, and the file goes. When the link
// was lost with the answer, the save keeps its file pending and says so; the
// next start puts the file in place when the stamps stand, and removes it
// when they do not. Seen from other connections.
TEST_F(RecuperacionTest, ACommitAnsweredAsFailedIsSettledByWhatTheDatabaseHolds) {
  struct Caso {
    const char* nombre;
    bool tomaLugar;     // the commit took place
    bool pierdeEnlace;  // the link was lost with the answer
  };
  const Caso casos[] = {
      {"committed, link lost", true, true},
      {"undone, link lost", false, true},
      {"committed, link kept", true, false},
      {"undone, link kept", false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    adodb::RegisterEngine("sqlite", [c] {
      return std::make_unique<MotorEnlacePerdido>(c.tomaLugar, c.pierdeEnlace);
    });
    auto puesto = Puesto();
    adodb::RegisterEngine("sqlite", [] { return adodb::CreateSqliteEngine(); });
    GuardadoFaena guardado(*puesto, [] { return kAhora; });
    const std::string error = c.pierdeEnlace ? "Communication link failure" : "Query timeout";
    try {
      guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
      EXPECT_TRUE(c.tomaLugar && !c.pierdeEnlace) << "saved";
    } catch (const basic::RuntimeError& e) {
      EXPECT_FALSE(c.tomaLugar && !c.pierdeEnlace) << e.Description();
      EXPECT_THAT(e.Description(), HasSubstr(error));
      EXPECT_EQ(e.Description().find("su archivo queda pendiente") != std::string::npos,
                c.pierdeEnlace);
    }
    EXPECT_EQ(TropasPorEnvio().count(8), c.tomaLugar ? 1u : 0u);
    if (c.pierdeEnlace) {
      ASSERT_EQ(ArchivosEnCarpeta().size(), 1u);
      EXPECT_TRUE(LeerNombrePendiente(ArchivosEnCarpeta()[0]).has_value());
    } else if (c.tomaLugar) {
      EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
      ASSERT_EQ(guardado.Avisos().size(), 1u);
      EXPECT_THAT(guardado.Avisos()[0].texto,
                  HasSubstr("pero el envío quedó grabado en el archivo " + std::string(kArchivo)));
    } else {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    }

    Iniciar();
    CumpleLasReglas(carpeta_);
    if (c.tomaLugar) {
      EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
      EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ArchivoTropas12());
    } else {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
      EXPECT_THAT(TropasPorEnvio(), ::testing::IsEmpty());
    }
  }
}

// A committed file whose name another file took meanwhile (another
// workstation in the same second) takes another free name at the form's
// start, and the error log says which.
TEST_F(RecuperacionTest, AtTheStartACommittedFileWhoseNameIsTakenTakesAnotherAndTheLogSaysIt) {
  SalvarYMatar(PasoGuardado::Confirmado);
  const std::string ajeno = "de otro puesto\r\n";
  std::ofstream(carpeta_ / kArchivo, std::ios::binary) << ajeno;
  Iniciar();
  const auto archivos = ArchivosEnCarpeta();
  ASSERT_EQ(archivos.size(), 2u);
  const std::string nuevo = archivos[0] == kArchivo ? archivos[1] : archivos[0];
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ajeno);
  EXPECT_EQ(nuevo.rfind("BOVRIX_", 0), 0u) << nuevo;
  EXPECT_EQ(LeerArchivo(carpeta_ / nuevo), ArchivoTropas12());
  const std::string log = LeerArchivo(app::RutaLogErrores());
  EXPECT_THAT(log, HasSubstr("El nombre " + std::string(kArchivo) + " ya estaba en uso en " +
                             carpeta_.string()));
  EXPECT_THAT(log, HasSubstr("envío 8 se grabó como " + nuevo));
}

// While its writer is between writing it and committing, a pending file is
// held: another workstation's settle, whose database knows nothing of it,
// leaves it alone (it does not even ask); once the writer is dead, the same
// settle removes it.
TEST_F(RecuperacionTest, APendingFileIsLeftAloneWhileItsWriterLives) {
  int escrito[2];
  int seguir[2];
  ASSERT_EQ(pipe(escrito), 0);
  ASSERT_EQ(pipe(seguir), 0);
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    close(escrito[0]);
    close(seguir[1]);
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [] { return kAhora; });
    guardado.alPaso = [&](PasoGuardado p) {
      if (p != PasoGuardado::ArchivoEscrito) return;
      char c = 'x';
      if (write(escrito[1], &c, 1) != 1 || read(seguir[0], &c, 1) != 1) _exit(4);
    };
    try {
      guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  // Whatever the test finds, the writer does not outlive it.
  struct Escritor {
    pid_t pid;
    ~Escritor() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } escritor{hijo};
  close(escrito[1]);
  close(seguir[0]);
  char c = 0;
  ASSERT_EQ(read(escrito[0], &c, 1), 1);

  testsupport::FakeDbScope fake(kAhora);
  adodb::FakeServer& servidor = fake.Server("PLANTA");
  servidor.OnStatement("TA_CONFIGURACION", adodb::FakeResult({"VALOR"}));
  data::DB_Dll otro;
  auto cn = std::make_shared<adodb::Connection>();
  cn->Open("PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;");
  otro.SetCnn(cn);
  otro.gOpenFlag = true;
  const auto reloj = [] { return kAhora; };
  EXPECT_THAT(RecuperarArchivosPendientes(otro, carpeta_.string(), reloj), ::testing::IsEmpty());
  ASSERT_EQ(ArchivosEnCarpeta().size(), 1u);
  EXPECT_TRUE(LeerNombrePendiente(ArchivosEnCarpeta()[0]).has_value());
  EXPECT_THAT(servidor.Statements(), ::testing::IsEmpty());

  ASSERT_EQ(kill(hijo, SIGKILL), 0);
  ASSERT_EQ(waitpid(hijo, nullptr, 0), hijo);
  escritor.pid = 0;
  RecuperarArchivosPendientes(otro, carpeta_.string(), reloj);
  EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
  close(escrito[0]);
  close(seguir[1]);
}

}  // namespace
}  // namespace bovrix
