#pragma once
// The suite's common look of the main forms: the skin (a style sheet chosen
// by the workstation's setting), the window icon, the toolbar style and the
// status bar with server, user, database, cash box and version.
//
// A form calls, from its load handler: AplicarSkin (when it holds a skin
// host), ConfigurarFormulario and InicializarBarraEstado. All three pass
// over whatever the form lacks: a form without a skin host, a toolbar or a
// status-bar panel simply goes without that part. Nothing is reported.
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

class QIcon;
class QLabel;
class QStatusBar;
class QWidget;

namespace app {

// The skin number 1-5 that AplicarSkin read last.
inline int16_t gEstilo = 0;

// The skin host of a form, named "SkinFramework1": it loads a skin and
// applies it to the form's window as a style sheet.
class SkinFramework : public QObject {
  Q_OBJECT
  Q_PROPERTY(int ApplyOptions READ ApplyOptions WRITE setApplyOptions)

 public:
  explicit SkinFramework(QWidget* form);

  // Loads the skin of that file (a path below the program folder's
  // "Styles"); `ini` names the skin's variant. An unknown skin raises
  // basic::RuntimeError 53 and leaves the loaded one.
  void LoadSkin(const std::string& archivo, const std::string& ini);
  // Gives the window the loaded skin.
  void ApplyWindow(QWidget* window);

  int ApplyOptions() const { return apply_options_; }
  void setApplyOptions(int opciones) { apply_options_ = opciones; }

  // What was loaded: the file and variant asked for, and the style sheet.
  const std::string& Archivo() const { return archivo_; }
  const std::string& Ini() const { return ini_; }
  const QString& HojaEstilo() const { return hoja_; }

 private:
  std::string archivo_;
  std::string ini_;
  QString hoja_;
  int apply_options_ = 0;
};

// The skin file (below the program folder) and its variant for a skin
// number: 1 Vista, 2 Luna, 3 Royale, 4 iTunes (with "Normalitunes.ini"),
// anything else Office 2007.
struct Skin {
  std::string archivo;
  std::string ini;
};
Skin SkinDeEstilo(int16_t estilo);

// Reads the skin number of this workstation user and database from
// dorvial.ini (section USER_DATABASEStyles, key "Styles", default 4) into
// gEstilo and applies that skin to `frm` through its "SkinFramework1".
void AplicarSkin(QWidget* frm);

// The window icon, the frame fitted to the screen and the toolbar style
// (gFlatToolbars on "Trelmo1", "TBarRep1" and "Util0011"). A form of type
// frmMDI gets only the icon.
void ConfigurarFormulario(QWidget* frm);

// The program's icon resources by name ("RAVIDUROZA"); a null icon for a name
// that is no resource.
QIcon IconoRecurso(const std::string& nombre);

// A status bar named `nombre` with its panels in order, each a label named
// by its key: "VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "FECHA"
// (today's date) and "MENSAJE". The panels share the bar's width as 5, 15,
// 15, 15, 10, 10 and 30 per cent of it, whatever its size.
QStatusBar* CrearBarraEstado(QWidget* parent, const QString& nombre = "sbStatusBar");

// The panel of that key, nullptr when the bar has none.
QLabel* PanelBarraEstado(const QStatusBar* barra, const QString& clave);

// The width the bar needs for every panel to show its text whole at its
// share of the bar.
int AnchoParaPaneles(const QStatusBar* barra);

// Shows `mensaje` in the "MENSAJE" panel. The first time, also fills the
// server, user, database, cash box (creating a missing cash box) and
// version panels; later calls change only the message.
void InicializarBarraEstado(QStatusBar* barra, const std::string& mensaje);

}  // namespace app
