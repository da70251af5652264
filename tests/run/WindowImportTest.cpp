// The import run as a person starts it: the real window, its real start
// button, real decks, and the handed-over workbook read back.
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "base/Settings.h"
#include "engine/spreadsheet/SavedWorkbook.h"
#include "engine/spreadsheet/SpreadsheetApp.h"
#include "startup/Startup.h"
#include "support/DeckBuilder.h"
#include "support/Fifo.h"
#include "support/TestPaths.h"
#include "support/WindowDriver.h"
#include "support/WorkbookReader.h"
#include "window/MainWindow.h"

namespace tabulon {

using Grid = std::vector<QStringList>;

class WindowImportTest : public QObject, private test::WindowDriver {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;

  QString Deck(const QString& name, const std::vector<std::string>& boxes) {
    std::string tree;
    for (const std::string& box : boxes) tree += test::TextBox({box});
    return test::WriteDeck(*dir_, name, test::Pptx({tree}));
  }
  test::ReadWorkbook Result() {
    if (desktop_.opened.size() != 1)
      qFatal("expected one handed-over workbook, got %d", int(desktop_.opened.size()));
    return test::ReadXlsx(desktop_.opened.takeLast());
  }

 private slots:
  void init() {
    StartTest();
    dir_ = std::make_unique<QTemporaryDir>();
    SpreadsheetApp::QuitAll();
  }
  void cleanup() {
    EndTest();
    SpreadsheetApp::QuitAll();
  }

  void emptyListSaysSo() {
    MainWindow& window = Open();
    Click("PushButton2");
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("No files added."));
    QCOMPARE(shown[0].title, window.dialogs().applicationTitle());
    QVERIFY(!window.isBusy());
    QVERIFY(desktop_.opened.isEmpty());
  }

  void perSheetRunShowsProgressAndStacksSheets() {
    MainWindow& window = Open();
    window.AddPath(Deck("a.pptx", {"alpha"}));
    window.AddPath(Deck("b.pptx", {"beta"}));
    window.AddPath(Deck("c.pptx", {"gamma"}));
    Click("Option6");
    QList<double> values;
    QList<bool> busy;
    auto* bar = Control<QProgressBar>("ProgressBar1");
    connect(bar, &QProgressBar::valueChanged, this, [&] {
      values << window.progressValue();
      busy << window.isBusy();
    });
    Click("PushButton2");
    QCOMPARE(values.size(), 4);
    // The bar keeps tenths.
    QVERIFY(qAbs(values[0] - 100.0 / 3) < 0.1);
    QVERIFY(qAbs(values[1] - 200.0 / 3) < 0.1);
    QCOMPARE(values[2], 100.0);
    QCOMPARE(values[3], 0.0);
    // The pointer is back to the default before the bar returns to rest.
    QCOMPARE(busy, (QList<bool>{true, true, true, false}));
    QVERIFY(!window.isBusy());
    QCOMPARE(window.progressText(), QStringLiteral("Progress Bar"));
    const auto workbook = Result();
    QCOMPARE(workbook.sheetNames(), (QStringList{"cpptx", "bpptx", "apptx", "Sheet1"}));
    QCOMPARE(workbook.sheet("bpptx").grid(), (Grid{{"beta"}}));
    QCOMPARE(Dialogs::takeShown().size(), 0);
  }

  void includeSettingTakesTablesAsGrids() {
    MainWindow& window = Open();
    const std::string table =
        R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="T"/><p:cNvGraphicFramePr/>)"
        R"(<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData)"
        R"( uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblGrid>)"
        R"(<a:gridCol w="1"/><a:gridCol w="1"/></a:tblGrid><a:tr h="1">)"
        R"(<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>a b</a:t></a:r></a:p></a:txBody></a:tc>)"
        R"(<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>c</a:t></a:r></a:p></a:txBody></a:tc>)"
        R"(</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>)";
    const QString deck =
        test::WriteDeck(*dir_, "t.pptx", test::Pptx({test::TextBox({"x y"}) + table}));
    window.AddPath(deck);
    Click("Option2");  // split at every space
    // Without the setting the table gives nothing.
    Click("PushButton2");
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"x", "y"}}));
    // A word the window does not know is passed over; the table is a grid,
    // its cells not split.
    SaveSetting(setting::kInclude, QStringLiteral("bogus, tables"));
    Click("PushButton2");
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"x", "y"}, {"a b", "c"}}));
  }

  void customSeparatorIsReadWhenTheRunMarks() {
    MainWindow& window = Open();
    window.AddPath(Deck("x.pptx", {"x; y;z", "Smith, John"}));
    Click("Option4");
    Control<QLineEdit>("Text1")->clear();
    QTest::keyClicks(Control<QLineEdit>("Text1"), "; ");
    Click("PushButton2");
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"x", "y;z"}, {"Smith, John", ""}}));
  }

  void aFailingFileIsReportedAndTheRunGoesOn() {
    MainWindow& window = Open();
    const QString broken = dir_->filePath("broken.pptx");
    test::WriteBytes(broken, "PK but not really");
    window.AddPath(Deck("one.pptx", {"one"}));
    window.AddPath(broken);
    window.AddPath(Deck("two.pptx", {"two"}));
    Click("PushButton2");
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::ErrorReport);
    QCOMPARE(shown[0].title, QStringLiteral("Application Error"));
    QVERIFY(shown[0].text.contains(
        "\r\nin Slidetab2021/08/31.Form1.PushButton2_Click at line 120\r\r"));
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"one"}, {"two"}}));
  }

  // While the run lets events through, the user's input reaches nothing: a
  // drag, Clear List, Delete and a second press of the start button change
  // nothing, then or later. An entry the program adds meanwhile waits.
  void inputDuringARunHasNoEffect() {
    MainWindow& window = Open();
    const QString first = Deck("first.pptx", {"first"});
    const QString second = Deck("second.pptx", {"second"});
    window.AddPath(first);
    window.AddPath(second);
    bool edited = false;
    QTimer::singleShot(0, this, [&] {
      edited = true;
      QVERIFY(window.isBusy());
      QWindow* handle = window.windowHandle();
      auto* list = window.listView();
      auto at = [&](int position) { return test::InWindow(Viewport(), EntryCentre(position)); };
      QTest::mousePress(handle, Qt::LeftButton, {}, at(1));
      QTest::mouseMove(handle, at(2));
      QTest::mouseRelease(handle, Qt::LeftButton, {}, at(2));
      UserClick("PushButton6");
      list->setFocus();
      QTest::keyClick(handle, Qt::Key_Delete);
      window.AddPath(Deck("late.pptx", {"late"}));
      UserClick("PushButton2");
    });
    UserClick("PushButton2");
    QVERIFY(edited);
    QCOMPARE(test::Entries(window), (QStringList{first, second, dir_->filePath("late.pptx")}));
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"first"}, {"second"}}));
    QVERIFY(desktop_.opened.isEmpty());
  }

  // A named pipe in the list, in the samples folder say, is no presentation:
  // the run reports it at once and goes on, never waiting for a writer.
  void aNamedPipeInTheListIsReportedAndTheRunGoesOn() {
    MainWindow& window = Open();
    const QString pipe = dir_->filePath("Samples/pipe.pptx");
    QVERIFY(test::MakeFifo(pipe));
    window.AddPath(pipe);
    window.AddPath(Deck("after.pptx", {"after"}));
    QVERIFY(test::DoesNotWaitOn(pipe, [&] { UserClick("PushButton2"); }));
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.contains(QStringLiteral("named pipe")));
    QVERIFY(shown[0].text.contains(pipe));
    QVERIFY(shown[0].text.contains(QStringLiteral("at line 120\r\r")));
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"after"}}));
  }

  // A run whose workbook cannot be handed over (the results folder refused)
  // leaves no spreadsheet instance behind: the next run gives no warning
  // about an open spreadsheet, and nothing of the failed run reaches its
  // workbook.
  void aFailedHandOverLeavesNothingForTheNextRun() {
    MainWindow& window = Open();
    window.AddPath(Deck("old.pptx", {"old text"}));
    const QString results = ResultsFolder();
    const auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(results, privateFolder | QFile::WriteGroup));
    UserClick("PushButton2");
    auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.contains(QStringLiteral("(chmod go-w)")));
    QVERIFY(shown[0].text.contains(QStringLiteral("at line 168\r\r")));
    QVERIFY(desktop_.opened.isEmpty());
    QVERIFY(QFile::setPermissions(results, privateFolder));

    UserClick("PushButton6");
    window.AddPath(Deck("new.pptx", {"new text"}));
    UserClick("Option6");
    // Were the warning shown, it would be answered Yes.
    Dialogs::queueAnswer(true);
    UserClick("PushButton2");
    shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 0);
    const auto workbook = Result();
    QCOMPARE(workbook.sheetNames(), (QStringList{"newpptx", "Sheet1"}));
    QCOMPARE(workbook.sheet("newpptx").grid(), (Grid{{"new text"}}));
    QVERIFY(workbook.sheet("Sheet1").grid().empty());
  }

  // The window and tabulon-import give the same cells for the same files.
  void windowAndCommandLineGiveTheSameCells() {
    MainWindow& window = Open();
    const QString corpus = test::CorpusDir();
    const QStringList files = {corpus + "/apache-poi/SampleShow.pptx",
                               corpus + "/apache-poi/SampleShow.ppt",
                               Deck("mine.pptx", {"a b  c", "d,e"})};
    for (const QString& file : files) window.AddPath(file);
    Click("Option6");
    Click("Option2");
    Click("PushButton2");
    QCOMPARE(Dialogs::takeShown().size(), 0);
    const auto fromWindow = Result();

    const QString output = dir_->filePath("cli.xlsx");
    QProcess cli;
    cli.start(test::BinDir() + "/tabulon-import",
              QStringList{"--per-sheet", "--split", "space", "-o", output} + files);
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const auto fromCli = test::ReadXlsx(output);
    QCOMPARE(fromCli.sheetNames(), fromWindow.sheetNames());
    for (const auto& sheet : fromWindow.sheets) {
      QCOMPARE(fromCli.sheet(sheet.name).grid(), sheet.grid());
    }
    QVERIFY(fromWindow.sheet("SampleShowpptx").grid().size() > 3);
    QCOMPARE(fromWindow.sheet("minepptx").grid(), (Grid{{"a", "b", "", "c"}, {"d,e", "", "", ""}}));
  }
};

}  // namespace tabulon

QTEST_MAIN(tabulon::WindowImportTest)
#include "WindowImportTest.moc"
