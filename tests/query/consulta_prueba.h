#pragma once
// What the driver, LIKE-search and tree tests share: a fresh embedded
// database from demo/schema.sql as the main connection, the prompts
// scripted, the query-mask file in the data folder, and an operator that
// acts on every form the driver shows (recording what it was handed).
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/ui/lista_filas.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_tree.h"
#include "query/mascaras.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace query::prueba {

// One form as the driver handed it over.
struct FormularioMostrado {
  bool arbol = false;
  std::string sql;
  std::string CampoDevuelto;
  std::string CampoBusqueda;
  std::string FiltroInicial;
  bool OrdenarPorLwv = false;
  bool CheckBoxes = false;
  std::vector<std::string> CmpsDevueltos;  // the names it was handed
  bool sinCmps = true;                     // handed no collection at all
  int filas = 0;                           // rows (list) or nodes below the root (tree)
  std::vector<std::string> columna0;       // the list's first column, trimmed
};

class ConsultaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testsupport::TestDb>(opciones_);
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    gConsulta() = Lib_ClsCons3();
    gConsulta().gUsarMascarasConsultas = true;
    gConsulta().gRutaMascaraConsultas = RutaMascaras();
    app::gTituloClientes.clear();
    app::gTituloProveedores.clear();
    app::gExigeClaveConsultaLike = false;
    app::gMostrarStockEnConsultas = false;
    SetMostrarFormulario([this](QDialog& d) { Operar(d); });
  }
  void TearDown() override {
    SetMostrarFormulario({});
    gConsulta() = Lib_ClsCons3();
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
    cn_.reset();
    db_.reset();
  }

  std::string RutaMascaras() const {
    return (std::filesystem::path(db_->Folder()) / "consultas.kdw").string();
  }
  void Ejecutar(const std::string& sql) { cn_->Execute(sql); }
  void Config(const std::string& clave, const std::string& valor) {
    Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES ('" + clave +
             "','DATOS','" + valor + "','')");
  }
  static RegistroMascara Mascara(const std::string& tabla, const std::string& campos,
                                 const std::string& filtro = "") {
    RegistroMascara r;
    r.Titulo = tabla;
    r.Tabla = tabla;
    r.Campos = campos;
    r.FiltroFijo = filtro;
    return r;
  }
  void Mascaras(const std::vector<RegistroMascara>& registros) {
    AgregarRegistrosMascara(RutaMascaras(), registros);
  }
  long Filas(const std::string& tabla) {
    adodb::Recordset rs;
    rs.Open("SELECT COUNT(*) AS N FROM " + tabla, *cn_);
    return static_cast<long>(rs.Fields()[0].Value().ToLong());
  }

  // The operator: the list's row whose column `columna` (0-based) reads
  // `texto` is chosen; an empty text cancels.
  void ElegirFila(int columna, std::string texto) {
    lista_ = [columna, texto](Lib_FrmCons3& f) {
      if (texto.empty()) {
        f.CmdCancelar_Click();
        return;
      }
      for (int i = 0; i < f.ListView1->Filas(); ++i) {
        if (f.ListView1->Texto(i, columna).trimmed().toStdString() == texto) {
          f.ListView1->FijarFilaActual(i);
          f.CmdAceptar_Click();
          return;
        }
      }
      ADD_FAILURE() << "no row reads " << texto;
      f.CmdCancelar_Click();
    };
  }

  void Operar(QDialog& d) {
    FormularioMostrado m;
    if (auto* l = dynamic_cast<Lib_FrmCons3*>(&d)) {
      m.sql = l->sql;
      m.CampoDevuelto = l->CampoDevuelto;
      m.CampoBusqueda = l->CampoBusqueda;
      m.FiltroInicial = l->FiltroInicial;
      m.OrdenarPorLwv = l->OrdenarPorLwv;
      m.CheckBoxes = l->CheckBoxes;
      m.sinCmps = !l->CmpsDevueltos;
      if (l->CmpsDevueltos) m.CmpsDevueltos = *l->CmpsDevueltos;
      l->show();
      m.filas = l->ListView1->Filas();
      for (int i = 0; i < m.filas; ++i) {
        m.columna0.push_back(l->ListView1->Texto(i, 0).trimmed().toStdString());
      }
      if (lista_) {
        lista_(*l);
      } else {
        l->CmdCancelar_Click();
      }
    } else if (auto* t = dynamic_cast<Lib_FrmCons3Tree*>(&d)) {
      m.arbol = true;
      m.sql = t->sql;
      m.CampoDevuelto = t->CampoDevuelto;
      t->show();
      int nodos = 0;
      for (QTreeWidgetItemIterator it(t->TreeV); *it; ++it) ++nodos;
      m.filas = nodos - 1;
      if (arbol_) {
        arbol_(*t);
      } else {
        t->CmdCancelar_Click();
      }
    }
    if (d.isVisible()) {
      ADD_FAILURE() << "the form was left open";
      d.hide();
    }
    mostrados_.push_back(std::move(m));
  }

  testsupport::TestDbOptions opciones_;  // a derived fixture may ask for the demo rows
  testsupport::ScriptedPrompts prompts_;
  std::unique_ptr<testsupport::TestDb> db_;
  std::shared_ptr<adodb::Connection> cn_;
  std::function<void(Lib_FrmCons3&)> lista_;
  std::function<void(Lib_FrmCons3Tree&)> arbol_;
  std::vector<FormularioMostrado> mostrados_;
};

}  // namespace query::prueba
