// The slaughter-result save killed after each of its steps (a child process
// that ends itself there, as a kill would: nothing undone, nothing closed),
// and what the next save into the folder, or the form's next start, makes
// of what it left: every file in the folder holds only lots stamped with its
// own batch, and every lot stamped with a batch is in that batch's file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/form_state.h"
#include "app/globals.h"
#include "app/settings.h"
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
#include "platform/ui/prompts.h"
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
    // The error log in a folder of the test's own.
    carpetaLog_ = carpeta_.string() + "-log";
    fs::create_directory(carpetaLog_);
    for (const char* variable : {"TEMP", "TMP"}) {
      const char* valor = getenv(variable);
      entorno_.emplace_back(variable, valor ? std::optional<std::string>(valor) : std::nullopt);
      setenv(variable, carpetaLog_.c_str(), 1);
    }
  }

  void TearDown() override {
    Desmontar();
    fs::remove_all(otraCarpeta_);
    fs::remove_all(carpetaLog_);
    for (const auto& [variable, valor] : entorno_) {
      if (valor) {
        setenv(variable.c_str(), valor->c_str(), 1);
      } else {
        unsetenv(variable.c_str());
      }
    }
    entorno_.clear();
    data::gUsuarioActual.clear();
  }

  std::string Log() { return LeerArchivo(app::RutaLogErrores()); }

  // A sent lot released on "Consultar", by the release's own statement.
  void Liberar(int64_t id) {
    Puesto()->gCnn().Execute("UPDATE V_MV_TROPA SET idEnvio=null WHERE ID=" + std::to_string(id));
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

  // A save of the lots `ids` into `carpeta`, a few seconds later (or at
  // `cuando`), from a fresh connection; `avisos`, when given, receives what
  // the operator is told at its end.
  ResultadoGuardado Salvar(const std::string& carpeta, std::vector<int64_t> ids,
                           std::vector<std::string>* avisos = nullptr,
                           basic::Date cuando = kAhora.AddSeconds(10)) {
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [cuando] { return cuando; });
    const ResultadoGuardado r = guardado.Ejecutar(Pedido(carpeta, std::move(ids)));
    for (const AvisoGuardado& aviso : guardado.Avisos()) {
      if (avisos) avisos->push_back(aviso.texto);
    }
    return r;
  }

  // The form's next start, with the folder this user left in it; the
  // operator is shown the boxes `avisos` (information, "Aviso"), in order,
  // and no other.
  void Iniciar(const std::vector<testsupport::TextMatcher>& avisos = {}) {
    {
      testsupport::ScriptedPrompts prompts;
      FrmUTBovrix anterior;
      anterior.Form_Load();
      anterior.txtfields[anterior.IndiceCampo("Carpeta")]->setText(
          QString::fromStdString(carpeta_.string() + "/"));
      app::GrabarConfigForm(&anterior, "", "", false);
    }
    testsupport::ScriptedPrompts prompts;
    for (const auto& aviso : avisos) {
      prompts.ExpectMsgBox(aviso, ui::kAnswerOk, ui::kInformation, "Aviso");
    }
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
  std::string carpetaLog_;
  std::vector<std::pair<std::string, std::optional<std::string>>> entorno_;
  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
};

// A disk whose no-replace renames fail: a committed file cannot take its
// name, and stays pending.
class DiscoSinRenombre : public basic::Disk {
 public:
  DiscoSinRenombre() { basic::SetDisk(this); }
  ~DiscoSinRenombre() override { basic::SetDisk(nullptr); }
  int RenameNoReplace(const std::string&, const std::string&) override { return EIO; }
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

// The embedded engine, through which a test acts between the statements of
// one connection: `alEjecutar` runs before each statement, `alDeshacer`
// before each rollback.
class MotorEnvuelto : public adodb::Engine {
 public:
  std::function<void(const std::string&)> alEjecutar;
  std::function<void()> alDeshacer;

  void Open(const adodb::OpenRequest& r) override { real_->Open(r); }
  void Close() override { real_->Close(); }
  adodb::Outcome Execute(const std::string& sql, const std::vector<basic::Variant>& p,
                         long t) override {
    Enlace();
    if (alEjecutar) alEjecutar(sql);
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
    real_->CommitTrans();
  }
  void RollbackTrans() override {
    if (alDeshacer) alDeshacer();
    Enlace();
    real_->RollbackTrans();
  }
  bool InTransaction() override { return real_->InTransaction(); }
  adodb::ResultSet Schema(long s, const std::vector<basic::Variant>& r) override {
    Enlace();
    return real_->Schema(s, r);
  }
  std::string DefaultDatabase() override { return real_->DefaultDatabase(); }
  void SetDefaultDatabase(const std::string& n) override { real_->SetDefaultDatabase(n); }

 protected:
  // Throws when the link is gone.
  virtual void Enlace() const {}
  std::unique_ptr<adodb::Engine> real_ = adodb::CreateSqliteEngine();
};

// An embedded engine whose commit is answered as failed: with `tomaLugar`
// the commit took place first, else it was undone. With `pierdeEnlace` the
// answer is a link lost during COMMIT, and every later call fails as on a
// lost link; without, it is a time-out and the link stays.
class MotorEnlacePerdido : public MotorEnvuelto {
 public:
  explicit MotorEnlacePerdido(bool tomaLugar, bool pierdeEnlace = true)
      : tomaLugar_(tomaLugar), pierdeEnlace_(pierdeEnlace) {}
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
  bool InTransaction() override { return !perdido_ && real_->InTransaction(); }

 private:
  void Enlace() const override {
    if (perdido_) {
      throw adodb::EngineError(-2147467259,
                               adodb::Diagnostic{"08S01", 11, "Communication link failure",
                                                 "Microsoft OLE DB Provider"});
    }
  }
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
// start: the operator is told which, once, and so is the error log.
TEST_F(RecuperacionTest, AtTheStartACommittedFileWhoseNameIsTakenTakesAnotherAndTheLogSaysIt) {
  SalvarYMatar(PasoGuardado::Confirmado);
  const std::string ajeno = "de otro puesto\r\n";
  std::ofstream(carpeta_ / kArchivo, std::ios::binary) << ajeno;
  Iniciar({HasSubstr("El nombre " + std::string(kArchivo) + " ya estaba en uso en " +
                     carpeta_.string())});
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
  Iniciar();
  EXPECT_EQ(ArchivosEnCarpeta().size(), 2u);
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

// The lines of `tropas`' lots in the file an uninterrupted save of lots 1
// and 2 writes.
std::string LineasDe(const std::set<std::string>& tropas) {
  std::istringstream todas(ArchivoTropas12());
  std::string lineas;
  for (std::string linea; std::getline(todas, linea);) {
    if (tropas.count(linea.substr(0, 4)) != 0) lineas += linea + "\n";
  }
  return lineas;
}

// A committed save whose file was left pending (the save killed right after
// its commit, or told that its file could not take its name), then one of
// its lots released on "Consultar": the next settle (the form's start, or a
// save into the folder) puts the file in place with the lines of the lots
// its batch still stamps, and tells the operator which lot is pending
// again. Sent again, that lot stands in its new batch's file only.
TEST_F(RecuperacionTest, ACommittedFileWhoseLotWasReleasedTakesItsNameWithoutThatLot) {
  for (const bool muerto : {true, false}) {
    for (const bool alIniciar : {true, false}) {
      SCOPED_TRACE(std::string(muerto ? "killed after its commit" : "told its rename failed") +
                   (alIniciar ? ", settled at the start" : ", settled by a save"));
      TearDown();
      SetUp();
      if (muerto) {
        SalvarYMatar(PasoGuardado::Confirmado);
      } else {
        DiscoSinRenombre disco;
        std::vector<std::string> avisos;
        Salvar(carpeta_.string(), {1, 2}, &avisos, kAhora);
        EXPECT_THAT(avisos, ::testing::ElementsAre(HasSubstr("no pudo tomar el nombre")));
      }
      ASSERT_EQ(ArchivosEnCarpeta().size(), 1u);
      ASSERT_TRUE(LeerNombrePendiente(ArchivosEnCarpeta()[0]));
      Liberar(2);

      const std::string aviso =
          "La tropa 1002 del envío 8 se liberó después de grabarse: su "
          "archivo " +
          std::string(kArchivo) + " se puso en " + carpeta_.string() +
          " sin ella, y queda pendiente de enviar.";
      if (alIniciar) {
        Iniciar({aviso});
        EXPECT_THAT(Log(), HasSubstr(aviso));
        Salvar(carpeta_.string(), {2});
      } else {
        std::vector<std::string> avisos;
        Salvar(carpeta_.string(), {2}, &avisos);
        EXPECT_EQ(avisos, std::vector<std::string>{aviso});
      }
      EXPECT_EQ(ArchivosEnCarpeta(),
                (std::vector<std::string>{"BOVRIX_5320269713.csv", "BOVRIX_532026973.csv"}));
      EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), LineasDe({"1001"}));
      EXPECT_EQ(LeerArchivo(carpeta_ / "BOVRIX_5320269713.csv"), LineasDe({"1002"}));
      EXPECT_EQ(TropasPorEnvio(),
                (std::map<int32_t, std::set<std::string>>{{8, {"1001"}}, {9, {"1002"}}}));
      CumpleLasReglas(carpeta_);
    }
  }
}

// A committed file whose lots were all released since is removed, with a
// line in the error log: by the save that takes its batch number again in
// its folder, or at the start, once another folder's save took that number
// for other lots, or for the very same lots. The new batch's file is the
// one in place.
TEST_F(RecuperacionTest, ACommittedFileWhoseLotsWereAllReleasedIsRemovedWithALogLine) {
  struct Caso {
    const char* nombre;
    bool mismaCarpeta;
    std::vector<int64_t> otras;
    std::set<std::string> tropas;
  };
  const Caso casos[] = {
      {"the next save into its folder", true, {6}, {"1006"}},
      {"number given again to other lots", false, {6}, {"1006"}},
      {"number given again to the same lots", false, {1, 2}, {"1001", "1002"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    SalvarYMatar(PasoGuardado::Confirmado);
    Liberar(1);
    Liberar(2);
    const std::string carpeta = c.mismaCarpeta ? carpeta_.string() : otraCarpeta_;
    EXPECT_EQ(Salvar(carpeta, c.otras).nroEnvio, 8);
    if (!c.mismaCarpeta) Iniciar();
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("Se borra el archivo pendiente .BOVRIX_532026973.csv.pendiente-8-"));
    EXPECT_THAT(log, HasSubstr(" de " + carpeta_.string() +
                               ": todas las tropas de su envío 8 se liberaron después de "
                               "grabarse"));
    EXPECT_EQ(log.find("ese número de envío se dio después a otras tropas") != std::string::npos,
              !c.mismaCarpeta);
    EXPECT_EQ(TropasPorArchivo(carpeta),
              (std::map<std::string, std::set<std::string>>{{"BOVRIX_5320269713.csv", c.tropas}}));
    if (!c.mismaCarpeta) {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
    }
    EXPECT_EQ(TropasPorEnvio(), (std::map<int32_t, std::set<std::string>>{{8, c.tropas}}));
  }
}

// The suite's settings never touch a mark: the settings reader and writer
// in the group "DATOS" (which filters no group), asked for any key, a
// batch's included, neither read nor change one, and a database whose GRUPO
// column is as narrow as the suite's longest group (11 characters) takes the
// marks. The committed file, left pending, is put in place all the same.
TEST_F(RecuperacionTest, TheSuitesSettingsNeverTouchAMark) {
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db_->Path().c_str(), &h), SQLITE_OK);
    for (const char* cuando : {"INSERT", "UPDATE OF GRUPO"}) {
      EXPECT_EQ(sqlite3_exec(h,
                             ("CREATE TRIGGER \"grupo angosto " + std::string(cuando) +
                              "\" BEFORE " + cuando +
                              " ON TA_CONFIGURACION WHEN length(NEW.GRUPO) > 11 BEGIN SELECT "
                              "RAISE(ABORT, 'String or binary data would be truncated.'); END")
                                 .c_str(),
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    sqlite3_close(h);
  }
  {
    DiscoSinRenombre disco;
    EXPECT_EQ(Salvar(carpeta_.string(), {1, 2}, nullptr, kAhora).nroEnvio, 8);
  }
  ASSERT_EQ(ArchivosEnCarpeta().size(), 1u);
  for (const char* clave : {"ENVIO_8", "envio-8-", "UTBOVRIX", "8", "LIBERADO"}) {
    SCOPED_TRACE(clave);
    std::string aux = "x";
    EXPECT_EQ(app::Cfg(clave, aux, "DATOS"), " ");
    EXPECT_EQ(aux, "");
    app::GrabaDfg(clave, basic::Variant(std::string("otro")), "aux", false, "DATOS", true, false);
    app::GrabaDfg(clave, basic::Variant(std::string("")), "", false, "DATOS", false, true);
  }
  Iniciar();
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ArchivoTropas12());
  CumpleLasReglas(carpeta_);
}

// A pending file of the earlier version (its mark kept in the row of its
// batch) is still settled by its identity: put in place when that row holds
// its mark, removed with a log line when it holds another's or is missing.
TEST_F(RecuperacionTest, APendingFileOfTheEarlierVersionIsSettledByItsBatchsRow) {
  struct Caso {
    const char* nombre;
    const char* fila;  // the mark in the batch's row; nullptr: no row
    bool enSuLugar;
  };
  const Caso casos[] = {
      {"its mark", "00c0ffee0000abcd", true},
      {"another mark", "00c0ffee0000abce", false},
      {"no row", nullptr, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    cn_->Execute("UPDATE V_MV_TROPA SET idEnvio=8 WHERE id IN (1, 2)");
    if (c.fila) {
      cn_->Execute(
          "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, PoliticaNegocio) VALUES "
          "('ENVIO_8', 'ENVIOS_BOVRIX', '" +
          std::string(c.fila) + "', 0)");
    }
    char huella[17];
    std::snprintf(huella, sizeof huella, "%016llx",
                  static_cast<unsigned long long>(HuellaTropas({1, 2})));
    const std::string anterior =
        "." + std::string(kArchivo) + ".envio-8-" + huella + "-00c0ffee0000abcd.tmp";
    std::ofstream(carpeta_ / anterior, std::ios::binary) << ArchivoTropas12();
    ASSERT_TRUE(LeerNombrePendiente(anterior));
    Iniciar();
    if (c.enSuLugar) {
      EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
      EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ArchivoTropas12());
    } else {
      EXPECT_THAT(ArchivosEnCarpeta(), ::testing::IsEmpty());
      EXPECT_THAT(Log(), HasSubstr("Se borra el archivo pendiente " + anterior + " de " +
                                   carpeta_.string() + ": su envío 8 no quedó grabado."));
    }
  }
}

// Two workstations: one's settle holds a live save's pending file (taken in
// the instant between its making and its lock) and waits on the database;
// meanwhile the save goes on and commits. The save's file is its own and
// takes its name, told as a save; the settle acts only on the file it holds
// (empty, of no committed save), which it removes with a log line.
TEST_F(RecuperacionTest, ASettleWaitingOnTheDatabaseNeverActsOnTheFileOfALiveSave) {
  int aSettle[2];
  int aSave[2];
  ASSERT_EQ(pipe(aSettle), 0);
  ASSERT_EQ(pipe(aSave), 0);
  const std::string carpeta = carpeta_.string();
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The other workstation: it settles the folder when told, and its first
    // statement waits until the save has committed.
    close(aSettle[1]);
    close(aSave[0]);
    try {
      MotorEnvuelto* motor = nullptr;
      adodb::RegisterEngine("sqlite", [&motor] {
        auto m = std::make_unique<MotorEnvuelto>();
        motor = m.get();
        return m;
      });
      auto puesto = Puesto();
      char c = 'r';
      if (write(aSave[1], &c, 1) != 1 || read(aSettle[0], &c, 1) != 1) _exit(4);
      bool esperado = false;
      motor->alEjecutar = [&](const std::string&) {
        if (std::exchange(esperado, true)) return;
        char d = 'w';
        if (write(aSave[1], &d, 1) != 1 || read(aSettle[0], &d, 1) != 1) _exit(5);
      };
      RecuperarArchivosPendientes(*puesto, carpeta, [] { return kAhora; });
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  close(aSettle[0]);
  close(aSave[1]);
  struct OtroPuesto {
    pid_t pid;
    ~OtroPuesto() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } otro{hijo};
  char listo = 0;
  ASSERT_EQ(read(aSave[0], &listo, 1), 1);

  // The save: its pending file taken by the other settle just before its
  // lock; the other settle let go on once the stamps are committed, and
  // waited for.
  class TomadoAntes : public basic::Disk {
   public:
    explicit TomadoAntes(std::function<void()> tomar) : tomar_(std::move(tomar)) {
      basic::SetDisk(this);
    }
    ~TomadoAntes() override { basic::SetDisk(nullptr); }
    int Lock(int fd, const std::string& path) override {
      if (tomar_ && LeerNombrePendiente(fs::path(path).filename().string())) {
        std::exchange(tomar_, nullptr)();
      }
      return basic::Disk::Lock(fd, path);
    }

   private:
    std::function<void()> tomar_;
  } disco([&] {
    char c = 's';
    ASSERT_EQ(write(aSettle[1], &c, 1), 1);
    ASSERT_EQ(read(aSave[0], &c, 1), 1);
  });
  auto puesto = Puesto();
  GuardadoFaena guardado(*puesto, [] { return kAhora; });
  int estado = -1;
  guardado.alPaso = [&](PasoGuardado p) {
    if (p != PasoGuardado::Confirmado) return;
    char c = 'c';
    ASSERT_EQ(write(aSettle[1], &c, 1), 1);
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    otro.pid = 0;
  };
  const ResultadoGuardado r = guardado.Ejecutar(Pedido(carpeta, {1, 2}));
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  EXPECT_THAT(guardado.Avisos(), ::testing::IsEmpty());
  EXPECT_EQ(r.archivo, carpeta + "/" + kArchivo);
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), ArchivoTropas12());
  EXPECT_THAT(Log(), HasSubstr("Se borra el archivo pendiente .BOVRIX_532026973.csv.pendiente-8-"));
  CumpleLasReglas(carpeta_);
  close(aSettle[1]);
  close(aSave[0]);
}

// A commit answered as failed (the link kept) whose pending file another
// workstation's settle holds at the moment the save settles it: the save
// asks the database. Not committed: the error, no save, and the file goes
// once that settle (here, the start after it) gets to it. Committed: a save,
// told that the other workstation puts its file in place; the start after
// it does.
TEST_F(RecuperacionTest, AFailedCommitWhoseFileAnotherSettleHoldsIsToldByWhatTheDatabaseHolds) {
  for (const bool tomaLugar : {false, true}) {
    SCOPED_TRACE(tomaLugar ? "committed" : "undone");
    TearDown();
    SetUp();
    int ajeno = -1;
    adodb::RegisterEngine("sqlite", [&, tomaLugar] {
      auto motor = std::make_unique<MotorEnlacePerdido>(tomaLugar, false);
      motor->alDeshacer = [this, &ajeno] {
        if (ajeno >= 0) return;
        for (const auto& e : fs::directory_iterator(carpeta_)) {
          ajeno = open(e.path().c_str(), O_RDONLY);
          EXPECT_EQ(flock(ajeno, LOCK_EX | LOCK_NB), 0);
        }
      };
      return motor;
    });
    auto puesto = Puesto();
    adodb::RegisterEngine("sqlite", [] { return adodb::CreateSqliteEngine(); });
    GuardadoFaena guardado(*puesto, [] { return kAhora; });
    try {
      guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
      EXPECT_TRUE(tomaLugar) << "saved";
      ASSERT_EQ(guardado.Avisos().size(), 1u);
      EXPECT_THAT(guardado.Avisos()[0].texto,
                  HasSubstr("pero el envío quedó grabado. Otro puesto que revisaba la carpeta en "
                            "ese momento pone su archivo en su lugar"));
    } catch (const basic::RuntimeError& e) {
      EXPECT_FALSE(tomaLugar) << e.Description();
      EXPECT_THAT(e.Description(), HasSubstr("Query timeout"));
    }
    ASSERT_GE(ajeno, 0);
    EXPECT_EQ(ArchivosEnCarpeta().size(), 1u);
    EXPECT_EQ(TropasPorEnvio().count(8), tomaLugar ? 1u : 0u);
    close(ajeno);
    Iniciar();
    CumpleLasReglas(carpeta_);
    EXPECT_EQ(ArchivosEnCarpeta(),
              tomaLugar ? std::vector<std::string>{kArchivo} : std::vector<std::string>{});
  }
}

// Once the stamps are committed, someone else gave the save's file its name
// (a settle elsewhere): the save says where it stands, as a save.
TEST_F(RecuperacionTest, ASaveWhoseFileSomeoneElseNamedSaysItWasSaved) {
  struct Caso {
    const char* nombre;
    const char* lugar;
    const char* aviso;  // told after the folder
  };
  const Caso casos[] = {
      {"its own name", kArchivo, nullptr},
      {"another name", "BOVRIX_532026974.csv", " como BOVRIX_532026974.csv."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [] { return kAhora; });
    guardado.alPaso = [&](PasoGuardado p) {
      if (p != PasoGuardado::Confirmado) return;
      for (const auto& e : fs::directory_iterator(carpeta_))
        fs::rename(e.path(), carpeta_ / c.lugar);
    };
    const ResultadoGuardado r = guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
    EXPECT_EQ(r.archivo, (carpeta_ / c.lugar).string());
    std::vector<std::string> avisos;
    for (const AvisoGuardado& a : guardado.Avisos()) avisos.push_back(a.texto);
    EXPECT_EQ(avisos, c.aviso ? std::vector<std::string>{"El archivo del envío 8 se puso en " +
                                                         carpeta_.string() + c.aviso}
                              : std::vector<std::string>{});
    EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{c.lugar});
  }
}

}  // namespace
}  // namespace bovrix
