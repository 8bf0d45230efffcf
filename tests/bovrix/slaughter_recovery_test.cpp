// The slaughter-result save killed after each of its steps (a child process
// that ends itself there, as a kill would: nothing undone, nothing closed),
// and what the next save into the folder, or the form's next start, makes
// of what it left: every file in the folder holds only lots stamped with its
// own batch, and every lot stamped with a batch is in that batch's file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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

#include "app/form_state.h"
#include "app/globals.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix/slaughter_save.h"
#include "bovrix_support.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "support/scripted_prompts.h"

namespace bovrix {
namespace {

namespace fs = std::filesystem;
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

  // Lots 1 and 2 saved into the folder by another process that is killed
  // right after `paso`: it ends there, undoing and closing nothing.
  void SalvarYMatar(PasoGuardado paso) {
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      int codigo = 3;
      try {
        auto puesto = Puesto();
        GuardadoFaena guardado(*puesto, [] { return kAhora; });
        guardado.alPaso = [paso](PasoGuardado p) {
          if (p == paso) _exit(0);
        };
        guardado.Ejecutar(Pedido(carpeta_.string(), {1, 2}));
        codigo = 1;
      } catch (...) {
        codigo = 2;
      }
      _exit(codigo);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0) << "the save did not reach the step";
  }

  // A save of lot `id` into `carpeta`, a few seconds later, from a fresh
  // connection.
  ResultadoGuardado Salvar(const std::string& carpeta, int64_t id) {
    auto puesto = Puesto();
    GuardadoFaena guardado(*puesto, [] { return kAhora.AddSeconds(10); });
    return guardado.Ejecutar(Pedido(carpeta, {id}));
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

    const ResultadoGuardado r = Salvar(carpeta_.string(), 6);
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
  EXPECT_EQ(Salvar(otraCarpeta_, 6).nroEnvio, 8);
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

}  // namespace
}  // namespace bovrix
