/*
 * Gives windows their look: a style sheet chosen by number, a drawn icon, and a status bar whose
 * panels share its width. AplicarSkin reads the style number into gEstilo, maps it to a skin path,
 * and has the form's own SkinFramework child load and then apply the matching sheet.
 * CrearBarraEstado builds the bar, InicializarBarraEstado fills it from the connection and the
 * globals, and AnchoParaPaneles works out how wide it must be; all three find the panels by object
 * name. Most of the work runs as lists of small steps in which a failing step is passed over and
 * the next still runs.
 */
#include "app/window_look.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/globals.h"
#include "app/routines.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/vexo2/archivo_ini.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"

namespace app {

namespace {

// The skins, as style sheets, by the name of the skin's file.
struct HojaSkin {
  // Compared without regard to case with the last part of the path given to LoadSkin, so it must
  // match a name that SkinDeEstilo returns.
  const char* nombre;
  // %1 stands for the window's object name, filled in by ApplyWindow. The "QWidget#%1" rule thus
  // paints the window's background without touching its child widgets, while the QPushButton and
  // bar rules reach all such children.
  const char* hoja;
};

const HojaSkin kHojas[] = {
    {"Vista.cjstyles",
     "QWidget#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fc, "
     "stop:1 #dde8f3); }"
     "QPushButton { border: 1px solid #8aa7c6; border-radius: 3px; padding: 3px 10px;"
     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dbe6f2); }"
     "QPushButton:hover { background: #cfe5fa; }"
     "QToolBar, QStatusBar { background: #dde8f3; }"},
    {"WinXP.Luna.cjstyles",
     "QWidget#%1 { background: #ece9d8; }"
     "QPushButton { border: 1px solid #003c74; border-radius: 3px; padding: 3px 10px;"
     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e2d6); }"
     "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f6ee, "
     "stop:1 #d8d2bd); }"
     "QStatusBar { background: #ece9d8; }"},
    {"WinXP.Royale.cjstyles",
     "QWidget#%1 { background: #ebe9ed; }"
     "QPushButton { border: 1px solid #4a5f97; border-radius: 3px; padding: 3px 10px;"
     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dcdde5); }"
     "QToolBar, QStatusBar { background: #e0dfe6; }"},
    {"iTunes",
     "QWidget#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e4e4e4, "
     "stop:1 #b9b9b9); }"
     "QPushButton { border: 1px solid #7b7b7b; border-radius: 9px; padding: 3px 12px;"
     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #c8c8c8); }"
     "QToolBar, QStatusBar { background: #c9c9c9; }"},
    {"Office2007.cjstyles",
     "QWidget#%1 { background: #d5e4f2; }"
     "QPushButton { border: 1px solid #7da2ce; border-radius: 2px; padding: 3px 10px;"
     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfeff, stop:1 #cddff3); }"
     "QPushButton:hover { background: #ffe8a6; }"
     "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, "
     "stop:1 #afd2ff); }"
     "QStatusBar { background: #c4dbf6; }"},
};

// The panels of the status bar in order, and their shares of its width.
struct PanelBarra {
  // Also the object name of the panel's label, by which PanelBarraEstado finds it.
  const char* clave;
  int porcentaje;
};
// The shares add up to 100, but they act as stretch factors, so what counts is their ratio.
// VERSION and FECHA also get a real minimum width in CrearBarraEstado.
const PanelBarra kPaneles[] = {{"VERSION", 5}, {"SERVER", 15}, {"BASEDEDATOS", 15}, {"USUARIO", 15},
                               {"CAJA", 10},   {"FECHA", 10},  {"MENSAJE", 30}};

// Errors of these routines are passed over, step by step.
void PasoAPaso(const std::vector<std::function<void()>>& pasos) {
  // Each lambda is the unit of failure: an error drops the rest of that lambda, not the ones after
  // it. Work that must survive a neighbour's failure needs a step of its own.
  basic::RunSteps(pasos, basic::IgnoreAll);
}

// For use inside PasoAPaso: a missing panel raises an error that ends the current step, where
// PanelBarraEstado would return null.
QLabel& Panel(const QStatusBar* barra, const char* clave) {
  QLabel* panel = PanelBarraEstado(barra, clave);
  if (panel == nullptr) {
    throw basic::RuntimeError(35601, std::string("No se encontró el elemento ") + clave);
  }
  return *panel;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Text placed between single quotes in a statement.
std::string Sql(const std::string& texto) {
  return vexo2::gFunciones().ReemplazarTexto(texto, "'", "''");
}

// "V." and the program's major, minor and revision numbers.
std::string TextoVersion() {
  QStringList partes = QCoreApplication::applicationVersion().split('.', Qt::SkipEmptyParts);
  while (partes.size() < 3) partes.append("0");
  return "V." + partes[0].toStdString() + "." + partes[1].toStdString() + "." +
         partes[2].toStdString();
}

// Draws on a grid of 16 units so that every size keeps the same proportions. With lado 32 a unit
// is 2 pixels: the rounded square starts at 2,2 and is 28 wide, and the first white bar is 16 by 4
// at 8,8.
QPixmap DibujarIcono(int lado) {
  QPixmap pixmap(lado, lado);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal m = lado / 16.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8b, 0x1a, 0x1a));
  p.drawRoundedRect(QRectF(m, m, lado - 2 * m, lado - 2 * m), 3 * m, 3 * m);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4 * m, 4 * m, 8 * m, 2 * m));
  p.drawRect(QRectF(4 * m, 7 * m, 8 * m, 2 * m));
  p.drawRect(QRectF(4 * m, 10 * m, 5 * m, 2 * m));
  return pixmap;
}

}  // namespace

// The form owns this object as its Qt parent, and AplicarSkin finds it by this object name;
// changing the name here alone would leave forms without a skin.
SkinFramework::SkinFramework(QWidget* form) : QObject(form) { setObjectName("SkinFramework1"); }

// Selects a built-in sheet by file name; the file itself is not opened. "Styles/Vista.cjstyles" is
// looked up as "Vista.cjstyles", and a path without a separator is used whole. An unknown name
// raises error 53 and leaves the skin loaded before in place.
void SkinFramework::LoadSkin(const std::string& archivo, const std::string& ini) {
  const std::string nombre = archivo.substr(archivo.find_last_of("/\\") + 1);
  for (const HojaSkin& h : kHojas) {
    if (basic::EqualsNoCase(nombre, h.nombre)) {
      archivo_ = archivo;
      ini_ = ini;
      hoja_ = QString::fromLatin1(h.hoja);
      return;
    }
  }
  throw basic::RuntimeError(53, "No se encontró el archivo: " + archivo);
}

void SkinFramework::ApplyWindow(QWidget* window) {
  if (window == nullptr || hoja_.isEmpty()) return;
  // The sheet's "#" selector needs a name to match, so a nameless window receives one first.
  if (window->objectName().isEmpty()) window->setObjectName("frm");
  window->setStyleSheet(hoja_.arg(window->objectName()));
}

// Numbers outside 1 to 4, 0 included, get the Office2007 skin. The paths are relative; AplicarSkin
// puts the program's folder in front.
Skin SkinDeEstilo(int16_t estilo) {
  switch (estilo) {
    case 1:
      return {"Styles/Vista.cjstyles", ""};
    case 2:
      return {"Styles/WinXP.Luna.cjstyles", ""};
    case 3:
      return {"Styles/WinXP.Royale.cjstyles", ""};
    case 4:
      return {"Styles/iTunes", "Normalitunes.ini"};
    default:
      return {"Styles/Office2007.cjstyles", ""};
  }
}

void AplicarSkin(QWidget* frm) {
  SkinFramework* skin = frm != nullptr ? frm->findChild<SkinFramework*>("SkinFramework1") : nullptr;
  std::string seccion;
  PasoAPaso({
      [&] {
        // The section is per Windows user and database, with "Styles" left in mixed case: user
        // "ana" on database "ventas" gives "ANA_VENTASStyles".
        seccion = basic::ToUpper(vexo2::gSistema().ObtenerUsuarioWindows()) + "_" +
                  basic::ToUpper(data::gDB_Dll().gDBName) + "Styles";
      },
      [&] {
        const std::string valor =
            vexo2::gArchivoIni().LeerIni("dorvial.ini", seccion, "Styles", "4");
        // Set even when the form is null or has no skin object. If reading fails, gEstilo keeps
        // its earlier value and the next step uses that.
        gEstilo = Entero16(basic::LeadingNumber(valor));
      },
      [&] {
        const Skin s = SkinDeEstilo(gEstilo);
        // Ends this step alone; the steps below test for null themselves.
        if (skin == nullptr) throw basic::RuntimeError(91, "El formulario no tiene skin");
        skin->LoadSkin(vexo2::gFunciones().CompletarRuta(basic::ProgramFolder()) + s.archivo,
                       s.ini);
      },
      [&] {
        if (skin != nullptr) skin->ApplyWindow(frm);
      },
      [&] {
        if (skin != nullptr) skin->setApplyOptions(skin->ApplyOptions() | 1);
      },
  });
}

// Any name but the one known here yields a null icon, which callers can test with isNull. Each
// size is drawn separately, not scaled from one picture.
QIcon IconoRecurso(const std::string& nombre) {
  if (!basic::EqualsNoCase(nombre, "RAVIDUROZA")) return QIcon();
  QIcon icono;
  for (int lado : {16, 32, 48}) icono.addPixmap(DibujarIcono(lado));
  return icono;
}

void ConfigurarFormulario(QWidget* frm) {
  if (frm == nullptr) return;
  bool es_mdi = false;
  PasoAPaso({
      [&] { frm->setWindowIcon(IconoRecurso("RAVIDUROZA")); },
      [&] {
        if (frm->windowIcon().isNull()) frm->setWindowIcon(QIcon("kalder.ico"));
      },
      [&] {
        // Drops any namespace, so "app::frmMDI" compares as "frmMDI". Qt reports a class's own
        // name here only if it declares Q_OBJECT; otherwise the nearest base's name comes back and
        // the form is treated as an ordinary one.
        std::string tipo = frm->metaObject()->className();
        tipo = tipo.substr(tipo.rfind(':') == std::string::npos ? 0 : tipo.rfind(':') + 1);
        es_mdi = basic::EqualsNoCase(tipo, "frmMDI");
      },
      [&] {
        if (!es_mdi) vexo2::gSistema().AjustarFormularioMDI(frm);
      },
      [&] {
        if (es_mdi) return;
        const int estilo = Entero16(gFlatToolbars);
        for (const char* nombre : {"Trelmo1", "TBarRep1", "Util0011"}) {
          // A form may have none of these bars; those absent are skipped.
          if (QObject* barra = frm->findChild<QObject*>(nombre)) {
            barra->setProperty("StyleBar", estilo);
          }
        }
      },
      [&] {
        if (!es_mdi) basic::DoEvents();
      },
  });
}

QStatusBar* CrearBarraEstado(QWidget* parent, const QString& nombre) {
  auto* barra = new QStatusBar(parent);
  barra->setObjectName(nombre);
  barra->setSizeGripEnabled(false);
  for (const PanelBarra& p : kPaneles) {
    auto* panel = new QLabel(barra);
    panel->setObjectName(p.clave);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // The date and the version are short and must stay readable on a narrow
    // window; the other panels share what is left.
    const char* muestra = QString(p.clave) == "FECHA"     ? "00/00/0000"
                          : QString(p.clave) == "VERSION" ? "V.0.0.0"
                                                          : nullptr;
    // A minimum above 1 is also how AnchoParaPaneles recognises a fixed panel, so the 1 given to
    // the others must stay 1.
    panel->setMinimumWidth(muestra != nullptr ? panel->fontMetrics().horizontalAdvance(muestra) + 8
                                              : 1);
    // Ignored makes the layout disregard the text's width, so a long message cannot widen the bar
    // and the stretch factors alone divide the free space.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barra->addPermanentWidget(panel, p.porcentaje);
  }
  // Written once, when the bar is built; InicializarBarraEstado does not renew it.
  PanelBarraEstado(barra, "FECHA")->setText(Q(basic::FormatDateDMY(basic::GetClock().Now())));
  return barra;
}

QLabel* PanelBarraEstado(const QStatusBar* barra, const QString& clave) {
  return barra != nullptr ? barra->findChild<QLabel*>(clave) : nullptr;
}

// Returns the width at which each panel shows its whole text, or 0 without a bar. It takes two
// passes because the total of the shares must be known before any panel's need can be scaled up.
int AnchoParaPaneles(const QStatusBar* barra) {
  if (barra == nullptr) return 0;
  // A panel held at a minimum width (the date, the version) takes it; the
  // others share what is left by their shares, so the bar needs the most
  // that one of them asks for to show its text whole.
  const int entre = barra->layout() != nullptr ? std::max(barra->layout()->spacing(), 0) : 0;
  const auto fijo = [](const QLabel& panel) { return panel.minimumWidth() > 1; };
  int fijos = 0;
  int cuotas = 0;
  for (const PanelBarra& p : kPaneles) {
    const QLabel* panel = PanelBarraEstado(barra, p.clave);
    if (panel == nullptr) continue;
    fijos += entre;
    if (fijo(*panel))
      fijos += std::max(panel->minimumWidth(), panel->sizeHint().width());
    else
      cuotas += p.porcentaje;
  }
  int repartido = 0;
  for (const PanelBarra& p : kPaneles) {
    const QLabel* panel = PanelBarraEstado(barra, p.clave);
    if (panel == nullptr || fijo(*panel) || panel->text().isEmpty()) continue;
    // A panel receives p.porcentaje out of cuotas of the free width, so its need is scaled by the
    // inverse, rounded up. With all panels present cuotas is 85: a 100 pixel text with share 15
    // needs (8500 + 14) / 15 = 567, while a 150 pixel text with share 30 needs 425, so 567 wins.
    repartido =
        std::max(repartido, (panel->sizeHint().width() * cuotas + p.porcentaje - 1) / p.porcentaje);
  }
  return fijos + repartido;
}

// May be called repeatedly: the first call fills the bar, later ones change the message. The
// SERVER text marks a filled bar, since its "Srv: " prefix keeps it from being empty even when the
// server name is.
void InicializarBarraEstado(QStatusBar* barra, const std::string& mensaje) {
  if (barra == nullptr) return;
  data::DB_Dll& db = data::gDB_Dll();
  bool lleno = false;
  PasoAPaso({
      [&] { Panel(barra, "MENSAJE").setText(Q(mensaje)); },
      // A bar already filled changes only its message.
      [&] { lleno = !Panel(barra, "SERVER").text().isEmpty(); },
  });
  if (lleno) return;
  // The panels' widths are their shares of the bar, kept by its layout
  // (CrearBarraEstado), so they follow the window as it is resized.
  PasoAPaso({
      [&] { Panel(barra, "SERVER").setText(Q("Srv: " + db.gServidor)); },
      [&] {
        const std::string usuario =
            data::gUsuarioActual.empty() ? db.gUsuario : data::gUsuarioActual;
        Panel(barra, "USUARIO").setText(Q("Uid: " + usuario));
      },
      [&] { Panel(barra, "BASEDEDATOS").setText(Q("Db: " + db.gDBName)); },
      [&] { Panel(barra, "BASEDEDATOS").setToolTip(Q("Db: " + db.gDBName)); },
      [&] {
        // Must come before the two steps below, which look up the till by gCaja.
        if (gCaja.empty()) gCaja = "1";
      },
      [&] {
        const basic::Variant descripcion =
            db.DatosTabla("@Admin_V_TA_Cajas", gCaja, "Descripcion", "IdCajas", 8, "", true, true);
        // A till that already has a description is left alone; otherwise a row is added with a
        // default one, such as "CAJA 1" for till "1".
        if (!basic::Trim(descripcion.ToString()).empty()) return;
        const std::string clave = vexo2::gFunciones().PrepararTexto(basic::Trim(gCaja), 4);
        db.EjecutaConsultaSQL("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('" +
                              Sql(clave) + "','CAJA " + Sql(gCaja) + "')");
      },
      [&] {
        // Read again after the insert step, not reused from it, and shown behind the number, as in
        // "1 CAJA 1".
        const basic::Variant descripcion =
            db.DatosTabla("V_TA_Cajas", gCaja, "Descripcion", "IdCajas", 8, "", true, true);
        Panel(barra, "CAJA").setText(Q(gCaja + " " + descripcion.ToString()));
      },
      [&] { Panel(barra, "VERSION").setText(Q(TextoVersion())); },
      [&] {
        // Runs last so that the tooltips copy the final texts, which a narrow panel may cut off.
        // PanelBarraEstado is used here because a missing panel then skips just itself, where
        // Panel would end the loop.
        for (const char* clave : {"SERVER", "USUARIO", "BASEDEDATOS", "CAJA"}) {
          if (QLabel* panel = PanelBarraEstado(barra, clave)) panel->setToolTip(panel->text());
        }
      },
  });
}

}  // namespace app
