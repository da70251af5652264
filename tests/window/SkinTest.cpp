// The skin, the pointer files and the application title of start-up.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "assets/Artwork.h"
#include "base/ErrorReport.h"
#include "base/ProgramFolder.h"
#include "startup/Skin.h"
#include "startup/Startup.h"
#include "support/Fifo.h"
#include "support/Files.h"
#include "support/WindowDriver.h"
#include "window/MainWindow.h"
#include "window/PointerFile.h"

namespace tabulon {

namespace {

// Stops the whole test program when the file cannot be written, so no check ever runs against a
// skin that was never laid down.
void WriteFile(const QString& path, const QByteArray& bytes) {
  if (!test::WriteFile(path, bytes)) qFatal("cannot write %s", qPrintable(path));
}

// The colour each control paints its background with.
QColor Background(const QWidget* widget) {
  // Reads the colour of the role the widget itself paints its background with, so a control whose
  // role is Base or Button is judged by that colour and not by Window.
  return widget->palette().color(widget->backgroundRole());
}

}  // namespace

// Each test points the program folder at a temporary folder; cleanup sets it back to empty so the
// next test never looks into a folder its QTemporaryDir has already deleted.
class SkinTest : public QObject {
  Q_OBJECT

 private slots:
  // With scripted dialogs, whatever would have been shown is kept for Dialogs::takeShown, which
  // each test reads to count and check reports.
  void init() { Dialogs::setScripted(true); }
  void cleanup() { SetProgramFolder({}); }

  // The rows drop the last word once, then go on dropping words while the title is longer than 40
  // characters; a name without a space is kept whole.
  void appTitle_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("title");
    QTest::newRow("seven words of eight letters")
        << "Abcdefgh Bcdefghi Cdefghij Defghijk Efghijkl Fghijklm Ghijklmn"
        << "Abcdefgh Bcdefghi Cdefghij Defghijk";
    QTest::newRow("two short words") << "Deck Tool"
                                     << "Deck";
    QTest::newRow("40 after one cut stops") << QString(40, 'a') + " b" << QString(40, 'a');
    // 20 a's, a space, 20 b's and " c": the first cut leaves 41 characters, more than 40, so "
    // bbbb…" is cut too and 20 a's remain.
    QTest::newRow("41 after one cut goes on")
        << QString(20, 'a') + " " + QString(20, 'b') + " c" << QString(20, 'a');
    QTest::newRow("no space keeps the name") << "Tabulon"
                                             << "Tabulon";
  }
  void appTitle() {
    QFETCH(QString, product);
    QFETCH(QString, title);
    QCOMPARE(AppTitleFor(product), title);
  }

  // Both pointer files are read from the folder of the running test program; the hot spot read
  // from the hand's file must equal the one the artwork code reports.
  void pointerFilesBesideTheProgram() {
    const QString folder = QCoreApplication::applicationDirPath();
    QImageReader hand(folder + "/HAND-M.CUR");
    const QImage handImage = hand.read();
    QCOMPARE(handImage.size(), QSize(32, 32));
    QCOMPARE(ReadCursorHotSpot(hand.fileName(), handImage.size()), HandPointerHotSpot());
    QImageReader drag(folder + "/drag.ico");
    const QImage dragImage = drag.read();
    QCOMPARE(dragImage.size(), QSize(32, 32));
    // Transparent around the drawing, opaque inside it.
    QCOMPARE(qAlpha(dragImage.pixel(0, 0)), 0);
    // The pixel four below the hot spot is opaque, so the hot spot sits on the drawing and not in
    // its transparent border.
    QCOMPARE(qAlpha(handImage.pixel(HandPointerHotSpot() + QPoint(0, 4))), 255);
  }

  void cursorHotSpot_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QPoint>("hotSpot");
    // Only the first 22 bytes are kept: enough for the hot spot of a cursor built with hot spot
    // (7, 9), as the first row shows, while 13 bytes are too few.
    const QByteArray cursor = IconFile(DrawHandPointer(), true, QPoint(7, 9)).left(22);
    QTest::newRow("cursor") << cursor << QPoint(7, 9);
    // An icon built without the cursor flag, a header cut short, a hot spot outside the image and
    // no bytes at all each give the null point.
    QTest::newRow("icon") << IconFile(DrawDragPointer()).left(22) << QPoint();
    QTest::newRow("cut short") << cursor.left(13) << QPoint();
    QByteArray outside = cursor;
    // Byte 10 set to 40 is, by the row's name, a hot spot outside the image; 40 exceeds the 32 of
    // the size the check passes.
    outside[10] = 40;
    QTest::newRow("outside the image") << outside << QPoint();
    QTest::newRow("empty") << QByteArray() << QPoint();
  }
  void cursorHotSpot() {
    QFETCH(QByteArray, header);
    QFETCH(QPoint, hotSpot);
    QCOMPARE(CursorHotSpot(header, QSize(32, 32)), hotSpot);
  }

  // The user's own skin is taken before the one beside the program; without
  // it, the one beside the program.
  void userSkinComesFirst() {
    QTemporaryDir program;
    QTemporaryDir data;
    WriteFile(program.filePath(QStringLiteral("x/o.cjs")), "QLineEdit { border: 1px solid red; }");
    const QByteArray user = "QLineEdit { border: 3px solid #123456; }";
    WriteFile(data.filePath(QStringLiteral("Tabulon/x/o.cjs")), user);
    // The program's own skin is at <program>/x/o.cjs, the user's at Tabulon/x/o.cjs under
    // XDG_DATA_HOME, which is pointed at the temporary data folder here.
    SetProgramFolder(program.path());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    test::FakeServices desktop;
    MainWindow withUserSkin(desktop);
    QVERIFY(loadMainWindow(withUserSkin));
    QCOMPARE(withUserSkin.styleSheet(), QString::fromUtf8(user));
    // With the user's file gone, a window loaded afterwards takes the skin beside the program.
    QFile::remove(data.filePath(QStringLiteral("Tabulon/x/o.cjs")));
    MainWindow withoutUserSkin(desktop);
    QVERIFY(loadMainWindow(withoutUserSkin));
    QCOMPARE(withoutUserSkin.styleSheet(), QStringLiteral("QLineEdit { border: 1px solid red; }"));
    qputenv("XDG_DATA_HOME", saved);
    // Neither load reported anything.
    QCOMPARE(Dialogs::takeShown().size(), 0);
  }

  // A style sheet that Qt reads only part of is not applied at all: the
  // window keeps its fonts, so every label fits, and one report names the
  // skin. Qt would otherwise apply the rules before the fault.
  void sheetThatFailsPartWayIsNotApplied() {
    QTemporaryDir folder;
    // The first two rules are valid and would change fonts and text colour; only the third is
    // broken.
    WriteFile(folder.filePath(QStringLiteral("x/o.cjs")),
              "QRadioButton, QGroupBox, QPushButton { font: bold 15pt \"Liberation Serif\"; }\n"
              "QWidget { color: #aa0000; }\n"
              "QProgressBar { border: 1px solid } } } { @@@ ;;;");
    SetProgramFolder(folder.path());
    test::FakeServices desktop;
    // Never loaded, this window gives the fonts, sizes and colours of a window without any skin.
    MainWindow plain(desktop);
    MainWindow window(desktop);
    QVERIFY(loadMainWindow(window));
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(QStringLiteral("The skin \"")));
    QVERIFY(window.styleSheet().isEmpty());
    // Both windows are shown so fonts and size hints are compared after the widgets have been
    // polished.
    window.show();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QWidget* control : window.findChildren<QWidget*>()) {
      // Only named controls can be looked up in the plain window, so unnamed ones are passed over.
      if (control->objectName().isEmpty()) continue;
      QWidget* same = plain.findChild<QWidget*>(control->objectName());
      QVERIFY(same);
      QCOMPARE(control->font(), same->font());
      // So every label takes the room it takes in the plain window.
      QCOMPARE(control->sizeHint(), same->sizeHint());
      QCOMPARE(control->palette().color(QPalette::WindowText),
               same->palette().color(QPalette::WindowText));
    }
  }

  // "recoloured" means the plain controls paint with the Button colour; the rows show that a
  // readable file recolours them even when its sheet is rejected and reported, while folders,
  // hidden or other-case names and dangling links count as no skin.
  void skin_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("recoloured");
    QTest::addColumn<bool>("reported");
    QTest::newRow("no x folder") << "none" << false << false;
    QTest::newRow("empty x folder") << "x" << false << false;
    QTest::newRow("style sheet") << "valid" << true << false;
    QTest::newRow("folder named o.cjs") << "folder" << false << false;
    QTest::newRow("hidden file beside it") << "hidden" << false << false;
    QTest::newRow("link to nowhere") << "dangling" << false << false;
    QTest::newRow("other case") << "case" << false << false;
    QTest::newRow("not a style sheet") << "garbage" << true << true;
    // The bytes 0xFF and 0xFE can never appear in UTF-8.
    QTest::newRow("not UTF-8") << "binary" << true << true;
    // Named pipes never make the window wait: one beside the program is no
    // normal file and counts as absent, as does the user's own.
    QTest::newRow("named pipe") << "pipe" << false << false;
    QTest::newRow("named pipe of the user's") << "user pipe" << false << false;
  }
  void skin() {
    QFETCH(QString, setup);
    QFETCH(bool, recoloured);
    QFETCH(bool, reported);
    QTemporaryDir folder;
    const QString skin = folder.filePath(QStringLiteral("x/o.cjs"));
    // The x folder is made for every row, and removed again only for "none".
    QDir().mkpath(folder.filePath(QStringLiteral("x")));
    if (setup == "none") QDir(folder.path()).rmdir(QStringLiteral("x"));
    if (setup == "valid") WriteFile(skin, "/* plain */ QLineEdit { border: 2px solid #336699; }");
    if (setup == "folder") QDir().mkpath(skin);
    if (setup == "hidden") WriteFile(folder.filePath(QStringLiteral("x/.o.cjs")), "");
    if (setup == "dangling") QFile::link(folder.filePath(QStringLiteral("missing")), skin);
    if (setup == "case") WriteFile(folder.filePath(QStringLiteral("x/O.CJS")), "");
    if (setup == "garbage") WriteFile(skin, "QWidget { color: red; } }}} {{{ ;;; @@@");
    if (setup == "binary") WriteFile(skin, QByteArray("QWidget { color: \xff\xfe; }"));
    QString pipe;
    if (setup == "pipe") pipe = skin;
    // This path follows the XDG_DATA_HOME of the running test, so the pipe is made outside the
    // temporary folder.
    if (setup == "user pipe") pipe = UserSkinFilePath();
    if (!pipe.isEmpty()) QVERIFY(test::MakeFifo(pipe));
    SetProgramFolder(folder.path());

    test::FakeServices desktop;
    MainWindow plain(desktop);
    MainWindow window(desktop);
    bool loaded = false;
    // Loading is wrapped in a lambda so that DoesNotWaitOn can run it while checking that it does
    // not block on the pipe.
    auto load = [&] { loaded = loadMainWindow(window); };
    if (pipe.isEmpty()) {
      load();
    } else {
      QVERIFY(test::DoesNotWaitOn(pipe, load));
      // The pipe is removed at once; the user's pipe would otherwise outlive the temporary folder.
      QFile::remove(pipe);
    }
    QVERIFY(loaded);
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), reported ? 1 : 0);
    if (reported) {
      QCOMPARE(shown[0].kind, Dialogs::Kind::ErrorReport);
      QVERIFY(shown[0].text.startsWith(QStringLiteral("The skin \"") + skin));
      // The report also names the load step and the line it stopped at.
      QVERIFY(shown[0].text.contains(QLatin1String(procedure_text::kLoadMainWindow) +
                                     QStringLiteral("at line 100\r\r")));
      QVERIFY(window.styleSheet().isEmpty());
    }
    // The load step went on after the skin.
    QCOMPARE(window.listView()->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));

    // Without a skin the colour behind text, white in a light scheme.
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    // The test assumes a light scheme; face differing from base is what makes a recolouring
    // visible at all.
    QCOMPARE(base, QColor(Qt::white));
    QVERIFY(face != base);
    for (QWidget* control : window.plainControls()) {
      QCOMPARE(Background(control), recoloured ? face : base);
    }
    // Controls of the other kinds keep their colours.
    for (const char* name : {"PushButton1", "PushButton3", "ListView1", "Text1", "ProgressBar1"}) {
      QWidget* control = test::Control<QWidget>(window, name);
      QWidget* unskinned = test::Control<QWidget>(plain, name);
      QCOMPARE(Background(control), Background(unskinned));
      QCOMPARE(control->palette().color(QPalette::Window),
               unskinned->palette().color(QPalette::Window));
    }
    // Only a valid sheet is left on the window; every reported sheet leaves it empty.
    QCOMPARE(!window.styleSheet().isEmpty(), setup == "valid");
  }
};

}  // namespace tabulon

// Creates the QApplication the windows need and runs every private slot, each between init and
// cleanup.
QTEST_MAIN(tabulon::SkinTest)
#include "SkinTest.moc"
