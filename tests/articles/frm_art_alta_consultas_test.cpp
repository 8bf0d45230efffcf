// F5 on the article form's coded fields with the real look-ups: the query
// masks the program starts with, the pick list or the family tree shown and
// answered as the operator does, on an embedded database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "articles/frm_art_alta.h"
#include "entorno_formulario.h"
#include "platform/basic/paths.h"
#include "platform/ui/control_array.h"
#include "platform/ui/lista_filas.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_tree.h"
#include "query/mascaras.h"
#include "support/scripted_prompts.h"

namespace articles {
namespace {

std::string Id(const char* n) { return vexo2::gFunciones().PrepararTexto(n, 25); }

// What a look-up showed.
struct Mostrada {
  std::string forma;  // "lista" or "arbol"
  std::string sql;
  int filas = 0;
};

class ConsultasTest : public ::testing::Test, public prueba::EntornoFormulario {
 protected:
  ConsultasTest() {
    const char* sql[] = {
        "INSERT INTO V_TA_RUBROS (idrubro, descripcion, pesable) VALUES ('   1','Carnes',0),"
        "('   2','Almacen',0)",
        "INSERT INTO V_TA_TipoArticulo (idTipo, descripcion) VALUES ('   4','La Pampeana'),"
        "('   5','Granja Sur')",
        "INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('KG','Kilogramo'),"
        "('LT','Litro')",
        "INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('1','Carnes'),"
        "('11','Carne vacuna'),('1101','Cortes vacunos'),('2','Elaborados')",
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, RAZON_SOCIAL, TipoVista, Dada_De_Baja) "
        "VALUES ('2.1.1.1','Distribuidora Sur','Distribuidora Sur SA','PR',0),"
        "('2.1.1.2','Lacteos Norte','Lacteos Norte SRL','PR',0)",
    };
    for (const char* s : sql) Ejecutar(s);
    Ejecutar(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, CodigoBarra, Suspendido) "
        "VALUES ('" +
        Id("12") + "','Asado','   1','" + Id("7790000000010") + "',0),('" + Id("13") +
        "','Leche','   2','" + Id("7790000000027") + "',0)");
    // The masks start-up creates when the program's folder has none.
    query::Lib_ClsCons3& g = query::gConsulta();
    g.gRutaMascaraConsultas = basic::JoinPath(basic::DataFolder(), "consultas.kdw");
    g.gUsarMascarasConsultas = true;
    query::CrearMascarasPorDefecto();
    query::SetMostrarFormulario([this](QDialog& d) { Responder(d); });
  }
  ~ConsultasTest() override {
    query::SetMostrarFormulario(nullptr);
    query::Lib_ClsCons3& g = query::gConsulta();
    g.gRutaMascaraConsultas.clear();
    g.gUsarMascarasConsultas = false;
    g.CmpsDevueltos = query::NuevaColeccion();
  }

  // The operator picks the row (or the node) that shows `elegir_`.
  void Responder(QDialog& d) {
    d.show();
    if (auto* lista = dynamic_cast<query::Lib_FrmCons3*>(&d)) {
      mostradas_.push_back({"lista", lista->sql, lista->ListView1->Filas()});
      ui::ListaFilas* l = lista->ListView1;
      for (int i = 0; i < l->Filas(); ++i) {
        for (int c = 0; c < l->Columnas(); ++c) {
          if (l->Texto(i, c).trimmed().toStdString() == elegir_) l->FijarFilaActual(i);
        }
      }
      lista->CmdAceptar_Click();
    } else if (auto* arbol = dynamic_cast<query::Lib_FrmCons3Tree*>(&d)) {
      mostradas_.push_back({"arbol", arbol->sql, arbol->TreeV->topLevelItem(0)->childCount()});
      arbol->TreeV->setCurrentItem(arbol->Nodo("A" + elegir_));
      arbol->CmdAceptar_Click();
    }
  }
  // F5 pressed in the field of `columna`, as the operator does.
  void F5En(FrmArtAlta& f, const std::string& columna) {
    auto* campo = static_cast<QLineEdit*>(ui::FindByDataField(&f, "txtfields", columna));
    QApplication::setActiveWindow(&f);
    campo->setFocus(Qt::TabFocusReason);
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(campo, &tecla);
  }

  testsupport::ScriptedPrompts avisos_;
  std::vector<Mostrada> mostradas_;
  std::string elegir_;
};

// Every coded field opens a look-up that lists its table, returns the chosen
// code into the field, and leaves no window behind; no statement fails.
TEST_F(ConsultasTest, F5OnEveryCodedFieldReturnsACode) {
  struct Caso {
    const char* columna;
    const char* forma;
    const char* elegir;
    const char* codigo;  // what the field holds afterwards
  };
  const std::vector<Caso> casos = {
      {"IdArticulo", "lista", "13", "7790000000027"},
      {"IdUnidad", "lista", "LT", "LT"},
      {"IdRubro", "lista", "2", "2"},
      {"IdTipo", "lista", "5", "5"},
      {"IdFamilia", "arbol", "1101", "1101"},
      {"Codigo", "lista", "12", "7790000000010"},
      {"CuentaProveedor", "lista", "2.1.1.2", "2.1.1.2"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.columna);
    FrmArtAlta f;
    f.show();
    mostradas_.clear();
    elegir_ = caso.elegir;
    F5En(f, caso.columna);
    ASSERT_EQ(mostradas_.size(), 1u);
    EXPECT_EQ(mostradas_[0].forma, caso.forma);
    EXPECT_GE(mostradas_[0].filas, 2) << mostradas_[0].sql;
    auto* campo = static_cast<QLineEdit*>(ui::FindByDataField(&f, "txtfields", caso.columna));
    EXPECT_EQ(campo->text().toStdString(), caso.codigo);
    std::vector<std::string> ventanas;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) ventanas.push_back(w->objectName().toStdString());
    }
    EXPECT_EQ(ventanas, std::vector<std::string>{"FrmArtAlta"});
  }
  EXPECT_TRUE(avisos_.Records().empty());
}

// A double-click that chooses a row of the list lying over "Producto para
// Balanza" ends in the list: every event of the gesture goes, as the window
// system sends it, to the widget under the pointer (the release to the one
// that got the press while its window is shown), and the box beneath is not
// ticked; the row's code is what the field gets.
TEST_F(ConsultasTest, ADoubleClickChoosingARowEndsInTheList) {
  FrmArtAlta f;
  f.show();
  QCheckBox* balanza = f.ChkFields[1];
  const QPoint punto = balanza->mapToGlobal(QPoint(8, balanza->height() / 2));
  QWidget* presionado = nullptr;
  const auto entregar = [&](QEvent::Type tipo) {
    QWidget* destino = presionado != nullptr && presionado->isVisible()
                           ? presionado
                           : QApplication::widgetAt(punto);
    ASSERT_NE(destino, nullptr);
    if (tipo == QEvent::MouseButtonPress) presionado = destino;
    const Qt::MouseButtons botones =
        tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent evento(tipo, destino->mapFromGlobal(punto), punto, Qt::LeftButton, botones,
                       Qt::NoModifier);
    QApplication::sendEvent(destino, &evento);
    if (tipo == QEvent::MouseButtonRelease) presionado = nullptr;
  };
  query::SetMostrarFormulario([&](QDialog& d) {
    auto& lista = dynamic_cast<query::Lib_FrmCons3&>(d);
    lista.show();
    // The row of rubro 2 lies over the check box.
    ui::ListaFilas* l = lista.ListView1;
    int fila = -1;
    for (int i = 0; i < l->Filas(); ++i) {
      if (l->Texto(i, 1).trimmed() == "2") fila = i;
    }
    ASSERT_GE(fila, 0);
    const QPoint centro = l->viewport()->mapToGlobal(l->RectanguloFila(fila).center());
    lista.move(lista.pos() + punto - centro);
    for (QEvent::Type tipo :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      entregar(tipo);
    }
    mostradas_.push_back({"lista", lista.sql, l->Filas()});
  });
  F5En(f, "IdRubro");
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(static_cast<QLineEdit*>(ui::FindByDataField(&f, "txtfields", "IdRubro"))->text(), "2");
  EXPECT_EQ(balanza->checkState(), Qt::Unchecked);
}

}  // namespace
}  // namespace articles
