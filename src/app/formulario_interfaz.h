#pragma once
// FormularioInterfaz: what the program's file windows (the slaughter result,
// the request files, the ARCIBA file) have in common: the entry fields found by
// their column name, the frame of toolbar, status bar and skin host, the
// status label, the load and unload sequence, the keys handed to the toolbar
// and to the entry fields' events, the folder chooser and the date pair
// check.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/qt_prompts.h"

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class QStatusBar;
class QTimer;
class QTreeView;
class QVBoxLayout;

namespace data {
class DB_Dll;
}
namespace ui {
class Trelmo;
}

namespace app {

class SkinFramework;

class FormularioInterfaz : public QWidget {
  Q_OBJECT

 public:
  explicit FormularioInterfaz(QWidget* parent = nullptr);
  ~FormularioInterfaz() override;

  // Item data role of column 0 of the form's lists that holds the item's key.
  static constexpr int kRolClave = Qt::UserRole;

  // One entry field of a form's table of fields: its column name, the label
  // shown beside it, its tag, its maximum length (0: none) and tool tip.
  struct DefinicionCampo {
    const char* campo;
    const char* etiqueta;
    const char* tag;
    int largo;
    const char* ayuda;
  };

  // Entry fields; each carries its column name in the dynamic property
  // "DataField" and is named "txtfields(index)".
  std::vector<QLineEdit*> txtfields;
  ui::Trelmo* Trelmo1 = nullptr;
  QLabel* lblEstado = nullptr;
  QStatusBar* sbStatusBar = nullptr;
  // The skin host the window look applies its skin through.
  app::SkinFramework* SkinFramework1 = nullptr;

  // Loads the window: once, by itself when the window is first shown unless
  // it was called before.
  void Form_Load();
  // Saves what the user left in the form and ends the program.
  virtual void Form_Unload(int& Cancel) = 0;

  // True while a save or a list load runs.
  bool Ocupado() const { return ocupado_ > 0; }
  // Closes every open window of this kind as the operator would (the end of
  // the desktop session, SIGTERM). False when there was none.
  static bool CerrarTodos();
  // Every key that reaches the window goes to the toolbar; a key the toolbar
  // uses comes back as 0. The Shift state is not passed on.
  void Form_KeyDown(int& KeyCode, int Shift);
  // The entry fields' events, each given the field's index: entering it, a
  // key down (KeyCode 0 afterwards uses the key up) and a typed character
  // (KeyAscii 0 drops it, another value is typed instead). Each form gives
  // its own; by default they do nothing.
  virtual void txtfields_GotFocus(int Index);
  virtual void txtfields_KeyDown(int Index, int& KeyCode, int Shift);
  virtual void txtfields_KeyPress(int Index, int& KeyAscii);
  // Leaving a field gives it back its ordinary colours, whatever colour its
  // entry gave it.
  void txtfields_LostFocus(int Index);
  // The folder dialog; "" when cancelled.
  std::string BrowseForDirectory(const std::string& inicial = "");

  // The data-access object the form works with (the program-wide one unless
  // set).
  data::DB_Dll& BaseDatos();
  void SetBaseDatos(data::DB_Dll* db) { db_ = db; }

  // Index in txtfields of the field bound to `campo` (case-insensitive), -1
  // when none.
  int IndiceCampo(const std::string& campo) const;
  std::string TextoCampo(const std::string& campo) const;
  void FijarTextoCampo(const std::string& campo, const std::string& texto);

 protected:
  // The window's own load, run by Form_Load.
  virtual void CargarFormulario() = 0;
  void showEvent(QShowEvent* evento) override;
  // The window's frame around the form's own controls: the toolbar on top
  // (Trelmo1), then the returned layout, with `margen` pixels left and right,
  // for the form to fill. CerrarMarco then puts the status bar (sbStatusBar)
  // at the foot and makes the skin host.
  QVBoxLayout* CrearMarco(int margen);
  void CerrarMarco();
  // The entry fields of `campos` in order (CrearCampo), field i and its label
  // in `paginas[i]`; label i is named `etiquetas`(i) and names field i as its
  // buddy. Returns the labels.
  std::vector<QLabel*> CrearCampos(const DefinicionCampo* campos, size_t cantidad,
                                   const std::vector<QWidget*>& paginas, const char* etiquetas);
  // Every control of the window sends its events to eventFilter: call once
  // the controls are made.
  void EscucharControles();
  // The window's key preview: every key pressed in the window goes to the
  // toolbar first (Form_KeyDown), and one the toolbar uses goes no further.
  // In an entry field the key then goes to its KeyDown and, as a character,
  // to its KeyPress; the field taking the focus (after its own handling, so
  // that a selection made on entry stays) calls its GotFocus, the field
  // losing it its LostFocus.
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  // A key of the window itself, no control having the focus, goes to the
  // toolbar too.
  void keyPressEvent(QKeyEvent* evento) override;
  // The load sequence under the error treatment of the load (routine
  // "Load"): skin, form set-up, icon and toolbar style, status bar, the five
  // record buttons of the toolbar off, the form's own set-up `propia` (when
  // given) and what this user last left in the form.
  void CargarInterfaz(const std::function<void()>& propia);
  // The unload sequence, run once: saves the form's state for the user
  // (lists not saved), closes the form and ends the program.
  void DescargarInterfaz();
  // Closing the window unloads it; the window never stays open. While the
  // form is busy, or a box waits for the operator, the close waits until
  // that has ended (its message shown) and then happens as usual, so the
  // program never ends in the middle of a save or from inside a box.
  void closeEvent(QCloseEvent* evento) override;

  // Marks the form busy for its lifetime (nested uses allowed): the form's
  // commands are off (HabilitarComandos), a close waits, and every yield to
  // the message loop meanwhile only paints (the operator's input is taken
  // after the work).
  class Trabajando {
   public:
    explicit Trabajando(FormularioInterfaz& form);
    ~Trabajando();
    Trabajando(const Trabajando&) = delete;
    Trabajando& operator=(const Trabajando&) = delete;

   private:
    ui::AplazarEntrada entrada_;
    FormularioInterfaz& form_;
  };
  // Turns the commands that must not start while the form is busy on or off.
  virtual void HabilitarComandos(bool /*habilitar*/) {}
  // The toolbar's keys, in any letter case: "GRABAR" runs Grabar with the
  // form busy, "CONSULTAR" Consultar, "CERRAR" Cerrar; every other key does
  // nothing, and no key is taken while the form is busy.
  void PulsarBoton(const QString& Clave);
  virtual void Grabar() {}
  virtual void Consultar() {}
  // Closes the window (closeEvent unloads it).
  virtual void Cerrar();

  // The Shift argument of the key events: 1 Shift, 2 Ctrl, 4 Alt.
  static int EstadoShift(const QKeyEvent& evento);
  // Entering field Index: every field but the first has its trimmed text
  // selected.
  void SeleccionarAlEntrar(int Index);
  // The folder chooser: a chosen folder, with its trailing separator, goes
  // into `campo`; a cancelled dialog leaves it as it was.
  void ElegirCarpeta(QLineEdit* campo);
  // Space ticks or clears the current row of a list with check boxes,
  // whatever column was clicked (whole rows are selected).
  static void MarcarConEspacio(QTreeView* lista);
  // Lets the window paint what changed during a long piece of work, without
  // taking the operator's input.
  static void Repintar();
  // The look-up of the entry field with index `indice`: the date picker for
  // a date field (tag "FECHA"). A field without a look-up, or a picker that
  // was cancelled, keeps its text.
  void ConsultarCampo(int indice);
  void MostrarEstado(const std::string& texto);
  // Entry field `indice` of txtfields, appended to it: named
  // "txtfields(indice)", bound to `campo`, with its tag, maximum length (0:
  // none) and tool tip.
  QLineEdit* CrearCampo(QWidget* padre, int indice, const char* campo, const char* tag, int largo,
                        const char* ayuda);
  // A status label ("...") in a sunken panel.
  static QLabel* EtiquetaEstado(QWidget* padre, const char* nombre);

  // Checks and completes the date pair held by the fields `campoDesde` and
  // `campoHasta`: blank fields take the server's date or the other field's
  // text; the trimmed texts come back in `fechaDesde` and `fechaHasta`.
  // False, after telling the operator, when a text is not a real date or the
  // range is reversed (equal days pass).
  bool ValidarFechas(const char* campoDesde, const char* campoHasta, std::string& fechaDesde,
                     std::string& fechaHasta);

 private:
  // True when the window can close now: not busy, and no box or other inner
  // message loop is running.
  bool PuedeCerrar() const;
  // Hands a key code to Form_KeyDown; true when the toolbar used it up.
  bool PasarTecla(int& KeyCode, int Shift);
  // A key in entry field `indice` after the toolbar let it pass: the field's
  // KeyDown, then its KeyPress. True when the key was used up.
  bool TeclaEnCampo(int indice, QKeyEvent& evento, int KeyCode, int Shift);

  QVBoxLayout* principal_ = nullptr;

  data::DB_Dll* db_ = nullptr;
  int ocupado_ = 0;
  bool cargado_ = false;
  bool descargado_ = false;
  // Tries again, every 100 ms, a close that had to wait.
  QTimer* cierrePendiente_ = nullptr;
};

}  // namespace app
