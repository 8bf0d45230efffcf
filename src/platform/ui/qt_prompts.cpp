#include "platform/ui/qt_prompts.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/basic/seams.h"
#include "platform/ui/frm_msg_box.h"

namespace ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Dialogs need the application object; without it (a test program that
// forgot to script its prompts) the call fails clearly instead of aborting.
void RequireApplication(const char* prompt, const std::string& text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    throw std::logic_error(std::string(prompt) + " shown without a QApplication: " + text);
  }
}

QWidget* Owner() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    return modal;
  }
  return QApplication::activeWindow();
}

// The buttons of each button set of the runtime's message box, in the order
// the runtime shows them, and whether the box may be closed without an answer
// (Escape or the window's close button), answering what.
struct ButtonSet {
  std::array<QMessageBox::StandardButton, 3> buttons;
  int count;
  QMessageBox::StandardButton escape;  // NoButton: the box must be answered
};

const ButtonSet& ButtonsOf(int style) {
  static const std::array<ButtonSet, 6> kSets = {{
      {{QMessageBox::Ok}, 1, QMessageBox::Ok},
      {{QMessageBox::Ok, QMessageBox::Cancel}, 2, QMessageBox::Cancel},
      {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, 3, QMessageBox::NoButton},
      {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3, QMessageBox::Cancel},
      {{QMessageBox::Yes, QMessageBox::No}, 2, QMessageBox::NoButton},
      {{QMessageBox::Retry, QMessageBox::Cancel}, 2, QMessageBox::Cancel},
  }};
  const int set = StyleButtons(style);
  return kSets[set < static_cast<int>(kSets.size()) ? set : 0];
}

QMessageBox::Icon IconOf(int style) {
  switch (StyleIcon(style)) {
    case kCritical:
      return QMessageBox::Critical;
    case kQuestion:
      return QMessageBox::Question;
    case kExclamation:
      return QMessageBox::Warning;
    case kInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A message box that, without an escape answer, ignores Escape and the
// window's close button: the operator has to choose.
class AnswerBox : public QMessageBox {
 public:
  AnswerBox(bool closable, QWidget* parent) : QMessageBox(parent), closable_(closable) {
    if (!closable_) {
      setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!closable_ && event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (!closable_ && clickedButton() == nullptr) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }

 private:
  bool closable_;
};

// The date picker: a calendar with Aceptar and Cancelar; a double click or
// Enter on a day accepts it.
class DatePickerDialog : public QDialog {
 public:
  DatePickerDialog(const QString& title, const QDate& initial, QWidget* parent)
      : QDialog(parent), calendar_(new QCalendarWidget(this)) {
    setObjectName("ElegirFecha");
    setWindowTitle(title);
    calendar_->setObjectName("Calendario");
    calendar_->setGridVisible(true);
    calendar_->setSelectedDate(initial);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
  }
  QDate Selected() const { return calendar_->selectedDate(); }

 private:
  QCalendarWidget* calendar_;
};

// The file dialogs' type column names folders in Spanish (the toolkit's
// translations leave "Folder" in English); the other kinds keep the
// toolkit's names.
class TiposEnEspanol : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return "Unidad";
    if (info.isDir()) return "Carpeta";
    return QFileIconProvider::type(info);
  }
};

// The file model writes sizes and dates as the session's locale does ("14
// Dec 2026" in an English or plain session); the dialogs show them as the
// program speaks, in its own locale (QLocale()).
class DetallesEnElIdiomaDelPrograma : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  static constexpr int kColumnaTamano = 1;
  static constexpr int kColumnaFecha = 3;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole &&
        (index.column() == kColumnaTamano || index.column() == kColumnaFecha)) {
      const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
      const QModelIndex fuente = mapToSource(index);
      if (archivos != nullptr && fuente.isValid()) {
        if (index.column() == kColumnaFecha) {
          return QLocale().toString(archivos->lastModified(fuente), QLocale::ShortFormat);
        }
        if (!archivos->isDir(fuente)) return QLocale().formattedDataSize(archivos->size(fuente));
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// The column of the file dialogs' detail view that names each file's type.
constexpr int kColumnaTipo = 2;

// The width, by `anchoDe`, of the widest type the dialog's filters let it
// show: the types of their extensions, and a folder's.
template <class AnchoDe>
int AnchoDeLosTipos(const QFileDialog& dialog, const AnchoDe& anchoDe) {
  static const QMimeDatabase tipos;
  int ancho = anchoDe(TiposEnEspanol().type(QFileInfo(QDir::rootPath())));
  ancho = std::max(ancho, anchoDe("Carpeta"));
  for (const QString& filtro : dialog.nameFilters()) {
    // "Archivos de Imagenes (*.Bmp *.Jpg)": the patterns between the
    // parentheses.
    const qsizetype abre = filtro.lastIndexOf('(');
    const qsizetype cierra = filtro.lastIndexOf(')');
    if (abre < 0 || cierra < abre) continue;
    for (const QString& patron :
         filtro.mid(abre + 1, cierra - abre - 1).split(' ', Qt::SkipEmptyParts)) {
      if (!patron.startsWith("*.") || patron.size() < 3) continue;
      const QMimeType tipo =
          tipos.mimeTypeForFile("x" + patron.mid(1).toLower(), QMimeDatabase::MatchExtension);
      ancho = std::max(ancho, anchoDe(tipo.comment().isEmpty() ? tipo.name() : tipo.comment()));
    }
  }
  return ancho;
}

// Folders named in Spanish, sizes and dates in the program's locale, the
// type filter wide enough for its whole text, the type column for the
// types the dialog shows, and the detail columns wide
// enough for their headings ("Última modificación") and for a date, all in
// sight: the name column takes the rest.
void TiposYColumnasEnEspanol(QFileDialog& dialog) {
  static TiposEnEspanol tipos;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&tipos);
  dialog.setProxyModel(new DetallesEnElIdiomaDelPrograma(&dialog));
  if (auto* filtro = dialog.findChild<QComboBox*>("fileTypeCombo")) {
    // The dialog widens for the whole filter text, up to two thirds of the
    // screen.
    filtro->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QScreen* pantalla = dialog.screen();
    const int tope = pantalla != nullptr ? pantalla->availableGeometry().width() * 2 / 3 : 1200;
    filtro->setMinimumWidth(std::min(filtro->sizeHint().width(), tope));
  }
  auto* vista = dialog.findChild<QTreeView*>("treeView");
  if (vista == nullptr) return;
  QHeaderView* cabecera = vista->header();
  const QFontMetrics letra(vista->font());
  const int fecha = letra.horizontalAdvance(QLocale().toString(
                        QDateTime(QDate(2000, 12, 28), QTime(23, 59, 58)), QLocale::ShortFormat)) +
                    2 * letra.averageCharWidth() + 8;
  // A text in a cell has the item's margins on either side.
  const int margenes =
      2 * (vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1);
  const auto anchoDe = [letra, margenes](const QString& texto) {
    return letra.horizontalAdvance(texto) + margenes;
  };
  int crece = 0;
  for (int columna = 1; columna < cabecera->count(); ++columna) {
    int ancho = std::max(cabecera->sectionSize(columna), cabecera->sectionSizeHint(columna));
    if (columna == cabecera->count() - 1) ancho = std::max(ancho, fecha);
    if (columna == kColumnaTipo) ancho = std::max(ancho, AnchoDeLosTipos(dialog, anchoDe));
    crece += ancho - cabecera->sectionSize(columna);
    cabecera->resizeSection(columna, ancho);
  }
  // The name takes what the other columns leave, so that none of them is
  // pushed out of sight.
  cabecera->setSectionResizeMode(0, QHeaderView::Stretch);
  if (crece > 0) dialog.resize(dialog.width() + crece, dialog.height());

  // A type the filter does not name (a filter of every file) widens the
  // column when its rows come, in whatever folder the operator enters.
  QAbstractItemModel* modelo = vista->model();
  const auto ensanchar = [vista, cabecera, modelo, anchoDe](const QModelIndex& padre, int desde,
                                                            int hasta) {
    if (padre != vista->rootIndex()) return;
    int ancho = cabecera->sectionSize(kColumnaTipo);
    for (int fila = desde; fila <= hasta; ++fila) {
      ancho = std::max(ancho, anchoDe(modelo->index(fila, kColumnaTipo, padre).data().toString()));
    }
    if (ancho > cabecera->sectionSize(kColumnaTipo)) cabecera->resizeSection(kColumnaTipo, ancho);
  };
  QObject::connect(modelo, &QAbstractItemModel::rowsInserted, vista, ensanchar);
  QObject::connect(&dialog, &QFileDialog::directoryEntered, vista, [vista, modelo, ensanchar] {
    const QModelIndex raiz = vista->rootIndex();
    ensanchar(raiz, 0, modelo->rowCount(raiz) - 1);
  });
}

}  // namespace

QtPrompts::QtPrompts() { InstalarBucleEventos(); }

int QtPrompts::MsgBox(const std::string& text, int style, const std::string& title) {
  RequireApplication("MsgBox", text);
  const ButtonSet& set = ButtonsOf(style);
  const bool closable = set.escape != QMessageBox::NoButton;
  AnswerBox box(closable, Owner());
  box.setObjectName("MsgBox");
  box.setWindowTitle(TituloPorDefecto(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(TextoMensaje(text));
  box.setIcon(IconOf(style));
  QMessageBox::StandardButtons buttons;
  for (int i = 0; i < set.count; ++i) {
    buttons |= set.buttons[i];
  }
  box.setStandardButtons(buttons);
  int default_index = StyleDefaultButton(style) / kDefaultButton2;
  if (default_index >= set.count) {
    default_index = 0;
  }
  box.setDefaultButton(set.buttons[default_index]);
  if (closable) {
    box.setEscapeButton(set.escape);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  const int pressed = clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton;
  if (pressed == QMessageBox::NoButton) {
    return RespuestaDeBoton(closable ? set.escape : set.buttons[0]);
  }
  return RespuestaDeBoton(pressed);
}

std::string QtPrompts::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& default_value) {
  RequireApplication("InputBox", prompt);
  QInputDialog dialog(Owner());
  dialog.setObjectName("InputBox");
  dialog.setWindowTitle(TituloPorDefecto(title));
  dialog.setLabelText(TextoMensaje(prompt));
  dialog.setTextValue(Q(default_value));
  if (dialog.exec() != QDialog::Accepted) {
    return "";
  }
  return dialog.textValue().toStdString();
}

std::optional<std::string> QtPrompts::OpenFile(const std::string& title,
                                               const std::string& filter) {
  RequireApplication("OpenFile", title);
  QFileDialog dialog(Owner(), TituloPorDefecto(title), QString(), FiltroQt(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  TiposYColumnasEnEspanol(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return chosen.toStdString();
}

std::optional<std::string> QtPrompts::PickFolder(const std::string& title,
                                                 const std::string& start_folder) {
  RequireApplication("PickFolder", title);
  QFileDialog dialog(Owner(), TituloPorDefecto(title), Q(start_folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  TiposYColumnasEnEspanol(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return chosen.toStdString();
}

std::optional<basic::Date> QtPrompts::PickDate(const std::string& title,
                                               std::optional<basic::Date> initial) {
  RequireApplication("PickDate", title);
  QDate start = QDate::currentDate();
  if (initial) {
    start = QDate(initial->year(), initial->month(), initial->day());
  }
  DatePickerDialog dialog(TituloPorDefecto(title), start, Owner());
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QDate picked = dialog.Selected();
  return basic::Date::FromParts(picked.year(), picked.month(), picked.day());
}

AccessFormResult QtPrompts::AccessForm(const AccessFormRequest& prefill) {
  return ShowAccessForm(prefill);
}

void QtPrompts::TimedMessage(const std::string& text, int icon, const std::string& title,
                             int seconds) {
  RequireApplication("TimedMessage", text);
  FrmMsgBox form(Owner());
  form.Mensaje = text;
  form.Titulo = title;
  form.Espera = seconds;
  form.Mostrar(icon);
}

bool InstalarTraduccionesQt(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Spanish), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  return true;
}

namespace {

int gEntradaAplazada = 0;

}  // namespace

void InstalarBucleEventos() {
  basic::SetEventYield([] {
    if (gEntradaAplazada > 0) {
      Repintar();
    } else {
      QCoreApplication::processEvents();
    }
  });
}

void Repintar() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

AplazarEntrada::AplazarEntrada() { ++gEntradaAplazada; }

AplazarEntrada::~AplazarEntrada() {
  if (--gEntradaAplazada > 0) return;
  // The loop may already have looked at the queue during the work and not
  // see, until something else happens, the input that waited meanwhile.
  if (QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance()) {
    despachador->wakeUp();
  }
}

QString FiltroQt(const std::string& filtro) {
  const QStringList parts = Q(filtro).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString pattern = raw.trimmed();
      for (const QString& form : {pattern, pattern.toUpper(), pattern.toLower()}) {
        if (!form.isEmpty() && !patterns.contains(form)) {
          patterns << form;
        }
      }
    }
    if (patterns.isEmpty()) {
      patterns << "*";
    }
    filters << QString("%1 (%2)").arg(parts[i].trimmed(), patterns.join(' '));
  }
  return filters.join(";;");
}

QString TextoMensaje(const std::string& text) {
  QString shown = Q(text);
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  return shown;
}

QString TituloPorDefecto(const std::string& title) {
  if (!title.empty()) {
    return Q(title);
  }
  const QString name = QGuiApplication::applicationDisplayName();
  return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

int RespuestaDeBoton(int standard_button) {
  switch (standard_button) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Cancel:
      return kAnswerCancel;
    case QMessageBox::Abort:
      return kAnswerAbort;
    case QMessageBox::Retry:
      return kAnswerRetry;
    case QMessageBox::Ignore:
      return kAnswerIgnore;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return kAnswerCancel;
  }
}

}  // namespace ui
