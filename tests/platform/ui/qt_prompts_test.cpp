/*
 * Checks the Qt dialogs through which the program asks the operator: message and input boxes,
 * date, file and folder pickers, and the access form. A prompt blocks until it is answered, so a
 * test first hands WhenModal a callback and then calls the prompt; the callback receives the open
 * dialog, looks at it and closes it. What it sees is mostly copied to local variables and checked
 * after the prompt returns. The display name, default locale and access form handler belong to the
 * whole process, so the tests that set them reset them afterwards.
 */
#include "platform/ui/qt_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTreeView>

#include "ui_test_helpers.h"

namespace {

using uitest::WhenModal;

// Delivers the key straight to the widget, whatever has the keyboard focus. sendEvent returns
// after the event was handled, so the caller can look at the effect at once.
void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Pairs the style number given to MsgBox with what the box must show, the button the test presses
// and the answer that press must give.
struct BoxCase {
  int style;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton press;
  int answer;
};

TEST(QtPromptsTest, MessageBoxShowsTheButtonSetAndAnswersThePressedButton) {
  using B = QMessageBox;
  // A style is the sum of a button set (0 to 5), an icon (16, 32, 48 or 64) and a default button
  // (256 for the second, 512 for the third). So 3 + 32 + 256 shows Yes, No and Cancel with a
  // question icon and No as default. In 4 + 48 + 512 a third button is asked for where there are
  // two, and the default falls back to the first, Yes.
  const BoxCase cases[] = {
      {0, B::Ok, B::Ok, B::NoIcon, B::Ok, ui::kAnswerOk},
      {1 + 64, B::Ok | B::Cancel, B::Ok, B::Information, B::Cancel, ui::kAnswerCancel},
      {2 + 16, B::Abort | B::Retry | B::Ignore, B::Abort, B::Critical, B::Retry, ui::kAnswerRetry},
      {2 + 16 + 512, B::Abort | B::Retry | B::Ignore, B::Ignore, B::Critical, B::Ignore,
       ui::kAnswerIgnore},
      {2, B::Abort | B::Retry | B::Ignore, B::Abort, B::NoIcon, B::Abort, ui::kAnswerAbort},
      {3 + 32 + 256, B::Yes | B::No | B::Cancel, B::No, B::Question, B::Yes, ui::kAnswerYes},
      {4 + 16, B::Yes | B::No, B::Yes, B::Critical, B::No, ui::kAnswerNo},
      {4 + 48 + 512, B::Yes | B::No, B::Yes, B::Warning, B::Yes, ui::kAnswerYes},
      {5, B::Retry | B::Cancel, B::Retry, B::NoIcon, B::Retry, ui::kAnswerRetry},
  };
  ui::QtPrompts prompts;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.style);
    // Copied out while the box is open, so the checks below do not depend on the box once MsgBox
    // has returned.
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->standardButtons();
      default_button = box->standardButton(box->defaultButton());
      icon = box->icon();
      title = box->windowTitle();
      text = box->text();
      // The click ends the box and lets MsgBox return; the callback has to finish with it, or the
      // call below would go on waiting.
      box->button(c.press)->click();
    });
    // A lone \r and a \r\n pair each become a single \n, so three lines come out with no empty
    // line between them.
    EXPECT_EQ(prompts.MsgBox("Linea 1\rLinea 2\r\nLinea 3", c.style, "Aviso"), c.answer);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_EQ(default_button, c.default_button);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(title, "Aviso");
    EXPECT_EQ(text, "Linea 1\nLinea 2\nLinea 3");
  }
}

// Abort/Retry/Ignore and Yes/No boxes have no answer for Escape or the
// window's close button: the operator must choose.
TEST(QtPromptsTest, BoxesWithoutCancelCannotBeClosedWithoutAnAnswer) {
  ui::QtPrompts prompts;
  for (int style : {ui::kAbortRetryIgnore, ui::kYesNo}) {
    SCOPED_TRACE(style);
    bool still_open = false;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      PressKey(box, Qt::Key_Escape);
      box->close();
      // Runs what the key and close() may have posted, so that a delayed closing is noticed too.
      QApplication::processEvents();
      // The box must be both visible and still the active modal window; this is read before the
      // click below, which does close it.
      still_open = box->isVisible() && QApplication::activeModalWidget() == box;
      box->button(style == ui::kYesNo ? QMessageBox::No : QMessageBox::Abort)->click();
    });
    const int answer = prompts.MsgBox("Elija", style);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(answer, style == ui::kYesNo ? ui::kAnswerNo : ui::kAnswerAbort);
  }
}

TEST(QtPromptsTest, EscapeAnswersCancelOrOkWhereTheBoxHasIt) {
  // With a sole OK button Escape counts as OK; in the other three sets it counts as Cancel.
  const std::pair<int, int> cases[] = {{ui::kOkOnly, ui::kAnswerOk},
                                       {ui::kOkCancel, ui::kAnswerCancel},
                                       {ui::kYesNoCancel, ui::kAnswerCancel},
                                       {ui::kRetryCancel, ui::kAnswerCancel}};
  ui::QtPrompts prompts;
  for (const auto& [style, answer] : cases) {
    WhenModal([](QWidget* modal) { PressKey(modal, Qt::Key_Escape); });
    EXPECT_EQ(prompts.MsgBox("Escape", style), answer) << style;
  }
}

TEST(QtPromptsTest, MessageTextIsShownAsPlainText) {
  ui::QtPrompts prompts;
  // Starts as RichText, so the PlainText expected below has to come from the box. Under Qt's
  // automatic format the tags in this message would be taken as markup and vanish from the text.
  Qt::TextFormat format = Qt::RichText;
  WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  prompts.MsgBox("<b>no es negrita</b>");
  EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtPromptsTest, BoxWithoutTitleShowsTheProgramName) {
  const QString saved = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("utbovrix");
  EXPECT_EQ(ui::TituloPorDefecto(""), "utbovrix");
  // A title that was given is kept as it is, leading space included.
  EXPECT_EQ(ui::TituloPorDefecto(" Error de Conexion a Base de Datos"),
            " Error de Conexion a Base de Datos");
  QGuiApplication::setApplicationDisplayName(saved);
}

TEST(QtPromptsTest, InputBoxGivesTheTypedTextOrEmptyWhenCancelled) {
  ui::QtPrompts prompts;
  QString label;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    label = dialog->labelText();
    dialog->setTextValue("clave1");
    dialog->accept();
  });
  EXPECT_EQ(prompts.InputBox("ingrese el password:", "Password Access"), "clave1");
  EXPECT_EQ(label, "ingrese el password:");

  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  // After a cancel the "previo" passed in does not come back; the answer is empty text.
  EXPECT_EQ(prompts.InputBox("ingrese el password:", "Password Access", "previo"), "");
}

TEST(QtPromptsTest, DatePickerStartsAtTheGivenDateAndGivesThePickedOne) {
  ui::QtPrompts prompts;
  WhenModal([](QWidget* modal) {
    // The calendar is found by its object name, so renaming "Calendario" in the dialog breaks this
    // lookup.
    auto* calendar = modal->findChild<QCalendarWidget*>("Calendario");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 28));
    // 2026 is not a leap year, so this is the day after 28 February; a slip in converting the
    // month between the two date types would show here.
    calendar->setSelectedDate(QDate(2026, 3, 1));
    qobject_cast<QDialog*>(modal)->accept();
  });
  EXPECT_EQ(prompts.PickDate("Fecha", basic::Date::FromParts(2026, 2, 28)),
            basic::Date::FromParts(2026, 3, 1));

  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  // Having no starting date is accepted, and a cancel gives no date rather than a default one.
  EXPECT_EQ(prompts.PickDate("Fecha", std::nullopt), std::nullopt);
}

TEST(QtPromptsTest, OpenFileOffersTheFilterInEitherCaseAndCancelGivesNothing) {
  ui::QtPrompts prompts;
  QStringList filters;
  QString title;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    title = dialog->windowTitle();
    dialog->reject();
  });
  EXPECT_EQ(prompts.OpenFile("Buscar Base de Datos", "Base de Datos de Microsoft Access |*.MDB"),
            std::nullopt);
  EXPECT_EQ(filters, QStringList{"Base de Datos de Microsoft Access (*.MDB *.mdb)"});
  EXPECT_EQ(title, "Buscar Base de Datos");
}

TEST(QtPromptsTest, FolderPickerStartsAtTheGivenFolderAndGivesTheChosenOne) {
  QTemporaryDir temporal;
  ASSERT_TRUE(temporal.isValid());
  // The temporary folder may be reached through a symbolic link; the canonical form keeps the
  // comparisons below from failing over two spellings of one place.
  const QString start = QDir(temporal.path()).canonicalPath();
  const QString chosen = start + "/salida";
  ASSERT_TRUE(QDir().mkpath(chosen));
  ui::QtPrompts prompts;
  QString title;
  QString directory;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    // Read before selectFile, which can itself move the dialog to another folder.
    directory = dialog->directory().absolutePath();
    mode = dialog->fileMode();
    dialog->selectFile(chosen);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so QFileDialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(prompts.PickFolder("Seleccionar Directorio", start.toStdString()),
            chosen.toStdString());
  EXPECT_EQ(title, "Seleccionar Directorio");
  EXPECT_EQ(directory, start);
  EXPECT_EQ(mode, QFileDialog::Directory);

  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(prompts.PickFolder("Seleccionar Directorio", start.toStdString()), std::nullopt);
}

// The picker's detail columns: folders are a "Carpeta", and every heading
// ("Última modificación" among them) has the room it needs.
TEST(QtPromptsTest, TheFolderPickerSpeaksSpanishAndCutsNoHeading) {
  // The headings looked for below are Spanish, so the test stops here if the translations cannot
  // be installed.
  ASSERT_TRUE(ui::InstalarTraduccionesQt(*qApp));
  QTemporaryDir temporal;
  ASSERT_TRUE(temporal.isValid());
  ui::QtPrompts prompts;
  QString tipo;
  QStringList cortadas;
  QStringList titulos;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->iconProvider(), nullptr);
    tipo = dialog->iconProvider()->type(QFileInfo(temporal.path()));
    auto* vista = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(vista, nullptr);
    dialog->grab();  // laid out as the operator sees it
    const QHeaderView* cabecera = vista->header();
    const QFontMetrics letra(cabecera->font());
    for (int columna = 0; columna < cabecera->count(); ++columna) {
      const QString titulo = vista->model()->headerData(columna, Qt::Horizontal).toString();
      titulos << titulo;
      // A heading counts as cut when its section is narrower than the bare text, narrower than the
      // header's own size hint, which allows for margins as well, or ends beyond the visible width
      // of the view, where it could be read only by scrolling.
      if (cabecera->sectionSize(columna) < letra.horizontalAdvance(titulo) ||
          cabecera->sectionSize(columna) < cabecera->sectionSizeHint(columna) ||
          cabecera->sectionViewportPosition(columna) + cabecera->sectionSize(columna) >
              vista->viewport()->width()) {
        cortadas << titulo;
      }
    }
    dialog->reject();
  });
  EXPECT_EQ(prompts.PickFolder("Seleccionar Directorio", temporal.path().toStdString()),
            std::nullopt);
  EXPECT_EQ(tipo, "Carpeta");
  EXPECT_TRUE(titulos.contains(QString::fromUtf8("Última modificación")))
      << titulos.join("|").toStdString();
  EXPECT_TRUE(cortadas.isEmpty()) << cortadas.join("|").toStdString();
}

// The picture dialog as the operator meets it in a session that is not
// Spanish (the tests run in the plain one): dates and sizes as the program
// speaks (its locale, QLocale()), never the session's "14 Dec 2026", and the
// type filter shown whole (up to two thirds of the screen).
TEST(QtPromptsTest, TheFileDialogSpeaksTheProgramsLocaleAndShowsItsWholeFilter) {
  // A default-constructed QLocale copies the current default, which is kept here to be put back
  // after the dialog closes.
  const QLocale anterior;
  const QLocale programa(QLocale::Spanish, QLocale::Argentina);
  QLocale::setDefault(programa);
  QTemporaryDir temporal;
  ASSERT_TRUE(temporal.isValid());
  QFile foto(QDir(temporal.path()).filePath("foto.jpg"));
  ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
  // 2500 bytes are about 2.44 times 1024, so the size is shown with decimals, and their separator
  // tells the Argentine locale from an English one.
  foto.write(QByteArray(2500, 'x'));
  foto.close();
  const QDateTime cambio(QDate(2026, 12, 14), QTime(10, 30));
  // The time is set on a file opened again for reading: setFileTime needs an open file, and the
  // earlier close has already flushed the data, so no later write moves the modification time.
  ASSERT_TRUE(foto.open(QIODevice::ReadOnly));
  ASSERT_TRUE(foto.setFileTime(cambio, QFileDevice::FileModificationTime));
  foto.close();

  ui::QtPrompts prompts;
  QString fecha;
  QString tamano;
  QString filtro;
  int anchoTexto = 0;
  int anchoCampo = 0;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temporal.path());
    auto* vista = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(vista, nullptr);
    // The folder is read in the background: until the file shows with its date.
    for (;;) {
      // The rows arrive through the event loop; without this call the loop would spin and the file
      // would not appear.
      QApplication::processEvents();
      const QAbstractItemModel* modelo = vista->model();
      // Fetched anew in each pass, because a plain QModelIndex must not be kept while the model is
      // changing.
      const QModelIndex raiz = vista->rootIndex();
      for (int fila = 0; fila < modelo->rowCount(raiz); ++fila) {
        if (modelo->index(fila, 0, raiz).data().toString() == "foto.jpg") {
          // Column 3 holds the modification date and column 1 the size. The loop ends when the
          // date has text, so a row that is present but not yet filled in is read again.
          fecha = modelo->index(fila, 3, raiz).data().toString();
          tamano = modelo->index(fila, 1, raiz).data().toString();
        }
      }
      if (!fecha.isEmpty()) break;
    }
    dialog->grab();  // laid out as the operator sees it
    auto* tipos = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(tipos, nullptr);
    filtro = tipos->currentText();
    // The option is filled by hand because QComboBox keeps initStyleOption protected. With it the
    // style can tell the edit field's rectangle, which is the room left for the text beside the
    // frame and the arrow.
    QStyleOptionComboBox opcion;
    opcion.initFrom(tipos);
    opcion.currentText = filtro;
    opcion.frame = tipos->hasFrame();
    anchoCampo =
        tipos->style()
            ->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, tipos)
            .width();
    anchoTexto = QFontMetrics(tipos->font()).horizontalAdvance(filtro);
    dialog->reject();
  });
  // A filter that the dialog's first width cuts, and that the test screen
  // (800 pixels wide) has room for.
  EXPECT_EQ(prompts.OpenFile("Buscar Archivos", "Archivos de Imagenes|*.Bmp;*.Jpg;*.Gif"),
            std::nullopt);
  QLocale::setDefault(anterior);
  // The expected texts are made from programa itself, so they hold although the default locale was
  // put back just before.
  EXPECT_EQ(fecha.toStdString(), programa.toString(cambio, QLocale::ShortFormat).toStdString());
  EXPECT_FALSE(fecha.contains("Dec")) << fecha.toStdString();
  EXPECT_EQ(tamano.toStdString(), programa.formattedDataSize(2500).toStdString());
  EXPECT_TRUE(filtro.startsWith("Archivos de Imagenes (")) << filtro.toStdString();
  // The field must be at least as wide as the filter text measured in the combo's own font;
  // otherwise its end would be cut.
  EXPECT_GE(anchoCampo, anchoTexto) << filtro.toStdString();
}

// The file dialogs' type column holds the whole type of every file they
// show ("imagen JPEG", never "im…EG"), in the view's font and the program's
// locale: a dialog of every file, whose types only its rows tell, and the
// picture dialog as it first opens on a folder with a file of each kind its
// filter names.
TEST(QtPromptsTest, TheFileDialogsTypeColumnHoldsItsWholeText) {
  // A filter in the program's form and the files created for it; the folder "fotos" joins them in
  // both cases.
  struct Caso {
    const char* filtro;
    QStringList archivos;
  };
  const Caso casos[] = {
      {"Todos los archivos|*.*", {"planilla.xlsx", "datos.json", "foto.jpg"}},
      {"Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico",
       {"foto.jpg", "foto.bmp", "foto.gif", "dibujo.wmf", "icono.ico"}},
  };
  const QLocale anterior;
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.filtro);
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    for (const QString& nombre : c.archivos) {
      QFile archivo(QDir(temporal.path()).filePath(nombre));
      ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
      // The file is closed when archivo goes out of scope at the end of this pass, before the
      // dialog looks at the folder.
      archivo.write("x");
    }
    ASSERT_TRUE(QDir(temporal.path()).mkdir("fotos"));

    ui::QtPrompts prompts;
    QStringList tipos;
    QString masAncho;
    int necesita = 0;
    int ancho = 0;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(temporal.path());
      auto* vista = dialog->findChild<QTreeView*>("treeView");
      ASSERT_NE(vista, nullptr);
      // The folder is read in the background: until every entry shows.
      const QAbstractItemModel* modelo = vista->model();
      // The extra one is the folder "fotos": the first case waits for 3 + 1 = 4 rows and the
      // second for 5 + 1 = 6. The second also relies on "*.Jpg" letting "foto.jpg" through.
      while (modelo->rowCount(vista->rootIndex()) < c.archivos.size() + 1) {
        QApplication::processEvents();
      }
      // One more round lets the dialog react to the last rows before the column is measured.
      QApplication::processEvents();
      const QModelIndex raiz = vista->rootIndex();
      // A text fits where the item's margins leave room for it.
      const QFontMetrics letra(vista->font());
      // Qt's item views leave the focus margin plus one pixel on both sides of a text; a margin of
      // 2 would give 2 * (2 + 1) = 6 pixels.
      const int margenes =
          2 * (vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1);
      for (int fila = 0; fila < modelo->rowCount(raiz); ++fila) {
        const QString tipo = modelo->index(fila, 2, raiz).data().toString();
        tipos << tipo;
        // Keeps the widest type found and its text, which names the culprit in the failure
        // message.
        if (letra.horizontalAdvance(tipo) + margenes > necesita) {
          necesita = letra.horizontalAdvance(tipo) + margenes;
          masAncho = tipo;
        }
      }
      // Section 2 is the same type column whose texts were measured above.
      ancho = vista->header()->sectionSize(2);
      dialog->reject();
    });
    EXPECT_EQ(prompts.OpenFile("Buscar Archivos", c.filtro), std::nullopt);
    // Shows that the folder's row was among those measured, besides the files.
    EXPECT_TRUE(tipos.contains("Carpeta")) << tipos.join("|").toStdString();
    EXPECT_GE(ancho, necesita) << masAncho.toStdString() << " in " << tipos.join("|").toStdString();
  }
  QLocale::setDefault(anterior);
}

TEST(QtPromptsTest, FilterTranslation) {
  // The filter is read as pairs of description and patterns separated by bars, and the results are
  // joined with ";;". In the second case "*.txt;*.CSV" becomes "*.txt *.TXT *.CSV *.csv", the
  // given spelling first, while "*.*" has no letters and stays single. An empty pattern turns into
  // "*", and an empty filter stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"Base de Datos de Microsoft Access |*.MDB",
       "Base de Datos de Microsoft Access (*.MDB *.mdb)"},
      {"Textos|*.txt;*.CSV|Todos|*.*", "Textos (*.txt *.TXT *.CSV *.csv);;Todos (*.*)"},
      {"Sin patron|", "Sin patron (*)"},
      {"", ""},
  };
  for (const auto& [filtro, qt] : cases) {
    EXPECT_EQ(ui::FiltroQt(filtro), qt) << filtro;
  }
}

TEST(QtPromptsTest, AccessFormWithoutTheProgramsFormAnswersCancelled) {
  // The handler is set by a free function and does not belong to a QtPrompts object, so the test
  // first makes sure that none is set.
  ui::SetAccessFormHandler(nullptr);
  ui::AccessFormRequest request;
  request.TxtServidor = "SRV01";
  const ui::AccessFormResult result = ui::QtPrompts().AccessForm(request);
  EXPECT_FALSE(result.Aceptar);
  // A cancelled answer still carries the request's values back, so the caller gets the server name
  // it sent.
  EXPECT_EQ(result.TxtServidor, "SRV01");

  ui::SetAccessFormHandler([](const ui::AccessFormRequest& in) {
    // Starting from the cancelled result fills the answer from the request; the handler then
    // changes just the two fields it is about.
    ui::AccessFormResult out = ui::CancelledAccessForm(in);
    out.Aceptar = true;
    out.CboPlataformaDB = 1;
    return out;
  });
  const ui::AccessFormResult shown = ui::QtPrompts().AccessForm(request);
  // Cleared before the checks, so that the lambda does not stay behind for later tests.
  ui::SetAccessFormHandler(nullptr);
  EXPECT_TRUE(shown.Aceptar);
  EXPECT_EQ(shown.CboPlataformaDB, 1);
}

TEST(QtPromptsTest, TheQtPromptsServeTheProgramsYield) {
  // Not named again below: its presence alone must be enough for basic::DoEvents to run Qt's
  // events.
  ui::QtPrompts prompts;
  bool ran = false;
  // A zero timer does not fire inside singleShot but when events are next processed, so ran can
  // turn true only during DoEvents.
  QTimer::singleShot(0, [&] { ran = true; });
  basic::DoEvents();
  EXPECT_TRUE(ran);
}

TEST(QtPromptsTest, SpanishTextsOfTheStandardButtons) {
  ASSERT_TRUE(ui::InstalarTraduccionesQt(*qApp));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
  // The '&' that marks the shortcut letter is taken out, so its place in the translated text does
  // not matter.
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
}

}  // namespace
