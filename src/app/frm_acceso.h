#pragma once
// frmAcceso: the log-in and connection dialog ("Control de Acceso"). The
// operator types or picks a connection and the application user, and
// confirms with "Conectar"; the form hands the boxes back without checking
// them. Registered connections live in BASES.TXT; "Registrar" tests a typed
// connection and adds it there; "Crear Acceso Directo" puts a launcher on the
// desktop that starts the program with the connection on its command line.
//
// The program reaches the form through the prompts (ui::GetPrompts()
// .AccessForm): RegistrarFormularioAcceso makes this form the one shown.
#include <QDialog>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {

class frmAcceso : public QDialog {
  Q_OBJECT

 public:
  // Loading the form fills the list of registered connections (the first one
  // goes into the boxes) and shows the hints of the empty boxes.
  explicit frmAcceso(QWidget* parent = nullptr);
  ~frmAcceso() override;

  // True when the form was closed with "Conectar", False with "Cancelar" (or
  // the title bar's close button, or Escape).
  bool Aceptar = false;

  QLineEdit* TxtUserId = nullptr;
  QLineEdit* TxtUserPassword = nullptr;
  QLineEdit* TxtDbName = nullptr;
  QLineEdit* TxtServidor = nullptr;
  QLineEdit* TxtPuerto = nullptr;
  QComboBox* CboPlataformaDB = nullptr;  // 0 "SQL Server", 1 "ORACLE"
  QListWidget* lstBases = nullptr;
  QPushButton* bcAceptar = nullptr;
  QPushButton* bcCancelar = nullptr;
  QPushButton* CmdRegistrar = nullptr;
  QPushButton* CmdLineaComando = nullptr;
  QGroupBox* framAcceso = nullptr;
  std::vector<QLabel*> Label1;  // Label1(0) .. Label1(2)
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QFrame* Line1 = nullptr;

  // Registers the typed connection when the connections file cannot be read
  // (the first connection confirmed on a workstation).
  void RegistrarBases();
  // Runs a command line and waits for it to end, keeping the window alive.
  // False with ErrDevuelto "Error al ejecutar el comando" when it could not
  // be started.
  bool EjecutarCmdRegDB(const std::string& Archivo, std::string& ErrDevuelto);
  // Fills lstBases from the connections file and selects the first line.
  void llenarlist();
  // Looks a key up in the connections file; the connection found becomes the
  // form's looked-up connection (server empty when none was found).
  void DatosBase(const std::string& nombre);
  // Whether a connection opens with these parameters. Tested on a connection
  // of its own: the program's connection is never touched.
  bool ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname,
                         const std::string& Usuario, const std::string& Password,
                         const std::string& Proveedor);
  // Puts the selected registered connection into the boxes.
  void AsignarDatosBase();
  // Shows a box's hint while the box is empty.
  void MensajeInicial(QLineEdit* ObjTxt);

  void bcAceptar_Click();
  void bcCancelar_Click();
  void CmdRegistrar_Click();
  void CmdLineaComando_Click();
  void Label8_Click();

  // The looked-up connection of the last DatosBase.
  const std::string& ServidorBuscado() const { return servidor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void ConstruirControles();
  // "DATABASE / SERVER" of the typed connection.
  std::string ClaveTipeada() const;
  // Registration steps after the key check; false when the operator was
  // told that nothing could be registered.
  void Registrar();

  std::string ruta_;  // the connections file
  std::string servidor_;
  std::string base_;
  std::string usuario_;
  std::string password_;
  std::string puerto_;
};

// The maker's web address shown in Label8.
inline constexpr const char* kDireccionWeb = "http://www.vexo.com.ar";

// Puts the caller's values into the boxes (the platform combo's index
// included), as the callers do before showing the form.
void LlenarFormularioAcceso(frmAcceso& form, const ui::AccessFormRequest& pedido);
// What the form hands back: Aceptar and the boxes as they stand.
ui::AccessFormResult ResultadoFormularioAcceso(const frmAcceso& form);

// Makes this form the access form of the prompts: it is loaded, filled with
// the caller's values, shown modally and its answer returned.
void RegistrarFormularioAcceso();

// ---- The desktop launcher -------------------------------------------------

// The desktop folder: what `xdg-user-dir DESKTOP` answers when it names a
// folder of its own, else ~/Desktop.
std::string CarpetaEscritorio();
// The parameter string the launcher hands to the program.
std::string ArgumentosAccesoDirecto(const std::string& servidor, const std::string& base,
                                    const std::string& usuario);
// One argument of an Exec line: in double quotes with `"`, `` ` ``, `$` and
// `\` escaped, every `%` doubled, and the backslashes escaped once more as
// the value of a key requires.
std::string ArgumentoExec(const std::string& argumento);
// The whole launcher file.
std::string ContenidoAccesoDirecto(const std::string& nombre, const std::string& programa,
                                   const std::string& argumentos);

}  // namespace app
