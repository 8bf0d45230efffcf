#pragma once
// What the tests of the interface-file windows share: a file read as bytes,
// and a fixture base that puts a fresh embedded database behind the
// program-wide data-access object, makes an empty output folder and creates
// the window under test, and takes it all down again in the reverse order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/formulario_interfaz.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace testsupport {

inline std::string LeerArchivo(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lots of the slaughter-result save's tests: lots 1 to 5 are ticked in
// the ordinary save; 6 is pending and not ticked, 7 was sent in batch 7.
inline const std::vector<std::string> kDatosGuardado = {
    "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro) VALUES"
    " ('NO','Novillo','B'), ('VQ','Vaquillona','B'), ('MEJ','Mej','B'), ('OV','Oveja','O'),"
    " ('CUARTO1','Cuarto','B'), ('MENUD1','Menudencia','B'), ('EMP1','Empaque','B'),"
    " ('OVMEN','Menudencia ovina','O')",
    "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino,"
    " FECHAHORAFINROMANEO, idEnvio) VALUES"
    " (1, 1001, 501, 2026, '2026-03-04 00:00:00', '106', '2026-03-04 18:30:00', NULL),"
    " (2, 1002, 502, 2026, '2026-03-04 00:00:00', '104', '2026-03-04 19:00:00', NULL),"
    " (3, 1003, 503, 2026, '2026-03-04 00:00:00', NULL, '2026-03-04 19:10:00', NULL),"
    " (4, 1004, 504, 2026, '2026-03-04 00:00:00', '106', '2026-03-04 19:20:00', NULL),"
    " (5, 1005, 505, 2026, '2026-03-04 00:00:00', '106', '2026-03-04 19:30:00', NULL),"
    " (6, 1006, 506, 2026, '2026-03-04 00:00:00', '106', '2026-03-04 19:40:00', NULL),"
    " (7, 1007, 507, 2026, '2026-03-03 00:00:00', '106', '2026-03-03 19:00:00', 7)",
    "INSERT INTO V_MV_TROPA_ROMANEO (idplanilla, idtropa, Secuencia, kgD, kgI, categoria,"
    " dientes, conformacion, contusiones, terminacion) VALUES"
    " (501, 1001, 1, 120.25, 123.5, 'NO', 7, 'j', '12', '2'),"
    " (501, 1001, 2, 98.675, 0.001, 'VQ', NULL, 'U', '', '1'),"
    " (501, 1001, 3, 100.005, 0.0009, 'NO', 9, '', '123', ''),"
    " (502, 1002, 1, 18.35, 18.4, 'OV', 4, 'b', '0', 'ñ'),"
    " (503, 1003, 1, 79.995, 80, 'MEJ', 2, 'A', '3', '3'),"
    " (505, 1005, 1, 50, 0.0009, 'NO', 6, '', '', ''),"
    " (506, 1006, 1, 70, 71, 'NO', 6, '', '', ''),"
    " (507, 1007, 1, 70, 71, 'NO', 6, '', '', '')",
    "INSERT INTO V_MV_TROPA_CUARTEODESP (idplanilla, idtropa, Secuencia, kg, IdArticulo) VALUES"
    " (501, 1001, 1, 60.125, 'CUARTO1'), (501, 1001, 1, 60.125, 'CUARTO1')",
    "INSERT INTO V_MV_TROPA_MENUDENCIAS (idplanilla, idtropa, Secuencia, kg, IdArticulo) VALUES"
    " (501, 1001, 1, 2.675, 'MENUD1'), (502, 1002, 2, 1.5, 'OVMEN'),"
    " (504, 1004, 1, 3.333, 'MENUD1'), (504, 1004, 2, 0.0005, 'MENUD1')",
    "INSERT INTO V_MV_TROPA_EMPAQUE (idplanilla, idtropa, Secuencia, kg, IdArticulo) VALUES"
    " (501, 1001, 1, 10, 'EMP1')",
};

template <class Formulario>
class PruebaFormularioBovrix : public ::testing::Test {
 public:
  // The database, open as the program's connection with administrator
  // rights and filled by `datos`; the output folder "<prefijo>-XXXXXX" in
  // the test program's own temporary folder; then the window.
  void Preparar(const std::vector<std::string>& datos, const std::string& prefijo) {
    db_ = std::make_unique<TestDb>();
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    for (const std::string& sql : datos) cn_->Execute(sql);

    std::string plantilla =
        (std::filesystem::temp_directory_path() / (prefijo + "-XXXXXX")).string();
    if (mkdtemp(plantilla.data()) == nullptr) {
      throw std::runtime_error("no temporary folder " + plantilla);
    }
    carpeta_ = plantilla;
    form_ = std::make_unique<Formulario>();
  }

  // The window first, then the program's connection (left unopened), the
  // database and the folder.
  void Desmontar() {
    form_.reset();
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
    cn_.reset();
    db_.reset();
    if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_);
  }

  QLineEdit* Campo(const std::string& nombre) {
    return form_->txtfields[form_->IndiceCampo(nombre)];
  }

  // The names of the files in the output folder, sorted.
  std::vector<std::string> ArchivosEnCarpeta() {
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(carpeta_)) {
      nombres.push_back(e.path().filename().string());
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  std::unique_ptr<TestDb> db_;
  std::shared_ptr<adodb::Connection> cn_;
  std::filesystem::path carpeta_;
  std::unique_ptr<Formulario> form_;
};

// Runs the program's own message loop until `condicion` holds, at most ten
// seconds; false if it never did.
inline bool BucleHasta(const std::function<bool()>& condicion) {
  QEventLoop bucle;
  QTimer mira;
  QObject::connect(&mira, &QTimer::timeout, [&] {
    if (condicion()) bucle.quit();
  });
  mira.start(10);
  QTimer::singleShot(10000, &bucle, &QEventLoop::quit);
  bucle.exec();
  return condicion();
}

// Scripted prompts that run `alMostrar` whenever a box is shown (to note the
// folder's files then, or to change them).
class AvisosConCarpeta : public ScriptedPrompts {
 public:
  std::function<void()> alMostrar;
  int MsgBox(const std::string& text, int style, const std::string& title) override {
    if (alMostrar) alMostrar();
    return ScriptedPrompts::MsgBox(text, style, title);
  }
};

// Runs `accion` at every turn of the event loop while it lives, the breaks
// a long piece of work takes to paint the window included.
class EnCadaVuelta {
 public:
  explicit EnCadaVuelta(std::function<void()> accion) {
    QObject::connect(&timer_, &QTimer::timeout, std::move(accion));
    timer_.start(0);
  }

 private:
  QTimer timer_;
};

// What reaches a shown form while it works: the paint events of `zona`, and
// the operator moving the mouse onto `zona` at the work's first break (the
// mouse goes through the window system, as the operator's would).
class EntradaDuranteTrabajo : public QObject {
 public:
  EntradaDuranteTrabajo(const app::FormularioInterfaz& form, QWidget* zona)
      : form_(form), zona_(zona) {
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, [this] {
      movido = form_.Ocupado();
      QCursor::setPos(zona_->mapToGlobal(zona_->rect().center()));
    });
  }
  ~EntradaDuranteTrabajo() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto == zona_ && evento->type() == QEvent::Paint && form_.Ocupado()) ++pinturas;
    if (qobject_cast<QWindow*>(objeto) != nullptr &&
        (evento->type() == QEvent::MouseMove || evento->type() == QEvent::Enter)) {
      ++(form_.Ocupado() ? entradasDurante : entradasDespues);
    }
    return false;
  }

  // Runs the program's own loop until the mouse reached the window (at most
  // ten seconds); false if it never did.
  bool EsperarEntrada() {
    return BucleHasta([this] { return entradasDespues > 0; });
  }

  bool movido = false;  // the mouse was moved while the form was busy
  int pinturas = 0;     // paint events of `zona` while the form was busy
  int entradasDurante = 0;
  int entradasDespues = 0;

 private:
  const app::FormularioInterfaz& form_;
  QWidget* zona_;
};

}  // namespace testsupport
