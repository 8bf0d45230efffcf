// utb_articulos: runs the program's start-up on its command line ("@Server=...;
// @DbName=...; @Usuario=...; @Password=...;") and shows the article form as
// another screen of the suite would:
//
//   utb_articulos "<parameters>"                   as from a query (DesdeConsulta)
//   utb_articulos "<parameters>" --codigo <code>   as after a scan that found
//                                                  nothing: the code in the
//                                                  bar-code field, Label1 shown
//
// When the form hides itself (F2, Esc, a close) it prints what its caller
// reads (pAceptar and CodArtNuevo) and ends; a minimized form goes on. The demo's first two
// articles get a picture, one with its thumbnails, so the display of a stored article shows both
// roads.
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/settings.h"
#include "articles/busqueda_producto.h"
#include "articles/colaboradores.h"
#include "articles/frm_art_alta.h"
#include "data/db_dll.h"
#include "fin_del_formulario.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/desc_maestra.h"
#include "productinfo/descargar_imagen.h"
#include "productinfo/rt_img_thumbs.h"
#include "startup/program_setup.h"
#include "startup/startup.h"

namespace {

int Fallo(const basic::RuntimeError& error) {
  app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string("Main"));
  return 1;
}

// A database made before the article tables had their present shape.
bool EsBaseAnterior() {
  data::DB_Dll& db = data::gDB_Dll();
  if (!db.ExisteTablaDB("V_MA_PRECIOS") || !db.ExisteTablaDB("V_TA_RUBROS")) return true;
  try {
    db.gCnn().Execute("SELECT ID, RutaImagen FROM V_MA_ARTICULOS WHERE 1 = 0");
    db.gCnn().Execute("SELECT pesable FROM V_TA_RUBROS WHERE 1 = 0");
  } catch (const basic::RuntimeError&) {
    return true;
  }
  return false;
}

// A picture of the demo: a coloured card with the article's code.
QImage Tarjeta(const std::string& codigo, const QColor& color) {
  QImage imagen(480, 360, QImage::Format_RGB32);
  imagen.fill(color);
  QPainter p(&imagen);
  p.setPen(Qt::white);
  QFont fuente = p.font();
  fuente.setPointSize(48);
  fuente.setBold(true);
  p.setFont(fuente);
  p.drawText(imagen.rect(), Qt::AlignCenter, QString::fromStdString(codigo));
  return imagen;
}

// The first article has a stored picture (RutaImagen) with its thumbnails;
// the second a picture named after its code in the pictures folder, found by
// the folder search. Made once; what is there is kept.
void PrepararImagenes() {
  data::DB_Dll& db = data::gDB_Dll();
  const std::string carpeta =
      productinfo::CarpetaImagenesResuelta(basic::Trim(app::Cfg("RutaImagenes")));
  adodb::Recordset rs;
  db.AbrirRecordset("SELECT IdArticulo, RutaImagen FROM V_MA_ARTICULOS ORDER BY ID", rs);
  std::vector<std::string> ids;
  for (; rs.State() != adodb::adStateClosed && !rs.Eof() && ids.size() < 2; rs.MoveNext()) {
    const basic::Variant id = rs.Fields()["IdArticulo"].Value();
    if (id.IsString() && !basic::Trim(id.AsString()).empty() &&
        basic::Trim(id.AsString()).find_first_not_of("0123456789") == std::string::npos) {
      ids.push_back(basic::Trim(id.AsString()));
    }
  }
  db.CierraRecordset(rs);
  if (ids.size() < 2 || !productinfo::CrearCarpeta(carpeta)) return;

  if (!basic::FindFileNoCase(carpeta + "thumbs4", ids[0] + ".bmp")) {
    const std::string origen = carpeta + "origen_" + ids[0] + ".png";
    if (Tarjeta(ids[0], QColor(150, 40, 40)).save(QString::fromStdString(origen))) {
      std::string destino;
      std::string carpetaDestino = carpeta;
      productinfo::GenerarMiniaturas(carpetaDestino, origen, ids[0], 0, destino, true);
      std::remove(origen.c_str());
    }
  }
  const std::string suelta = carpeta + ids[1] + ".bmp";
  if (!basic::FindFileNoCase(carpeta, ids[1] + ".bmp")) {
    Tarjeta(ids[1], QColor(40, 90, 150)).save(QString::fromStdString(suelta), "BMP");
  }
}

}  // namespace

int main(int argc, char** argv) {
  startup::Aplicacion aplicacion(argc, argv);
  QApplication::setApplicationVersion(UTB_VERSION);
  // "--codigo <code>" is the launcher's own; the rest is the parameter string.
  std::string codigo;
  bool conCodigo = false;
  std::vector<char*> argumentos;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--codigo" && i + 1 < argc) {
      codigo = argv[++i];
      conCodigo = true;
    } else {
      argumentos.push_back(argv[i]);
    }
  }
  startup::PrepararPrograma(aplicacion, static_cast<int>(argumentos.size()), argumentos.data());

  try {
    std::string cadenaConexion;
    startup::IniciarAplicacion(false, "", cadenaConexion, adodb::adUseClient);
    if (EsBaseAnterior()) {
      std::fprintf(stderr,
                   "utb_articulos: the demo database was made before the article tables had "
                   "their present shape.\nRemove demo.db and KDEstadisticas.db from the data "
                   "folder (%s) and run scripts/demo articulos again: it builds them anew.\n",
                   basic::DataFolder().c_str());
      return 3;
    }
    PrepararImagenes();

    // The form's product look-up asks the product-information service.
    articles::SetBusquedaProducto([](productinfo::FormularioArticulo& formulario,
                                     const std::string& codigo, bool& pError, std::string& mensaje,
                                     bool llenarList) {
      std::string codigoBuscado = codigo;
      productinfo::ObtenerDescMaestra2025(formulario, codigoBuscado, pError, mensaje, llenarList);
    });
    // The bar code's validation asks the master base and the picture server.
    articles::Colaboradores colaboradores = articles::GetColaboradores();
    colaboradores.ObtenerDescMaestra = [](productinfo::FormularioArticulo& formulario,
                                          const std::string& codigo, bool& pError,
                                          std::string& mensaje) {
      std::string codigoBuscado = codigo;
      return productinfo::ObtenerDescMaestra(formulario, codigoBuscado, pError, mensaje);
    };
    colaboradores.DescargarImagen = [](productinfo::FormularioArticulo& formulario) {
      productinfo::DescargarImagen(formulario);
    };
    articles::SetColaboradores(colaboradores);
    auto* form = new articles::FrmArtAlta;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->DesdeConsulta = !conCodigo;
    if (conCodigo) form->CodArtNuevo = codigo;
    form->Form_Load();
    if (conCodigo) form->PonerCodigo();
    // What the caller reads once the form has hidden itself, then the end.
    new demo::FinDelFormulario(
        form,
        [form] {
          std::printf("pAceptar=%s\nCodArtNuevo=%s\n", form->pAceptar ? "True" : "False",
                      form->CodArtNuevo.c_str());
          std::fflush(stdout);
          QApplication::quit();
        },
        &aplicacion);
    form->show();
    // Without a window manager (a virtual display) nothing makes the window
    // active: the launcher does, so the focus moves as the operator expects.
    form->activateWindow();
    QApplication::setActiveWindow(form);
  } catch (const basic::ProgramEnded&) {
    return 1;
  } catch (const basic::RuntimeError& error) {
    return Fallo(error);
  } catch (const std::exception& error) {
    return Fallo(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
  return aplicacion.exec();
}
