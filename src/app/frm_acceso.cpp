/*
 * Runs the access dialog, where the operator picks a registered connection or types one, and can
 * register a new one. The key "BASE / SERVER" ties the list, the connections file and the typed
 * boxes together: DatosBase looks a key up and leaves the record in servidor_, base_, usuario_ and
 * password_, which the other methods then use. "Conectar" stores the typed user in the program's
 * globals and registers the connection when the file cannot be opened. RegistrarFormularioAcceso
 * makes the dialog available to the rest of the program: each request fills a new form, runs it
 * and reads its result.
 */
#include "app/frm_acceso.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "app/bases_txt.h"
#include "app/error_handler.h"
#include "app/routines.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ventana.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

// Both conversions go through UTF-8, so accented letters survive the trip to std::string and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string Texto(const QLineEdit* box) { return S(box->text()); }

// The server part of a key: trimmed, upper-cased, cut before its first ":".
std::string ServidorClave(const std::string& servidor) {
  // " srv1:1500 " gives "SRV1"; a server without ":" is kept whole.
  std::string s = basic::ToUpper(basic::Trim(servidor));
  const size_t dos_puntos = s.find(':');
  return dos_puntos == std::string::npos ? s : s.substr(0, dos_puntos);
}

// The hint a box shows while it is empty, by the box's name.
QString Pista(const QLineEdit* box) {
  // The choice rests on the object name, so a box has to be named before this is called. The
  // password and port boxes have no hint and give an empty string.
  const QString nombre = box->objectName();
  if (nombre == "TxtUserId") return "Ingrese el usuario";
  if (nombre == "TxtDbName") return "ingrese el nombre de la base de datos";
  if (nombre == "TxtServidor") return "ingrese el nombre del servidor e instancia";
  return QString();
}

QLineEdit* NuevaCaja(QWidget* parent, const char* nombre, const char* tooltip) {
  auto* box = new QLineEdit(parent);
  // Has to come before the call to Pista below, which reads this name.
  box->setObjectName(nombre);
  box->setToolTip(QString::fromUtf8(tooltip));
  // Wide enough for its whole hint.
  const QString pista = Pista(box);
  if (!pista.isEmpty()) {
    // The 24 pixels on top of the text leave room for the box's frame and margins.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(pista) + 24);
  }
  return box;
}

QLabel* NuevaEtiqueta(QWidget* parent, const char* nombre, const char* texto) {
  auto* label = new QLabel(QString::fromUtf8(texto), parent);
  label->setObjectName(nombre);
  return label;
}

QPushButton* NuevoBoton(QWidget* parent, const char* nombre, const char* texto) {
  auto* button = new QPushButton(QString::fromUtf8(texto), parent);
  button->setObjectName(nombre);
  button->setAutoDefault(true);  // Enter presses the button that has the focus
  return button;
}

// Errors that the registration passes over: the connection already closed,
// and the service-control answers of the original's server start.
bool ErrorRegistroTolerado(long numero) {
  // CmdRegistrar_Click asks this about every error of its steps: a number in the set is passed
  // over without a message and the next step runs as usual.
  static const std::set<long> tolerados = {3704, 1056, 440, 20480, -2147023840L};
  return tolerados.count(numero) > 0;
}

// The runtime's Str of a number: a blank stands where a minus sign would.
std::string Str(long numero) {
  // 3704 gives " 3704" and -5 gives "-5".
  return numero < 0 ? std::to_string(numero) : " " + std::to_string(numero);
}

}  // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAcceso");
  setWindowTitle("Control de Acceso");
  ConstruirControles();

  // Form load: centred, the registered connections, the hints.
  adjustSize();
  // Centred after adjustSize, because the position depends on the final size.
  ui::CentrarVentana(this);
  // Selecting the first row fills the boxes through the list's signal, so ConstruirControles must
  // have made the connections by now.
  llenarlist();
  for (QLineEdit* box : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor}) {
    MensajeInicial(box);
  }
}

frmAcceso::~frmAcceso() = default;

void frmAcceso::ConstruirControles() {
  framAcceso = new QGroupBox(this);
  framAcceso->setObjectName("framAcceso");

  TxtUserId = NuevaCaja(framAcceso, "TxtUserId", "Ingrese el nombre de usuario");
  // This blank does not last: MensajeInicial empties a box that holds only blanks, and the hint
  // then shows.
  TxtUserId->setText(" ");
  TxtUserPassword = NuevaCaja(framAcceso, "TxtUserPassword", "Ingrese la contraseña");
  TxtUserPassword->setEchoMode(QLineEdit::Password);
  // 42 is the character code of the asterisk, which stands for each typed character.
  TxtUserPassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  TxtDbName = NuevaCaja(framAcceso, "TxtDbName", "ingrese el nombre de la base de datos");
  TxtServidor = NuevaCaja(framAcceso, "TxtServidor", "ingrese el nombre del servidor e instancia");
  TxtPuerto = NuevaCaja(framAcceso, "TxtPuerto", "Ingrese el Puerto ");
  TxtPuerto->setText("1433");
  // Six digits wide, while the highest port, 65535, has five.
  TxtPuerto->setFixedWidth(TxtPuerto->fontMetrics().horizontalAdvance("000000") + 16);
  CboPlataformaDB = new QComboBox(framAcceso);
  CboPlataformaDB->setObjectName("CboPlataformaDB");
  // The order is part of the exchange with the caller: the request and the result carry the
  // platform as an index, 0 for "SQL Server" and 1 for "ORACLE".
  CboPlataformaDB->addItems({"SQL Server", "ORACLE"});
  CboPlataformaDB->setCurrentIndex(0);

  const char* titulos[] = {"AUTENTICACION", "Conexiones registradas", "Control de Acceso"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(titulos[i], this);
    ui::SetArrayMember(label, "Label1", i);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    Label1.push_back(label);
  }
  // Made under the dialog like the other two, this title belongs inside the group box, whose grid
  // places it.
  Label1[0]->setParent(framAcceso);
  QFont grande = Label1[2]->font();
  grande.setPointSizeF(grande.pointSizeF() * 1.5);
  Label1[2]->setFont(grande);

  Label2 = NuevaEtiqueta(framAcceso, "Label2", "Usuario");
  Label3 = NuevaEtiqueta(framAcceso, "Label3", "Contraseña");
  Label4 = NuevaEtiqueta(framAcceso, "Label4", "Base de datos");
  Label5 = NuevaEtiqueta(framAcceso, "Label5", "Servidor");
  Label6 = NuevaEtiqueta(framAcceso, "Label6", "Plataforma");
  Label7 = NuevaEtiqueta(this, "Label7", "Vexo");
  QFont tahoma("Tahoma");
  tahoma.setBold(true);
  tahoma.setPointSizeF(Label7->font().pointSizeF() * 1.3);
  Label7->setFont(tahoma);
  Label8 = NuevaEtiqueta(this, "Label8", kDireccionWeb);
  // A label has no click signal; eventFilter catches the mouse release and calls Label8_Click.
  Label8->setCursor(Qt::PointingHandCursor);
  Label8->setStyleSheet("QLabel { color: #1a4fa0; text-decoration: underline; }");
  Line1 = new QFrame(this);
  Line1->setObjectName("Line1");
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);

  lstBases = new QListWidget(this);
  lstBases->setObjectName("lstBases");
  lstBases->setMinimumWidth(230);

  bcAceptar = NuevoBoton(this, "bcAceptar", "Conectar");
  bcCancelar = NuevoBoton(this, "bcCancelar", "Cancelar");
  CmdRegistrar = NuevoBoton(this, "CmdRegistrar", "Registrar");
  CmdLineaComando = NuevoBoton(this, "CmdLineaComando", "Crear Acceso Directo");

  // Three columns, so that the server and its port can share row 4; the other boxes span the last
  // two.
  auto* grid = new QGridLayout(framAcceso);
  grid->addWidget(Label1[0], 0, 0, 1, 3);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(TxtUserId, 1, 1, 1, 2);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(TxtUserPassword, 2, 1, 1, 2);
  grid->addWidget(Label4, 3, 0);
  grid->addWidget(TxtDbName, 3, 1, 1, 2);
  grid->addWidget(Label5, 4, 0);
  grid->addWidget(TxtServidor, 4, 1);
  grid->addWidget(TxtPuerto, 4, 2);
  grid->addWidget(Label6, 5, 0);
  grid->addWidget(CboPlataformaDB, 5, 1, 1, 2);
  // The middle column takes the spare width, and the port box keeps its fixed one.
  grid->setColumnStretch(1, 1);

  auto* lista = new QVBoxLayout;
  lista->addWidget(Label1[1]);
  lista->addWidget(lstBases);

  auto* centro = new QHBoxLayout;
  // The stretches 3 and 2 share the width between the entry boxes and the list.
  centro->addWidget(framAcceso, 3);
  centro->addLayout(lista, 2);

  auto* botones = new QHBoxLayout;
  botones->addWidget(CmdRegistrar);
  botones->addWidget(CmdLineaComando);
  botones->addStretch();
  botones->addWidget(bcAceptar);
  botones->addWidget(bcCancelar);

  auto* marca = new QHBoxLayout;
  marca->addWidget(Label7);
  marca->addStretch();
  marca->addWidget(Label8);

  auto* principal = new QVBoxLayout(this);
  principal->addWidget(Label1[2]);
  principal->addLayout(centro);
  principal->addLayout(botones);
  principal->addWidget(Line1);
  principal->addLayout(marca);

  // Each call puts the second control right after the first, so the chain has to be built in this
  // order. Tab also visits the port and the platform, which the Enter key in eventFilter leaves
  // out.
  setTabOrder(TxtUserId, TxtUserPassword);
  setTabOrder(TxtUserPassword, TxtDbName);
  setTabOrder(TxtDbName, TxtServidor);
  setTabOrder(TxtServidor, TxtPuerto);
  setTabOrder(TxtPuerto, CboPlataformaDB);
  setTabOrder(CboPlataformaDB, bcAceptar);
  setTabOrder(bcAceptar, bcCancelar);

  // eventFilter sees only these controls. The port box is not among them, so Enter there is left
  // to the dialog's own handling.
  for (QObject* watched : std::initializer_list<QObject*>{TxtUserId, TxtUserPassword, TxtDbName,
                                                          TxtServidor, lstBases, Label8}) {
    watched->installEventFilter(this);
  }
  // Emptying a box inside MensajeInicial fires textChanged once more, but with an empty text,
  // which changes nothing, so the calls end there. TxtUserId is left out; its blanks are dealt
  // with when it takes the focus.
  for (QLineEdit* box : {TxtDbName, TxtServidor, TxtUserPassword}) {
    connect(box, &QLineEdit::textChanged, this, [this, box] { MensajeInicial(box); });
  }
  connect(lstBases, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, for which there is nothing to show.
    if (row >= 0) AsignarDatosBase();
  });
  // A click on the row that is already current changes no row, so this connection is what puts its
  // data back in the boxes.
  connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
  connect(lstBases, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // AsignarDatosBase reads the current item, so the clicked one has to be made current first.
    lstBases->setCurrentItem(item);
    AsignarDatosBase();
    bcAceptar_Click();
  });
  connect(bcAceptar, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
  connect(bcCancelar, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
  connect(CmdRegistrar, &QPushButton::clicked, this, [this] { CmdRegistrar_Click(); });
  connect(CmdLineaComando, &QPushButton::clicked, this, [this] { CmdLineaComando_Click(); });
}

bool frmAcceso::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TxtUserId && event->type() == QEvent::FocusIn) {
    MensajeInicial(TxtUserId);
  } else if (watched == lstBases && event->type() == QEvent::KeyPress) {
    // This runs before the list handles the key and refills the boxes from the row current until
    // then; if the key moves to another row, currentRowChanged follows with that row's data.
    AsignarDatosBase();
  } else if (watched == Label8 && event->type() == QEvent::MouseButtonRelease) {
    Label8_Click();
    return true;
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter moves on through the boxes and ends on "Conectar".
      QWidget* siguiente = nullptr;
      if (watched == TxtUserId) siguiente = TxtUserPassword;
      if (watched == TxtUserPassword) siguiente = TxtDbName;
      if (watched == TxtDbName) siguiente = TxtServidor;
      if (watched == TxtServidor) siguiente = bcAceptar;
      if (siguiente != nullptr) {
        // With the Tab reason a line edit selects its whole text, so typing replaces it.
        siguiente->setFocus(Qt::TabFocusReason);
        // The key stops here; passed on, Enter would reach the dialog and could press a button.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The title bar's close button and Escape count as "Cancelar".
void frmAcceso::reject() { bcCancelar_Click(); }

// "ventas" on "srv1:1500" gives "VENTAS / SRV1". The port is not part of the key, so the same base
// on two ports of one server has one key.
std::string frmAcceso::ClaveTipeada() const {
  return basic::ToUpper(basic::Trim(Texto(TxtDbName))) + " / " + ServidorClave(Texto(TxtServidor));
}

// Hints are shown as placeholders: a hint is never the box's value, so an
// untouched box hands on an empty text. A box holding only blanks, or the
// hint itself, is emptied so that the hint shows.
void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
  if (ObjTxt == nullptr) return;
  const QString hint = Pista(ObjTxt);
  ObjTxt->setPlaceholderText(hint);
  const QString texto = ObjTxt->text();
  // The password box has no hint, so for it only the test for blanks can apply.
  if (!texto.isEmpty() && (texto.trimmed().isEmpty() || texto == hint)) {
    ObjTxt->clear();
  }
}

void frmAcceso::llenarlist() {
  // A return inside a step ends that step alone, so this flag tells the later ones that there is
  // no file to read.
  bool parar = false;
  std::vector<RegistroBase> registros;
  const std::vector<std::function<void()>> pasos = {
      [&] { ruta_ = RutaArchivoBases(); },
      [&] {
        if (!PuedeAbrirArchivo(ruta_)) {
          lstBases->clear();
          parar = true;
        }
      },
      [&] {
        if (parar) return;
        lstBases->clear();
        registros = LeerArchivoBases(ruta_);
      },
      [&] {
        if (parar) return;
        for (const RegistroBase& r : registros) {
          // Records with a blank key are left out, since they could not be looked up by their
          // row's text.
          if (!basic::Trim(r.clave).empty()) lstBases->addItem(Q(r.clave));
        }
      },
      [&] {
        // Fires currentRowChanged, which loads the first connection into the boxes and empties the
        // user and password.
        if (!parar && lstBases->count() > 0) lstBases->setCurrentRow(0);
      },
  };
  basic::RunSteps(pasos, ReportarErrorEnPasos("FormLoad"));
}

// The first record whose trimmed key equals the trimmed name wins, and letter case counts. Without
// a match the members keep their old values; a caller that has to know whether one was found
// clears servidor_ first and tests it afterwards.
void frmAcceso::DatosBase(const std::string& nombre) {
  try {
    ruta_ = RutaArchivoBases();
    if (!PuedeAbrirArchivo(ruta_)) return;
    const std::string buscado = basic::Trim(nombre);
    for (const RegistroBase& r : LeerArchivoBases(ruta_)) {
      if (basic::Trim(r.clave) == buscado) {
        // The server may still carry its port, as in "srv1:1500"; AsignarDatosBase splits it.
        servidor_ = r.servidor;
        base_ = r.base;
        usuario_ = r.usuario;
        password_ = vexo2::gFunciones().DecodificarClave(r.password);
        return;
      }
    }
  } catch (const basic::RuntimeError& e) {
    ReportarError(e, kBotonesReportarError, "DatosBase");
  }
}

void frmAcceso::AsignarDatosBase() {
  QListWidgetItem* item = lstBases->currentItem();
  if (item == nullptr) return;
  DatosBase(basic::Trim(S(item->text())));
  const size_t dos_puntos = servidor_.find(':');
  if (dos_puntos != std::string::npos) {
    // "srv1:1500" leaves "1500" here and "SRV1" in servidor_. The port has to be taken first,
    // because the next line cuts it off.
    puerto_ = servidor_.substr(dos_puntos + 1);
    servidor_ = ServidorClave(servidor_);
  }
  TxtServidor->setText(Q(servidor_));
  // The record's own user is not shown: user and password are left for the operator to type.
  TxtUserId->clear();
  TxtUserPassword->clear();
  TxtDbName->setText(Q(base_));
  TxtPuerto->setText(Q(puerto_));
}

void frmAcceso::bcAceptar_Click() {
  // Emptied so that a blank servidor_ after the look-up means that the typed key is not
  // registered.
  servidor_.clear();
  DatosBase(ClaveTipeada());
  // The globals take what was typed, whether or not a record was found. They have to be set before
  // RegistrarBases, since a registration reloads the list and that empties both boxes.
  data::gUsuarioActual = Texto(TxtUserId);
  data::gClaveUsuario = Texto(TxtUserPassword);
  if (servidor_.empty()) {
    servidor_ = Texto(TxtServidor);
    base_ = Texto(TxtDbName);
    usuario_ = Texto(TxtUserId);
    password_ = Texto(TxtUserPassword);
  }
  Aceptar = true;
  RegistrarBases();
  QDialog::accept();
}

void frmAcceso::bcCancelar_Click() {
  Aceptar = false;
  // Calls the base class by name: this class's own reject() leads back here and would never end.
  QDialog::reject();
}

// Registers the typed connection only when the connections file cannot be opened, as on a first
// connection.
void frmAcceso::RegistrarBases() {
  ruta_ = RutaArchivoBases();
  if (!PuedeAbrirArchivo(ruta_)) CmdRegistrar_Click();
}

// True when a connection with these data opens. A server that does not answer, a missing base and
// a refused login all give the same false.
bool frmAcceso::ExisteBaseDeDatos(const std::string& Servidor, const std::string& Dbname,
                                  const std::string& Usuario, const std::string& Password,
                                  const std::string& Proveedor) {
  const std::string cadena = "PROVIDER=" + Proveedor + ";" + "Server=" + Servidor + ";" +
                             "Database =" + Dbname + ";" + "UId=" + Usuario + ";" +
                             "Pwd=" + Password + ";";
  // A connection of its own: testing must never close or re-point the
  // program's connection, which may be open and in use.
  adodb::Connection prueba;
  try {
    prueba.Open(cadena, "", "", adodb::adOptionUnspecified);
  } catch (const std::exception&) {
    return false;
  }
  try {
    // The base has already been reached, so an error while closing does not change the answer.
    prueba.Close();
  } catch (const std::exception&) {
  }
  return true;
}

// Registers the typed connection after one of two tests succeeds. The steps share their progress
// through the flags: `fin` ends everything, the closing steps included, while `a_lanzador` skips
// the remaining registration but lets the connection be closed and the list reloaded.
void frmAcceso::CmdRegistrar_Click() {
  bool fin = false;         // the routine has ended
  bool a_lanzador = false;  // an unexpected error: go on at the ODBC step
  std::string clave;
  bool existe = false;
  // The fallback test with the typed user, on a data-access object of its own.
  std::unique_ptr<data::DB_Dll> directa;
  auto activo = [&] { return !fin && !a_lanzador; };
  // Called by whichever test succeeds. `clave` is captured by reference, so it is read at the
  // call, once the first step has set it.
  auto grabar = [&] {
    const std::string base = Texto(TxtDbName);
    GrabarRegistroBase(clave, base, base, base, Texto(TxtServidor), "", false);
  };

  const std::vector<std::function<void()>> pasos = {
      [&] { clave = ClaveTipeada(); },
      [&] {
        if (!activo()) return;
        // Emptied so that a filled servidor_ after DatosBase can only come from a record with this
        // key.
        servidor_.clear();
        DatosBase(clave);
        if (!servidor_.empty()) {
          ui::GetPrompts().MsgBox("La conexion que intenta registrar ya existe ", ui::kInformation,
                                  "Atencion");
          fin = true;
        }
      },
      [&] {
        if (!activo()) return;
        // An amount of zero stands for no port given and becomes "1433".
        const basic::Currency puerto = vexo2::gFunciones().ConvertirAMoneda(Texto(TxtPuerto));
        puerto_ =
            puerto == basic::Currency() ? std::string("1433") : basic::Variant(puerto).ToString();
      },
      [&] {
        if (!activo()) return;
        for (QLineEdit* box : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName}) {
          // The trimmed texts go back into the boxes because the steps below read them from there.
          box->setText(Q(basic::Trim(Texto(box))));
        }
      },
      [&] {
        if (!activo()) return;
        const std::string base = basic::ToUpper(Texto(TxtDbName));
        // The first test uses the upper-cased base name as base, user and password alike: "ventas"
        // is tried with VENTAS in all three places.
        existe = ExisteBaseDeDatos(Texto(TxtServidor), base, base, base, "SQLOLEDB");
      },
      [&] {
        if (!activo() || !existe) return;
        grabar();
      },
      [&] {
        // The second test, with the typed user, runs only when the first one did not connect.
        if (!activo() || existe) return;
        directa = std::make_unique<data::DB_Dll>();
        directa->gServidor = Texto(TxtServidor);
        directa->gUsuario = Texto(TxtUserId);
        directa->gUserPassWord = Texto(TxtUserPassword);
        directa->gDBName = Texto(TxtDbName);
        // A connection that does not open says why, as any other does.
        directa->OpenServerADODB(false, adodb::adUseClient, "", true, true);
      },
      [&] {
        if (!activo() || existe) return;
        if (directa && directa->gOpenFlag) {
          grabar();
        } else {
          ui::GetPrompts().MsgBox("NO SE PUDO CONECTAR AL SERVIDOR " + Texto(TxtServidor) +
                                      " VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO",
                                  ui::kInformation, "AVISO AL OPERADOR");
          fin = true;
        }
      },
      [] {
        // Here the suite's ODBC.exe used to be started to create a data source
        // for the new connection. It does not exist on this system, and none
        // is needed: the engines take the connection string directly.
      },
      [&] {
        // Looks at `fin` alone, not at activo(), so that after an unexpected error an open test
        // connection is still closed.
        if (fin) return;
        if (directa && directa->gOpenFlag) directa->gCnn().Close();
      },
      [&] {
        // The reload selects the first row again, so the boxes then show that connection instead
        // of the typed one.
        if (!fin) llenarlist();
      },
  };
  // The position, counted from 0, of the emptied ODBC step in `pasos`; it has to follow when steps
  // are added or removed before it. An error in step 4 sets a_lanzador, so steps 5 to 7 return at
  // once and 9 and 10 still run.
  constexpr size_t kPasoLanzador = 8;
  basic::RunSteps(pasos, [&](const basic::RuntimeError& e, size_t paso) {
    if (ErrorRegistroTolerado(e.Number())) return basic::kAnswerIgnore;
    ui::GetPrompts().MsgBox(
        "SQL Server start failed.  \rSQL-DMO error:  " + Str(e.Number()) + " " + e.Description(),
        ui::kOkOnly, "");
    // The rest of the registration is skipped; the closing steps still run.
    if (paso < kPasoLanzador) a_lanzador = true;
    return basic::kAnswerIgnore;
  });
}

// Runs a command line and waits for its end. True means that it started and has ended; the exit
// code is not looked at, and ErrDevuelto is set only on failure.
bool frmAcceso::EjecutarCmdRegDB(const std::string& Archivo, std::string& ErrDevuelto) {
  // Splits at blanks but keeps quoted parts together, so a program path with blanks needs quotes.
  // A blank command gives no parts.
  QStringList partes = QProcess::splitCommand(Q(Archivo));
  if (partes.isEmpty()) {
    ErrDevuelto = "Error al ejecutar el comando";
    return false;
  }
  QProcess proceso;
  // Taken in a statement of its own: inside the call to start, the order in which the two
  // arguments are evaluated would not be fixed.
  const QString programa = partes.takeFirst();
  proceso.start(programa, partes);
  if (!proceso.waitForStarted()) {
    ErrDevuelto = "Error al ejecutar el comando";
    return false;
  }
  while (proceso.state() != QProcess::NotRunning) {
    // Waits in slices of at most 50 ms, with DoEvents between them so that the program keeps
    // handling its messages.
    proceso.waitForFinished(50);
    basic::DoEvents();
  }
  return true;
}

void frmAcceso::Label8_Click() { AbrirDocumento(kDireccionWeb, true); }

// Runs after the constructor, so the request's texts replace those of the first registered
// connection. The request brings no port, and TxtPuerto keeps its own.
void LlenarFormularioAcceso(frmAcceso& form, const ui::AccessFormRequest& pedido) {
  form.TxtDbName->setText(Q(pedido.TxtDbName));
  form.TxtServidor->setText(Q(pedido.TxtServidor));
  form.TxtUserId->setText(Q(pedido.TxtUserId));
  form.TxtUserPassword->setText(Q(pedido.TxtUserPassword));
  const int indice = pedido.CboPlataformaDB;
  // An index outside the list, such as -1 or 2, falls back to 0, "SQL Server".
  form.CboPlataformaDB->setCurrentIndex(
      indice >= 0 && indice < form.CboPlataformaDB->count() ? indice : 0);
}

// To be called once the dialog has closed. After a cancel the boxes are handed back as they stand,
// with Aceptar false.
ui::AccessFormResult ResultadoFormularioAcceso(const frmAcceso& form) {
  ui::AccessFormResult r;
  r.Aceptar = form.Aceptar;
  r.TxtDbName = Texto(form.TxtDbName);
  r.TxtServidor = Texto(form.TxtServidor);
  r.TxtUserId = Texto(form.TxtUserId);
  r.TxtUserPassword = Texto(form.TxtUserPassword);
  if (form.Aceptar) {
    // What was typed when "Conectar" was pressed, as the form stored it: the
    // registration of a first connection empties the boxes afterwards.
    r.TxtUserId = data::gUsuarioActual;
    r.TxtUserPassword = data::gClaveUsuario;
  }
  r.CboPlataformaDB = form.CboPlataformaDB->currentIndex();
  return r;
}

// Has to run before the program first asks for the access form, since the request is answered by
// the handler set here.
void RegistrarFormularioAcceso() {
  ui::SetAccessFormHandler([](const ui::AccessFormRequest& pedido) {
    // A window of its own: whatever window is active now (the start-up
    // notice, say) may close while the form is shown.
    frmAcceso form;
    LlenarFormularioAcceso(form, pedido);
    // Returns once the dialog is accepted or rejected. Its return value is not needed because the
    // form keeps the answer in Aceptar, read while the form still exists.
    form.exec();
    return ResultadoFormularioAcceso(form);
  });
}

}  // namespace app
