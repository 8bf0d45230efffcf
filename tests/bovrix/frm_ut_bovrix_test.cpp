// The slaughter-result form as the operator meets it, offscreen, on a fresh
// embedded database, with the prompts scripted and the server clock pinned:
// its controls, both lists of lots, the date checks, the save from the
// toolbar, releasing a sent lot, the keys and the state kept per user.
#include "bovrix/frm_ut_bovrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/globals.h"
#include "bovrix_support.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_prompts.h"
#include "platform/ui/terminacion.h"
#include "platform/ui/trelmo.h"
#include "platform/ui/ui_test_helpers.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace bovrix {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testsupport::LeerArchivo;
using testsupport::PromptKind;

// The server clock: a pinned instant; the monotonic clock runs a quarter of
// a second at every reading, so a long load lets the window breathe at
// every row.
class Reloj : public basic::Clock {
 public:
  basic::Date Now() override { return *basic::Date::FromParts(2026, 3, 5, 9, 7, 3); }
  int64_t MonotonicMs() override { return ms_ += 250; }

 private:
  int64_t ms_ = 0;
};

// The end of the program, observed.
class Proceso : public basic::Process {
 public:
  void End(int code) override { codigos.push_back(code); }
  std::vector<int> codigos;
};

// Records the text of a label each time it is painted.
class Pintados : public QObject {
 public:
  explicit Pintados(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto == label_ && evento->type() == QEvent::Paint) {
      const std::string texto = label_->text().toStdString();
      if (textos.empty() || textos.back() != texto) textos.push_back(texto);
    }
    return false;
  }
  std::vector<std::string> textos;

 private:
  QLabel* label_;
};

const char* const kArchivo = "BOVRIX_532026973.csv";

class FormularioTest : public testsupport::PruebaFormularioBovrix<FrmUTBovrix> {
 public:
  void SetUp() override {
    basic::SetClock(&reloj_);
    basic::SetProcess(&proceso_);
    app::gTablaConfiguracion = "TA_CONFIGURACION";
    data::gUsuarioActual = "ANA";
    Preparar({LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / "tropas_formulario.sql")},
             "bovrix-form");
  }

  void TearDown() override {
    Desmontar();
    data::gUsuarioActual.clear();
    basic::SetEventYield(nullptr);
    basic::SetProcess(nullptr);
    basic::SetClock(nullptr);
  }

  void Rango(const char* desde, const char* hasta, bool enviadas = false) {
    Campo(enviadas ? "FECHA_DESDE_ENVIADAS" : "FECHA_DESDE")->setText(desde);
    Campo(enviadas ? "FECHA_HASTA_ENVIADAS" : "FECHA_HASTA")->setText(hasta);
  }

  // Each item as "key|lot|sheet|date|destination", with "|rojo" when the
  // destination is drawn in red.
  static std::vector<std::string> Items(const ui::ListaFilas* lista) {
    std::vector<std::string> items;
    const QAbstractItemModel* modelo = lista->model();
    for (int i = 0; i < lista->Filas(); ++i) {
      std::string texto =
          modelo->data(modelo->index(i, 0), FrmUTBovrix::kRolClave).toString().toStdString();
      for (int c = 0; c < 4; ++c) texto += "|" + lista->Texto(i, c).toStdString();
      const QVariant color = modelo->data(modelo->index(i, 3), Qt::ForegroundRole);
      if (color.value<QBrush>().color() == QColor(255, 0, 0)) texto += "|rojo";
      items.push_back(texto);
    }
    return items;
  }

  // The lot numbers of a list.
  static std::vector<std::string> Tropas(const ui::ListaFilas* lista) {
    std::vector<std::string> tropas;
    for (int i = 0; i < lista->Filas(); ++i) tropas.push_back(lista->Texto(i, 0).toStdString());
    std::sort(tropas.begin(), tropas.end());
    return tropas;
  }

  // The row of a lot number; -1 when the list does not show it.
  static int Fila(const ui::ListaFilas* lista, const QString& tropa) {
    for (int i = 0; i < lista->Filas(); ++i) {
      if (lista->Texto(i, 0) == tropa) return i;
    }
    return -1;
  }

  // id and idEnvio of every lot.
  std::vector<std::string> Envios() {
    std::vector<std::string> filas;
    auto rs = cn_->Execute("SELECT id, idEnvio FROM V_MV_TROPA ORDER BY id");
    for (; !rs->Eof(); rs->MoveNext()) {
      const basic::Variant envio = rs->Fields()[1].Value();
      filas.push_back(rs->Fields()[0].Value().ToString() + "|" +
                      (envio.IsNull() ? "NULL" : envio.ToString()));
    }
    return filas;
  }

  void Cerrar() {
    int cancel = 0;
    EXPECT_THROW(form_->Form_Unload(cancel), basic::ProgramEnded);
  }

  // Lot 1001 ticked for a save whose file name of this second is taken, so
  // that the save waits and lets the window breathe.
  void GuardadoQueEspera() {
    form_->show();
    QApplication::processEvents();
    Rango("04/03/2026", "04/03/2026");
    form_->cmdCargarTropas_Click();
    form_->lstTropas->FijarMarca(Fila(form_->lstTropas, "1001"), Qt::Checked);
    Campo("Carpeta")->setText(QString::fromStdString(carpeta_.string() + "/"));
    Campo("NUMERO_CAMARA")->setText("45");
    std::ofstream(carpeta_ / kArchivo, std::ios::binary) << "otro\r\n";
  }

  basic::ScopedRegional regional_{basic::RegionalProfile::Plant()};
  Reloj reloj_;
  Proceso proceso_;
};

// ---- Controls ----------------------------------------------------------------

TEST_F(FormularioTest, ControlsCarryTheirNamesCaptionsAndItems) {
  EXPECT_EQ(form_->windowTitle(), "Generar Archivo Resultado Faena");
  ASSERT_EQ(form_->SSTab1->count(), 2);
  EXPECT_EQ(form_->SSTab1->tabText(0), "Generar");
  EXPECT_EQ(form_->SSTab1->tabText(1), "Consultar");

  struct Control {
    const char* nombre;
    const char* caption;
    const char* ayuda;
    int tab;  // -1: on the window
  };
  const std::vector<Control> controles = {
      {"FrmSIAPCITIVentas", "Parametros", "", 0},
      {"cmdCargarTropas", "Cargar Tropas >>", "", 0},
      {"CmdDestino", ">>>", "Elegir", 0},
      {"chkDestinoDefault", "Tomar destino por defecto para tropas sin destino informado", "", 0},
      {"lblEstado", "...", "", 0},
      {"cmdCargarEnviadas", "Cargar Tropas >>", "", 1},
      {"cmdEliminarEnvio", "Liberar tropa de envio", "", 1},
      {"lblEstadoEnviadas", "...", "", 1},
      {"lstTropas", "", "", 0},
      {"lstTropasEnviadas", "", "", 1},
      {"cmbDestino", "", "", 0},
      {"Trelmo1", "", "", -1},
      {"sbStatusBar", "", "", -1},
  };
  for (const Control& c : controles) {
    SCOPED_TRACE(c.nombre);
    QWidget* w = ui::FindControl(form_.get(), c.nombre);
    ASSERT_NE(w, nullptr);
    QString caption;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
    EXPECT_EQ(caption.toStdString(), c.caption);
    EXPECT_EQ(w->toolTip().toStdString(), c.ayuda);
    if (c.tab >= 0) {
      EXPECT_TRUE(form_->SSTab1->widget(c.tab)->isAncestorOf(w));
    }
  }

  struct DefCampo {
    const char* campo;
    const char* etiqueta;
    const char* tag;
    int largo;
    int tab;
  };
  const std::vector<DefCampo> campos = {
      {"FECHA_DESDE", "Fecha Desde Dte", "FECHA", 10, 0},
      {"FECHA_HASTA", "Fecha Hasta Dte", "FECHA", 10, 0},
      {"NUMERO_CAMARA", "Nro Camara", "", 32767, 0},
      {"Carpeta", "Carpeta destino", "", 250, 0},
      {"FECHA_DESDE_ENVIADAS", "Fecha Desde Dte", "FECHA", 10, 1},
      {"FECHA_HASTA_ENVIADAS", "Fecha Hasta Dte", "FECHA", 10, 1},
  };
  for (size_t i = 0; i < campos.size(); ++i) {
    SCOPED_TRACE(campos[i].campo);
    auto* campo =
        qobject_cast<QLineEdit*>(ui::FindControl(form_.get(), QString("txtfields(%1)").arg(i)));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(ui::DataField(campo), campos[i].campo);
    EXPECT_EQ(ui::Tag(campo), campos[i].tag);
    EXPECT_EQ(campo->maxLength(), campos[i].largo);
    EXPECT_TRUE(form_->SSTab1->widget(campos[i].tab)->isAncestorOf(campo));
    bool etiquetado = false;
    for (QLabel* l : form_->findChildren<QLabel*>()) {
      if (l->buddy() == campo) etiquetado = l->text().toStdString() == campos[i].etiqueta;
    }
    EXPECT_TRUE(etiquetado);
  }
  EXPECT_EQ(Campo("NUMERO_CAMARA")->toolTip(), "Carpeta donde se guarda el archivo ");
  EXPECT_EQ(Campo("Carpeta")->toolTip(), "Carpeta donde se guarda el archivo ");

  QStringList destinos;
  for (int i = 0; i < form_->cmbDestino->count(); ++i) destinos << form_->cmbDestino->itemText(i);
  EXPECT_EQ(destinos,
            QStringList({"", "106 - Consumo Interno", "104 - Patagonia", "107 - General"}));
  for (ui::ListaFilas* lista : {form_->lstTropas, form_->lstTropasEnviadas}) {
    QStringList columnas;
    for (int c = 0; c < lista->Columnas(); ++c) columnas << lista->Titulo(c);
    EXPECT_EQ(columnas, QStringList({"Tropa", "Planilla", "Fecha Dte", "Destino"}));
  }
}

TEST_F(FormularioTest, LoadSwitchesTheRecordButtonsOffAndKeepsTheDestinations) {
  form_->cmbDestino->setCurrentIndex(2);
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  for (const char* opcion : {"MostrarPrimero", "MostrarAnterior", "MostrarSiguiente",
                             "MostrarUltimo", "MostrarImprimir"}) {
    EXPECT_FALSE(form_->Trelmo1->property(opcion).toBool()) << opcion;
  }
  EXPECT_EQ(form_->cmbDestino->count(), 4);
  EXPECT_EQ(form_->cmbDestino->currentText(), "104 - Patagonia");
}

// ---- Pending and sent lists --------------------------------------------------

TEST_F(FormularioTest, PendingListHoldsTheFinishedUnsentLotsOfTheRange) {
  testsupport::ScriptedPrompts prompts;
  Rango("04/03/2026", "05/03/2026");
  form_->cmdCargarTropas_Click();
  // Not lot 1007 nor 1012 (sent), 1009 and 1013 (outside the days), 1010
  // and 1011 (weighing not finished).
  EXPECT_THAT(
      Items(form_->lstTropas),
      UnorderedElementsAre(
          "D1|1001|501|04/03/2026|Consumo Interno", "D2|1002|502|04/03/2026|Patagonia",
          "D3|1003|503|04/03/2026|** SIN DESTINO **|rojo", "D4|1004|504|04/03/2026|Consumo Interno",
          "D5|1005|505|04/03/2026|Consumo Interno", "D6|1006|506|04/03/2026|Consumo Interno",
          "D8|1008|508|05/03/2026|General"));
  for (int i = 0; i < form_->lstTropas->Filas(); ++i) {
    EXPECT_EQ(form_->lstTropas->Marca(i), Qt::Unchecked);
  }

  // Another range replaces the list; a range without lots empties it.
  Rango("2/3/2026", "02-03-2026");
  form_->cmdCargarTropas_Click();
  EXPECT_THAT(Items(form_->lstTropas), ElementsAre("D9|1009|509|02/03/2026|Consumo Interno"));
  Rango("01/01/2026", "01/01/2026");
  form_->cmdCargarTropas_Click();
  EXPECT_THAT(Items(form_->lstTropas), IsEmpty());
  EXPECT_THAT(prompts.Records(), IsEmpty());
}

// Lots dated with a time on the last day of the range are in the list, in
// both lists; the day after is not.
TEST_F(FormularioTest, LotsWithATimeOnTheLastDayAreListed) {
  testsupport::ScriptedPrompts prompts;
  cn_->Execute(
      "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino,"
      " FECHAHORAFINROMANEO, idEnvio) VALUES"
      " (20, 1020, 520, 2026, '2026-03-05 10:00:00', '106', '2026-03-05 11:00:00', NULL),"
      " (21, 1021, 521, 2026, '2026-03-05 23:59:59', '106', '2026-03-05 23:59:59', 7),"
      " (22, 1022, 522, 2026, '2026-03-06 00:00:00', '106', '2026-03-06 08:00:00', 7)");
  Rango("05/03/2026", "05/03/2026");
  Rango("05/03/2026", "05/03/2026", true);
  form_->cmdCargarTropas_Click();
  form_->cmdCargarEnviadas_Click();
  EXPECT_EQ(Tropas(form_->lstTropas), (std::vector<std::string>{"1008", "1020"}));
  EXPECT_EQ(Tropas(form_->lstTropasEnviadas), (std::vector<std::string>{"1012", "1021"}));
}

TEST_F(FormularioTest, LoadedLotsTakeTicksAndChangesLikeAnyItem) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  Rango("04/03/2026", "04/03/2026");
  form_->cmdCargarTropas_Click();
  const int fila = Fila(form_->lstTropas, "1003");
  ASSERT_GE(fila, 0);

  // A tick given through the list's model, as a click on the box does, and
  // taken back.
  QAbstractItemModel* modelo = form_->lstTropas->model();
  const QModelIndex indice = modelo->index(fila, 0);
  EXPECT_TRUE(modelo->flags(indice) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(modelo->data(indice, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  ASSERT_TRUE(modelo->setData(indice, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(form_->lstTropas->Marca(fila), Qt::Checked);
  form_->lstTropas->FijarMarca(fila, Qt::Unchecked);
  EXPECT_EQ(modelo->data(indice, Qt::CheckStateRole).toInt(), Qt::Unchecked);

  // Texts, colour and key set on a loaded row stay as set.
  ASSERT_TRUE(modelo->setData(modelo->index(fila, 3), "General", Qt::DisplayRole));
  form_->lstTropas->Modelo().FijarColor(fila, QColor(0, 0, 0), uint64_t{1} << 3, false);
  form_->lstTropas->Modelo().FijarClave(fila, ui::Celda("99"));
  EXPECT_EQ(Items(form_->lstTropas)[2], "D99|1003|503|04/03/2026|General");
  EXPECT_EQ(Items(form_->lstTropas)[3], "D4|1004|504|04/03/2026|Consumo Interno");
}

TEST_F(FormularioTest, BlankDatesTakeTheServerDayOrTheOtherField) {
  struct Caso {
    const char* desde;
    const char* hasta;
    const char* quedanDesde;
    const char* quedanHasta;
    std::vector<std::string> tropas;
  };
  const std::vector<Caso> casos = {
      {"", "", "05/03/2026", "05/03/2026", {"1008"}},
      {"",
       " 4/3/2026 ",
       "4/3/2026",
       " 4/3/2026 ",
       {"1001", "1002", "1003", "1004", "1005", "1006"}},
      {"06/03/2026", "  ", "06/03/2026", "06/03/2026", {"1013"}},
  };
  testsupport::ScriptedPrompts prompts;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.desde) + " - " + c.hasta);
    Rango(c.desde, c.hasta);
    form_->cmdCargarTropas_Click();
    EXPECT_EQ(Campo("FECHA_DESDE")->text().toStdString(), c.quedanDesde);
    EXPECT_EQ(Campo("FECHA_HASTA")->text().toStdString(), c.quedanHasta);
    EXPECT_EQ(Tropas(form_->lstTropas), c.tropas);
  }
}

TEST_F(FormularioTest, WrongDatesAreToldOnceAndLeaveTheListsAlone) {
  const std::string kIncorrectas = "Las fechas ingresadas son incorrectas";
  const std::string kOrden = "La fecha hasta no puede ser menor a la fecha desde";
  struct Caso {
    const char* desde;
    const char* hasta;
    std::string mensaje;
  };
  const std::vector<Caso> casos = {
      {"31/02/2026", "05/03/2026", kIncorrectas}, {"04/03/2026", "31/02/2026", kIncorrectas},
      {"04/03/2026", "hoy", kIncorrectas},        {"4/3/26'--", "05/03/2026", kIncorrectas},
      {"05/03/2026", "04/03/2026", kOrden},       {"31/12/2026", "01/01/2026", kOrden},
  };
  for (bool enviadas : {false, true}) {
    ui::ListaFilas* lista = enviadas ? form_->lstTropasEnviadas : form_->lstTropas;
    {
      testsupport::ScriptedPrompts prompts;
      Rango("01/03/2026", "06/03/2026", enviadas);
      enviadas ? form_->cmdCargarEnviadas_Click() : form_->cmdCargarTropas_Click();
    }
    const auto antes = Items(lista);
    ASSERT_THAT(antes, ::testing::Not(IsEmpty()));
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(enviadas ? "enviadas " : "") + c.desde + " - " + c.hasta);
      testsupport::ScriptedPrompts prompts;
      prompts.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kInformation, "Aviso");
      Rango(c.desde, c.hasta, enviadas);
      enviadas ? form_->cmdCargarEnviadas_Click() : form_->cmdCargarTropas_Click();
      EXPECT_EQ(Items(lista), antes);
    }
  }
  // Equal dates pass.
  testsupport::ScriptedPrompts prompts;
  Rango("04/03/2026", "04/03/2026");
  form_->cmdCargarTropas_Click();
  EXPECT_EQ(form_->lstTropas->Filas(), 6);
}

TEST_F(FormularioTest, SentListHoldsTheSentLotsWithoutColour) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  form_->SSTab1->setCurrentIndex(1);
  QApplication::processEvents();
  Pintados pintados(form_->lblEstadoEnviadas);
  Rango("03/03/2026", "05/03/2026", true);
  form_->cmdCargarEnviadas_Click();
  EXPECT_THAT(Items(form_->lstTropasEnviadas),
              UnorderedElementsAre("K7|1007|507|03/03/2026|Consumo Interno",
                                   "K12|1012|512|05/03/2026|** SIN DESTINO **"));
  EXPECT_EQ(form_->lblEstadoEnviadas->text(), "...");
  ASSERT_FALSE(pintados.textos.empty());
  EXPECT_THAT(pintados.textos.front(), ::testing::StartsWith("Cargando tropa 10"));
  EXPECT_EQ(pintados.textos.back(), "...");

  Rango("07/03/2026", "08/03/2026", true);
  form_->cmdCargarEnviadas_Click();
  EXPECT_THAT(Items(form_->lstTropasEnviadas), IsEmpty());
  EXPECT_EQ(form_->lblEstadoEnviadas->text(), "No hay datos");
}

// ---- The save from the toolbar -----------------------------------------------

TEST_F(FormularioTest, GrabarFromTheToolbarWritesTheFileStampsAndReloads) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  Rango("04/03/2026", "05/03/2026");
  form_->cmdCargarTropas->click();
  ASSERT_EQ(form_->lstTropas->Filas(), 7);
  for (const char* tropa : {"1001", "1002", "1003", "1004", "1005"}) {
    form_->lstTropas->FijarMarca(Fila(form_->lstTropas, tropa), Qt::Checked);
  }
  Campo("Carpeta")->setText(QString::fromStdString(carpeta_.string() + "/"));
  Campo("NUMERO_CAMARA")->setText("45");
  form_->cmbDestino->setCurrentIndex(3);
  form_->chkDestinoDefault->setChecked(true);

  ASSERT_TRUE(form_->Trelmo1->Pulsar("GRABAR"));

  EXPECT_THAT(prompts.Records(), IsEmpty());
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo),
            LeerArchivo(fs::path(UTB_FIXTURES_DIR) / "bovrix" / kArchivo));
  // 1001, 1002 and 1003 gave a left half and were stamped with batch 8.
  EXPECT_THAT(Envios(), ::testing::IsSupersetOf({"1|8", "2|8", "3|8", "4|NULL", "5|NULL"}));
  EXPECT_EQ(Tropas(form_->lstTropas), (std::vector<std::string>{"1004", "1005", "1006", "1008"}));
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
  EXPECT_TRUE(form_->Trelmo1->isEnabled());
  EXPECT_TRUE(form_->cmdCargarTropas->isEnabled());
}

TEST_F(FormularioTest, ToolbarKeysInAnyLetterCase) {
  struct Caso {
    const char* clave;
    std::vector<std::string> mensajes;
  };
  // With no folder the save stops at its first check: its message shows
  // that it ran.
  const std::vector<Caso> casos = {
      {"grabar", {"Debe indicar la carpeta destino del archivo."}},
      {"GRABAR", {"Debe indicar la carpeta destino del archivo."}},
      {"Nuevo", {}},
      {"BORRAR", {}},
      {"IMPRIMIR", {}},
      {"", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    testsupport::ScriptedPrompts prompts;
    for (const auto& m : c.mensajes) prompts.ExpectMsgBox(m, ui::kAnswerOk);
    QString clave = c.clave;
    form_->Trelmo1_BotonPulsado(clave);
  }
  EXPECT_TRUE(proceso_.codigos.empty());
}

TEST_F(FormularioTest, NoSecondCommandWhileAListLoads) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  std::vector<bool> habilitados;
  int vueltas = 0;
  testsupport::EnCadaVuelta vuelta([&] {
    ++vueltas;
    habilitados.push_back(form_->Trelmo1->isEnabled() || form_->cmdCargarTropas->isEnabled() ||
                          form_->cmdCargarEnviadas->isEnabled());
    // F2 and a click on the load button while the list loads: neither is
    // taken (a save would ask for the folder).
    int f2 = ui::vk::kF2;
    form_->Form_KeyDown(f2, 0);
    QString grabar = "GRABAR";
    form_->Trelmo1_BotonPulsado(grabar);
    form_->cmdCargarTropas->click();
  });
  Rango("01/03/2026", "06/03/2026");
  form_->cmdCargarTropas_Click();
  EXPECT_GT(vueltas, 0);
  EXPECT_THAT(habilitados, ::testing::Each(false));
  EXPECT_EQ(form_->lstTropas->Filas(), 9);
  EXPECT_THAT(prompts.Records(), IsEmpty());
  EXPECT_TRUE(form_->Trelmo1->isEnabled());
  EXPECT_TRUE(form_->cmdCargarTropas->isEnabled());
  EXPECT_FALSE(form_->Ocupado());
}

// Every batch that joins the list makes it lay itself out again: a long
// list grows in a few batches, each at least as large as the list already
// is, even when the window breathes at every row (as the clock here makes it).
TEST_F(FormularioTest, ALongListJoinsTheListInAFewGrowingBatches) {
  testsupport::ScriptedPrompts prompts;
  std::string valores;
  for (int i = 0; i < 3000; ++i) {
    valores += std::string(i ? "," : "") + "(" + std::to_string(100 + i) + ", " +
               std::to_string(5000 + i) +
               ", 600, 2026, '2026-03-06 00:00:00', '106', '2026-03-06 08:00:00', NULL)";
  }
  cn_->Execute(
      "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino,"
      " FECHAHORAFINROMANEO, idEnvio) VALUES " +
      valores);
  std::vector<int> tamanos;
  testsupport::EnCadaVuelta vuelta([&] {
    const int n = form_->lstTropas->Filas();
    if (tamanos.empty() || tamanos.back() != n) tamanos.push_back(n);
  });
  Rango("06/03/2026", "06/03/2026");
  form_->cmdCargarTropas_Click();
  EXPECT_THAT(tamanos, ElementsAre(0, 500, 1000, 2000));
  EXPECT_EQ(form_->lstTropas->Filas(), 3001);  // and the fixture's lot of that day
}

// While a list loads the window paints what changed, but what the operator
// does with the mouse or the keyboard waits for the end of the load, and is
// taken then.
TEST_F(FormularioTest, ALoadPaintsTheWindowAndLeavesTheOperatorsInputForAfter) {
  testsupport::ScriptedPrompts prompts;
  // The program's own yield to the message loop, as start-up installs it.
  ui::InstalarBucleEventos();
  form_->show();
  QApplication::processEvents();
  for (const bool enviadas : {false, true}) {
    SCOPED_TRACE(enviadas ? "enviadas" : "pendientes");
    form_->SSTab1->setCurrentIndex(enviadas ? 1 : 0);
    QApplication::processEvents();
    ui::ListaFilas* lista = enviadas ? form_->lstTropasEnviadas : form_->lstTropas;
    testsupport::EntradaDuranteTrabajo entrada(*form_, lista->viewport());
    Rango("01/03/2026", "06/03/2026", enviadas);
    enviadas ? form_->cmdCargarEnviadas_Click() : form_->cmdCargarTropas_Click();
    EXPECT_EQ(lista->Filas(), enviadas ? 3 : 9);
    ASSERT_TRUE(entrada.movido);
    EXPECT_GT(entrada.pinturas, 0);
    EXPECT_EQ(entrada.entradasDurante, 0);
    EXPECT_TRUE(entrada.EsperarEntrada());
  }
}

TEST_F(FormularioTest, NoSecondCommandWhileASaveRuns) {
  testsupport::ScriptedPrompts prompts;
  // The save waits for the next second of the server clock (which stays put
  // here) and lets the window breathe meanwhile.
  GuardadoQueEspera();
  const auto envios = Envios();
  std::vector<bool> habilitados;
  basic::SetEventYield([&] {
    habilitados.push_back(form_->Trelmo1->isEnabled() || form_->cmdCargarTropas->isEnabled() ||
                          form_->cmdCargarEnviadas->isEnabled() ||
                          form_->cmdEliminarEnvio->isEnabled());
    // A second save asked for from the toolbar, by its key and by a load
    // button: none starts (a second one would report the taken name again).
    QString grabar = "GRABAR";
    form_->Trelmo1_BotonPulsado(grabar);
    int f2 = ui::vk::kF2;
    form_->Form_KeyDown(f2, 0);
    form_->cmdCargarTropas->click();
  });
  prompts.ExpectMsgBox(HasSubstr("ya existe"), ui::kAnswerAbort);
  ASSERT_TRUE(form_->Trelmo1->Pulsar("GRABAR"));
  basic::SetEventYield(nullptr);

  EXPECT_THAT(habilitados, ::testing::Not(IsEmpty()));
  EXPECT_THAT(habilitados, ::testing::Each(false));
  EXPECT_EQ(Envios(), envios);
  EXPECT_EQ(LeerArchivo(carpeta_ / kArchivo), "otro\r\n");
  EXPECT_TRUE(form_->Trelmo1->isEnabled());
  EXPECT_TRUE(form_->cmdCargarTropas->isEnabled());
  EXPECT_FALSE(form_->Ocupado());
}

// A close asked for while a save runs (the close button, Alt+F4, or the end
// of the desktop session through SIGTERM) waits for the save to end; then
// the window closes as usual: the form's state is saved and the program ends
// once.
class CierreDuranteGuardadoTest : public FormularioTest {
 protected:
  void CerrarDuranteGuardado(const std::function<void()>& cerrar) {
    testsupport::ScriptedPrompts prompts;
    // The close arrives while the save waits; the name is free at its next
    // try.
    GuardadoQueEspera();
    bool pedido = false;
    std::vector<std::string> durante;
    basic::SetEventYield([&] {
      if (!pedido) {
        pedido = true;
        cerrar();
        fs::remove(carpeta_ / kArchivo);
      }
      QCoreApplication::processEvents();
      durante.push_back(std::to_string(form_->isVisible()) + "|" +
                        std::to_string(proceso_.codigos.size()));
    });
    ASSERT_TRUE(form_->Trelmo1->Pulsar("GRABAR"));
    basic::SetEventYield(nullptr);

    // The save went to its end while the window stayed open.
    ASSERT_TRUE(pedido);
    EXPECT_THAT(durante, ::testing::Each("1|0"));
    EXPECT_THAT(LeerArchivo(carpeta_ / kArchivo), ::testing::StartsWith("1001,1,04/03/2026,"));
    EXPECT_THAT(Envios(), ::testing::Contains("1|8"));
    EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
    EXPECT_THAT(prompts.Records(), IsEmpty());

    // Then, from the program's own message loop, the close.
    testsupport::BucleHasta([this] { return !proceso_.codigos.empty(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(proceso_.codigos, std::vector<int>{0});
    EXPECT_FALSE(form_->isVisible());

    // What the operator left was saved.
    form_ = std::make_unique<FrmUTBovrix>();
    form_->show();
    QApplication::processEvents();
    EXPECT_EQ(Campo("Carpeta")->text().toStdString(), carpeta_.string() + "/");
    EXPECT_EQ(Campo("NUMERO_CAMARA")->text().toStdString(), "45");
    Cerrar();
  }
};

TEST_F(CierreDuranteGuardadoTest, TheCloseButtonWaitsForTheSave) {
  CerrarDuranteGuardado([this] { form_->close(); });
}

TEST_F(CierreDuranteGuardadoTest, TheEndOfTheSessionWaitsForTheSave) {
  ui::AlTerminar(&app::FormularioInterfaz::CerrarTodos);
  CerrarDuranteGuardado([] { raise(SIGTERM); });
  ui::AlTerminar(nullptr);
}

// A close asked for while a list loads reaches the window during one of the
// load's paint breaks; the window stays until the list is whole, then closes
// as usual and the program ends once.
class CierreDuranteCargaTest : public FormularioTest {
 protected:
  void CerrarDuranteCarga(const std::function<void()>& cerrar) {
    testsupport::ScriptedPrompts prompts;
    form_->show();
    QApplication::processEvents();
    // Whether the form was busy at each close that reached it.
    std::vector<bool> cierres;
    EventosCierre filtro(cierres, *form_);
    QTimer::singleShot(0, cerrar);
    Rango("01/03/2026", "06/03/2026");
    form_->cmdCargarTropas_Click();

    EXPECT_EQ(form_->lstTropas->Filas(), 9);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(proceso_.codigos.empty());
    EXPECT_THAT(cierres, ElementsAre(true));

    testsupport::BucleHasta([this] { return !proceso_.codigos.empty(); });
    EXPECT_EQ(proceso_.codigos, std::vector<int>{0});
    EXPECT_FALSE(form_->isVisible());
  }

 private:
  class EventosCierre : public QObject {
   public:
    EventosCierre(std::vector<bool>& cierres, FrmUTBovrix& form) : cierres_(cierres), form_(form) {
      form.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* evento) override {
      if (evento->type() == QEvent::Close) cierres_.push_back(form_.Ocupado());
      return false;
    }

   private:
    std::vector<bool>& cierres_;
    FrmUTBovrix& form_;
  };
};

TEST_F(CierreDuranteCargaTest, TheCloseButtonWaitsForTheLoad) {
  CerrarDuranteCarga([this] { form_->close(); });
}

TEST_F(CierreDuranteCargaTest, TheEndOfTheSessionWaitsForTheLoad) {
  ui::AlTerminar(&app::FormularioInterfaz::CerrarTodos);
  CerrarDuranteCarga([] { raise(SIGTERM); });
  ui::AlTerminar(nullptr);
}

// ---- Releasing a sent lot ----------------------------------------------------

TEST_F(FormularioTest, ReleasingASentLotAsksAndPutsItBackInThePendingList) {
  const std::string kPregunta =
      "¿Está seguro que desea liberar la tropa nro 1007, para que este pendiente de enviar?";
  form_->show();
  QApplication::processEvents();
  Rango("03/03/2026", "05/03/2026", true);
  Rango("03/03/2026", "05/03/2026");
  {
    testsupport::ScriptedPrompts prompts;
    form_->cmdCargarEnviadas_Click();
    form_->cmdCargarTropas_Click();
  }
  const auto envios = Envios();
  const auto enviadas = Items(form_->lstTropasEnviadas);
  ASSERT_EQ(enviadas.size(), 2u);

  // No selection: nothing is asked.
  {
    testsupport::ScriptedPrompts prompts;
    form_->cmdEliminarEnvio_Click();
  }

  // No: nothing changes.
  form_->lstTropasEnviadas->FijarFilaActual(Fila(form_->lstTropasEnviadas, "1007"));
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(kPregunta, ui::kAnswerNo, ui::kYesNo + ui::kInformation, "Aviso");
    form_->cmdEliminarEnvio->click();
  }
  EXPECT_EQ(Envios(), envios);
  EXPECT_EQ(Items(form_->lstTropasEnviadas), enviadas);
  EXPECT_EQ(form_->lblEstadoEnviadas->text(), "...");

  form_->SSTab1->setCurrentIndex(1);
  QApplication::processEvents();

  // An earlier failure left on the connection does not decide the release.
  data::gDB_Dll().EjecutaConsultaSQL("UPDATE TABLA_QUE_NO_EXISTE SET x=1");
  ASSERT_GT(cn_->Errors().Count(), 0);

  // Yes: the row of the item's key is released and the list reloaded.
  Pintados pintados(form_->lblEstadoEnviadas);
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(kPregunta, ui::kAnswerYes, ui::kYesNo + ui::kInformation, "Aviso");
    form_->cmdEliminarEnvio->click();
  }
  EXPECT_THAT(Envios(), ::testing::Contains("7|NULL"));
  EXPECT_THAT(Envios(), ::testing::Contains("12|7"));
  EXPECT_THAT(Items(form_->lstTropasEnviadas),
              ElementsAre("K12|1012|512|05/03/2026|** SIN DESTINO **"));
  ASSERT_FALSE(pintados.textos.empty());
  EXPECT_EQ(pintados.textos.front(), "Tropa 1007 liberada correctamente");
  {
    testsupport::ScriptedPrompts prompts;
    form_->cmdCargarTropas_Click();
  }
  EXPECT_GE(Fila(form_->lstTropas, "1007"), 0);
}

TEST_F(FormularioTest, AFailedReleaseIsToldAndTheLotStaysSent) {
  testsupport::ScriptedPrompts prompts;
  Rango("03/03/2026", "03/03/2026", true);
  form_->cmdCargarEnviadas_Click();
  form_->lstTropasEnviadas->FijarFilaActual(Fila(form_->lstTropasEnviadas, "1007"));
  cn_->Execute("DROP TABLE V_MV_TROPA");
  cn_->Execute(
      "CREATE TABLE V_MV_TROPA (Id INTEGER, IdTropa INTEGER, idEnvio INTEGER CHECK (idEnvio IS NOT "
      "NULL))");
  cn_->Execute("INSERT INTO V_MV_TROPA VALUES (7, 1007, 7)");
  prompts.ExpectMsgBox(HasSubstr("liberar la tropa nro 1007"), ui::kAnswerYes);
  prompts.ExpectMsgBox(
      ::testing::AllOf(::testing::StartsWith("Ocurrió un error: "),
                       ::testing::EndsWith("\r\nComuniquese con el encargado de sistemas")),
      ui::kAnswerOk, ui::kInformation, "Aviso");
  form_->cmdEliminarEnvio_Click();
  EXPECT_THAT(Envios(), ElementsAre("7|7"));
  EXPECT_EQ(Tropas(form_->lstTropasEnviadas), std::vector<std::string>{"1007"});
}

// ---- Look-up, folder, keys ---------------------------------------------------

TEST_F(FormularioTest, ConsultarPicksADateOnlyForDateFields) {
  struct Caso {
    const char* campo;
    std::optional<basic::Date> elegida;  // nullopt: no picker, or cancelled
    bool conSelector;
    const char* queda;
  };
  const auto d = [](int dia) { return *basic::Date::FromParts(2026, 3, dia); };
  const std::vector<Caso> casos = {
      {"FECHA_DESDE", d(9), true, "09/03/2026"},
      {"FECHA_HASTA_ENVIADAS", d(12), true, "12/03/2026"},
      {"FECHA_HASTA", std::nullopt, true, "01/03/2026"},
      {"Carpeta", std::nullopt, false, "/datos/"},
      {"NUMERO_CAMARA", std::nullopt, false, "01/03/2026"},
  };
  form_->show();
  QApplication::setActiveWindow(form_.get());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo);
    QLineEdit* campo = Campo(c.campo);
    campo->setText(c.queda == std::string("/datos/") ? "/datos/" : "01/03/2026");
    form_->SSTab1->setCurrentIndex(form_->IndiceCampo(c.campo) >= 4 ? 1 : 0);
    campo->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(form_->IndiceCampoActual(), form_->IndiceCampo(c.campo));
    testsupport::ScriptedPrompts prompts;
    if (c.conSelector) prompts.ExpectPickDate(c.elegida);
    // F5 reaches the toolbar, whose "CONSULTAR" runs the look-up.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(campo, &f5);
    EXPECT_EQ(campo->text().toStdString(), c.queda);
  }
}

// The suite's one key map: F5 in the "Consultar" tab's date field is the
// look-up there, even with lots ticked and everything ready for a save on
// the hidden "Generar" tab: no file, no stamp (seen from a second connection
// and in the folder). F2 is the save; wherever it is pressed, the save shows
// on the tab it works on, in view.
TEST_F(FormularioTest, F5OnTheConsultarTabLooksUpAndSavesNothingAndF2SavesInView) {
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Rango("04/03/2026", "04/03/2026");
  form_->cmdCargarTropas_Click();
  form_->lstTropas->FijarMarca(Fila(form_->lstTropas, "1001"), Qt::Checked);
  Campo("Carpeta")->setText(QString::fromStdString(carpeta_.string() + "/"));
  Campo("NUMERO_CAMARA")->setText("45");
  const auto otra = std::make_shared<adodb::Connection>();
  otra->Open(db_->ConnectionString());
  const auto lote1001 = [&] {
    auto rs = otra->Execute("SELECT idEnvio FROM V_MV_TROPA WHERE IdTropa = 1001");
    const basic::Variant envio = rs->Fields()[0].Value();
    return envio.IsNull() ? std::string("NULL") : envio.ToString();
  };
  ASSERT_EQ(lote1001(), "NULL");

  form_->SSTab1->setCurrentIndex(1);
  QLineEdit* desde = Campo("FECHA_DESDE_ENVIADAS");
  desde->setFocus();
  QApplication::processEvents();
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectPickDate(basic::Date::FromParts(2026, 3, 2));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(desde, &f5);
  }
  EXPECT_EQ(desde->text(), "02/03/2026");
  EXPECT_EQ(form_->SSTab1->currentIndex(), 1);
  EXPECT_THAT(ArchivosEnCarpeta(), IsEmpty());
  EXPECT_EQ(lote1001(), "NULL");

  // F2 from the same field saves, and the "Generar" tab comes into view with
  // the save's outcome.
  {
    testsupport::ScriptedPrompts prompts;
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(desde, &f2);
  }
  EXPECT_EQ(form_->SSTab1->currentIndex(), 0);
  EXPECT_TRUE(form_->lblEstado->isVisible());
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
  EXPECT_EQ(ArchivosEnCarpeta(), std::vector<std::string>{kArchivo});
  EXPECT_NE(lote1001(), "NULL");
}

TEST_F(FormularioTest, DateFieldsFilterTypedKeysAndFieldsSelectTheirTextOnEntry) {
  form_->show();
  QApplication::setActiveWindow(form_.get());
  QLineEdit* desde = Campo("FECHA_DESDE");
  desde->setFocus();
  QApplication::processEvents();
  uitest::Teclear(desde, "04-03x.26");
  EXPECT_EQ(desde->text(), "04/03/26");

  QLineEdit* camara = Campo("NUMERO_CAMARA");
  camara->setText("45  ");
  camara->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form_->IndiceCampoActual(), form_->IndiceCampo("NUMERO_CAMARA"));
  EXPECT_EQ(camara->selectedText(), "45");
  EXPECT_EQ(camara->property("EnFoco").toBool(), true);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(camara, &enter);
  EXPECT_EQ(camara->property("EnFoco").toBool(), false);
  // The form itself does not move on.
  EXPECT_EQ(QApplication::focusWidget(), camara);
}

// An apostrophe typed into the folder stays: the file goes to that folder,
// and the folder comes back as typed at the next start.
TEST_F(FormularioTest, AnApostropheTypedIntoTheFolderIsKept) {
  const fs::path carpeta = carpeta_ / "'s'";
  fs::create_directory(carpeta);
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Rango("04/03/2026", "04/03/2026");
  form_->cmdCargarTropas_Click();
  form_->lstTropas->FijarMarca(Fila(form_->lstTropas, "1001"), Qt::Checked);
  Campo("NUMERO_CAMARA")->setText("45");
  QLineEdit* campo = Campo("Carpeta");
  campo->setText(QString::fromStdString(carpeta_.string() + "/"));
  campo->setFocus();
  campo->end(false);
  QApplication::processEvents();
  uitest::Teclear(campo, "'s'");
  EXPECT_EQ(campo->text().toStdString(), carpeta.string());
  {
    testsupport::ScriptedPrompts prompts;
    form_->ActualizarDatos();
  }
  EXPECT_TRUE(fs::exists(carpeta / kArchivo));

  testsupport::ScriptedPrompts prompts;
  form_->Trelmo1->Pulsar("CERRAR");
  form_ = std::make_unique<FrmUTBovrix>();
  form_->show();
  QApplication::processEvents();
  EXPECT_EQ(Campo("Carpeta")->text().toStdString(), carpeta.string());
  Cerrar();
}

TEST_F(FormularioTest, FolderChooserFillsTheFolderWithItsSeparator) {
  Campo("Carpeta")->setText("/anterior/");
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectPickFolder(std::nullopt, std::string("Seleccionar Directorio"));
    form_->CmdDestino->click();
    // The picker opens at the field's folder.
    ASSERT_EQ(prompts.Records().size(), 1u);
    EXPECT_EQ(prompts.Records()[0].detail, "/anterior/");
  }
  EXPECT_EQ(Campo("Carpeta")->text(), "/anterior/");
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectPickFolder(carpeta_.string());
    form_->CmdDestino->click();
  }
  EXPECT_EQ(Campo("Carpeta")->text().toStdString(), carpeta_.string() + "/");
}

// Space ticks and clears the current lot whatever column was clicked.
TEST_F(FormularioTest, SpaceTicksTheCurrentRowFromAnyColumn) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  Rango("04/03/2026", "04/03/2026");
  form_->cmdCargarTropas_Click();
  const int fila = Fila(form_->lstTropas, "1002");
  ASSERT_GE(fila, 0);
  for (int columna : {2, 0, 3}) {
    SCOPED_TRACE(columna);
    form_->lstTropas->setCurrentIndex(form_->lstTropas->model()->index(fila, columna));
    const Qt::CheckState antes = form_->lstTropas->Marca(fila);
    QKeyEvent espacio(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(form_->lstTropas, &espacio);
    EXPECT_NE(form_->lstTropas->Marca(fila), antes);
  }
  EXPECT_TRUE(form_->lstTropas->FilaSeleccionada(fila));
}

TEST_F(FormularioTest, DoubleClickOnTheTabsClearsTheShowingTabsLabel) {
  form_->lblEstado->setText("Finalizado.");
  form_->lblEstadoEnviadas->setText("No hay datos");
  form_->SSTab1->setCurrentIndex(1);
  emit form_->SSTab1->tabBarDoubleClicked(1);
  EXPECT_EQ(form_->lblEstado->text(), "Finalizado.");
  EXPECT_EQ(form_->lblEstadoEnviadas->text(), "...");
  form_->SSTab1->setCurrentIndex(0);
  emit form_->SSTab1->tabBarDoubleClicked(0);
  EXPECT_EQ(form_->lblEstado->text(), "...");
}

// ---- Closing and the state kept per user -------------------------------------

// The pending list has check boxes: its column widths are never given back;
// the sent list's are.
TEST_F(FormularioTest, OnlyTheListWithoutCheckBoxesGetsItsColumnWidthsBack) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  const int tropas = form_->lstTropas->columnWidth(0);
  form_->lstTropas->setColumnWidth(0, tropas + 77);
  form_->lstTropasEnviadas->setColumnWidth(0, 233);
  Cerrar();

  form_ = std::make_unique<FrmUTBovrix>();
  form_->show();
  QApplication::processEvents();
  EXPECT_EQ(form_->lstTropas->columnWidth(0), tropas);
  EXPECT_EQ(form_->lstTropasEnviadas->columnWidth(0), 233);
  Cerrar();
}

TEST_F(FormularioTest, WhatTheOperatorLeftComesBackForTheSameUserOnly) {
  testsupport::ScriptedPrompts prompts;
  form_->show();
  QApplication::processEvents();
  Campo("Carpeta")->setText("/srv/bovrix/");
  Campo("NUMERO_CAMARA")->setText("45");
  form_->cmbDestino->setCurrentIndex(3);
  // CERRAR saves the state and ends the program.
  form_->Trelmo1->Pulsar("CERRAR");
  EXPECT_EQ(proceso_.codigos, std::vector<int>{0});

  struct Caso {
    const char* usuario;
    const char* carpeta;
    const char* camara;
    const char* destino;
  };
  const std::vector<Caso> casos = {
      {"ANA", "/srv/bovrix/", "45", "107 - General"},
      {"BETO", "", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.usuario);
    data::gUsuarioActual = c.usuario;
    form_ = std::make_unique<FrmUTBovrix>();
    form_->show();
    QApplication::processEvents();
    EXPECT_EQ(Campo("Carpeta")->text().toStdString(), c.carpeta);
    EXPECT_EQ(Campo("NUMERO_CAMARA")->text().toStdString(), c.camara);
    EXPECT_EQ(form_->cmbDestino->currentText().toStdString(), c.destino);
    Cerrar();
  }
}

}  // namespace
}  // namespace bovrix
