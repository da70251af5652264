// The window under real X input: an X server of the test's own and xdotool
// pressing the mouse buttons, so that the program gets what an X desktop
// sends (a double-click is press, release, press, release) and input made
// while the program runs no events waits in the display's queue.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/DeckBuilder.h"
#include "support/WindowDriver.h"
#include "support/XServer.h"
#include "window/MainWindow.h"

namespace tabulon {

class RealInputTest : public QObject, private test::WindowDriver {
  Q_OBJECT

 private:
  // A point of a control on the screen.
  QPoint OnScreen(QWidget* control, QPoint at = {}) {
    return control->mapToGlobal(at.isNull() ? control->rect().center() : at);
  }
  QPoint EmptyPartOfTheList() { return OnScreen(Viewport(), QPoint(40, Viewport()->height() - 6)); }

 private slots:
  void init() {
    StartTest();
    SpreadsheetApp::QuitAll();
  }
  void cleanup() {
    EndTest();
    SpreadsheetApp::QuitAll();
  }

  void aDoubleClickOnTheEmptyPartRemovesTheSelectedEntry() {
    MainWindow& window = Open({"/a.pptx", "/b.pptx", "/c.pptx"});
    Select(2);
    QVERIFY(test::XClick(EmptyPartOfTheList(), 2));
    QTRY_COMPARE(test::Entries(window), (QStringList{"/a.pptx", "/c.pptx"}));
    QCOMPARE(window.selectedPosition(), 0);
    // On an entry: the first press selects it, and it goes.
    QVERIFY(test::XClick(OnScreen(Viewport(), EntryCentre(2)), 2));
    QTRY_COMPARE(test::Entries(window), QStringList{"/a.pptx"});
  }

  // While a per-sheet run writes and hands over its workbook it lets no
  // events run; the user presses Start again, Clear List, and double-clicks
  // the list. None of it acts when the run has returned: one workbook, the
  // list as it was.
  void inputDuringTheLastStepOfARunHasNoEffect() {
    QTemporaryDir decks;
    const QString a = test::WriteDeck(decks, "a.pptx", test::Pptx({test::TextBox({"alpha"})}));
    const QString b = test::WriteDeck(decks, "b.pptx", test::Pptx({test::TextBox({"beta"})}));
    MainWindow& window = Open({a, b});
    test::Control<QAbstractButton>(window, "Option6")->setChecked(true);
    Select(1);
    QWidget* start = Control<QWidget>("PushButton2");
    int handOvers = 0;
    bool clicked = false;
    desktop_.onOpen = [&](const QString&) {
      if (++handOvers > 1) return;
      clicked = test::XClick(OnScreen(start)) &&
                test::XClick(OnScreen(Control<QWidget>("PushButton6"))) &&
                test::XClick(EmptyPartOfTheList(), 2);
    };
    QVERIFY(test::XClick(OnScreen(start)));
    QTRY_COMPARE(handOvers, 1);
    QVERIFY(clicked);
    // Time for whatever the display still held to act, were it to.
    QTest::qWait(1500);
    QCOMPARE(handOvers, 1);
    QCOMPARE(test::Entries(window), (QStringList{a, b}));
    QCOMPARE(window.selectedPosition(), 1);
    QVERIFY(!window.isBusy());
    // Idle again, the same double-click acts.
    QVERIFY(test::XClick(EmptyPartOfTheList(), 2));
    QTRY_COMPARE(test::Entries(window), QStringList{b});
  }
};

}  // namespace tabulon

int main(int argc, char** argv) {
  tabulon::test::XServer server;
  if (!server.running()) {
    std::fprintf(stderr, "Xvfb could not be started (scripts/setup.sh --test installs it)\n");
    return 1;
  }
  QApplication app(argc, argv);
  tabulon::RealInputTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "RealInputTest.moc"
