// The end of an import as a person sees it when the desktop cannot open the
// workbook: the real window, the real opener process (a fake xdg-open that
// fails), and the message that names the saved file.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/DeckBuilder.h"
#include "support/Fifo.h"
#include "support/Files.h"
#include "support/WindowDriver.h"
#include "window/DesktopServices.h"
#include "window/Dialogs.h"
#include "window/MainWindow.h"

namespace tabulon {

class HandOverWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  DesktopServices desktop_;
  std::unique_ptr<MainWindow> window_;

  QString Path(const QString& relative) const { return dir_.filePath(relative); }
  void Write(const QString& relative, const QByteArray& text, bool executable = false) {
    QVERIFY(test::WriteFile(Path(relative), text, executable));
  }
  // What the fake xdg-open was asked to open, in order.
  QStringList Opened() const {
    return QString::fromUtf8(test::ReadAll(Path("opened"))).split(u'\n', Qt::SkipEmptyParts);
  }
  static QMessageBox* ShownMessage() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box && box->objectName() == QLatin1String("HandOverFailure") && box->isVisible()) {
        return box;
      }
    }
    return nullptr;
  }

 private slots:
  void initTestCase() {
    // A desktop whose program for .xlsx is some spreadsheet program, reached
    // through xdg-open, which fails as it does when nothing can open the file;
    // it writes down what it was asked to open.
    QVERIFY(test::WriteSpreadsheetDesktop(dir_.path()));
    Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + Path("opened").toUtf8() + "\"\nexit 3\n",
          true);
    qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", Path("none").toUtf8());
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
    qputenv("XDG_DATA_DIRS", Path("none").toUtf8());
    qputenv("XDG_CACHE_HOME", Path("cache").toUtf8());
    qputenv("PATH", Path("bin").toUtf8() + ":/usr/bin:/bin");
    // No session bus: the folder is shown through the desktop's opener.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    Dialogs::setScripted(true);
  }
  void cleanupTestCase() {
    window_.reset();
    SpreadsheetApp::QuitAll();
  }

  void aFailingOpenerIsToldWithTheSavedFile() {
    window_ = std::make_unique<MainWindow>(desktop_);
    QVERIFY(test::ShowAsStarted(*window_));
    const QString deck = Path("decks/deck.pptx");
    QDir().mkpath(Path("decks"));
    test::WriteZip(deck, test::Pptx({test::TextBox({"hello"})}));
    window_->AddPath(deck);
    test::Click(*window_, "PushButton2");
    // The run ends at once; the message follows when the opener has ended.
    QCOMPARE(window_->progressText(), QStringLiteral("Progress Bar"));
    QTRY_VERIFY_WITH_TIMEOUT(ShownMessage() != nullptr, 10000);
    QMessageBox* box = ShownMessage();

    const QString saved = Path("cache/Tabulon/results/Book1.xlsx");
    QVERIFY(QFileInfo(saved).isFile());
    QCOMPARE(box->text(), QStringLiteral("The workbook was saved as \"%1\", but no program "
                                         "opened it.\n\n\"xdg-open\" found no program for "
                                         ".xlsx files (status 3).")
                              .arg(saved));
    QCOMPARE(box->windowTitle(), window_->dialogs().applicationTitle());
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    // Not the error report, and nothing else was shown.
    QCOMPARE(Dialogs::takeShown().size(), 0);

    // "Show Folder" opens the results folder; the workbook stays.
    auto* show = box->findChild<QPushButton*>(QStringLiteral("ShowFolder"));
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("Show Folder"));
    QTest::mouseClick(show, Qt::LeftButton);
    QTRY_VERIFY(ShownMessage() == nullptr);
    const QString folder = QFileInfo(saved).absolutePath();
    QTRY_VERIFY_WITH_TIMEOUT(Opened().size() == 2, 10000);
    QCOMPARE(Opened(), (QStringList{saved, folder}));
    QVERIFY(QFileInfo(saved).isFile());
  }

  // Named pipes among the desktop's lists and entries of programs never hold
  // the hand-over: they are no files and are passed over.
  void namedPipesInTheUsersFoldersAreNoFiles() {
    const QStringList pipes = {Path("config/pipe-mimeapps.list"),
                               Path("data/applications/mimeapps.list"),
                               Path("data/applications/pipe.desktop")};
    for (const QString& pipe : pipes) QVERIFY(test::MakeFifo(pipe));
    qputenv("XDG_CURRENT_DESKTOP", "pipe");
    const QString deck = Path("decks/pipes.pptx");
    test::WriteZip(deck, test::Pptx({test::TextBox({"hello"})}));
    window_->AddPath(deck);
    for (const QString& pipe : pipes) {
      QVERIFY(test::DoesNotWaitOn(pipe, [&] { test::UserClick(*window_, "PushButton2"); }));
      QTRY_VERIFY_WITH_TIMEOUT(ShownMessage() != nullptr, 10000);
      ShownMessage()->reject();
      QTRY_VERIFY(ShownMessage() == nullptr);
    }
    qunsetenv("XDG_CURRENT_DESKTOP");
    for (const QString& pipe : pipes) QFile::remove(pipe);
    QCOMPARE(Dialogs::takeShown().size(), 0);
  }
};

}  // namespace tabulon

QTEST_MAIN(tabulon::HandOverWindowTest)
#include "HandOverWindowTest.moc"
