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
#include <memory>

#include "engine/spreadsheet/ExcelApplication.h"
#include "startup/Startup.h"
#include "support/DeckBuilder.h"
#include "support/TestPaths.h"
#include "support/WindowDriver.h"
#include "support/WorkbookReader.h"
#include "window/Form1.h"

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
    Dialogs::setScripted(true);
    dir_ = std::make_unique<QTemporaryDir>();
    desktop_ = test::FakeServices();
    ExcelApplication::QuitAll();
    ExcelApplication::SetHandOverPath(QString());
  }
  void cleanup() {
    form_.reset();
    ExcelApplication::QuitAll();
  }

  void emptyListSaysSo() {
    Form1& form = Open();
    Click("PushButton2");
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("No files added."));
    QCOMPARE(shown[0].title, form.dialogs().applicationTitle());
    QVERIFY(!form.isBusy());
    QVERIFY(desktop_.opened.isEmpty());
  }

  void perSheetRunShowsProgressAndStacksSheets() {
    Form1& form = Open();
    form.AddPath(Deck("a.pptx", {"alpha"}));
    form.AddPath(Deck("b.pptx", {"beta"}));
    form.AddPath(Deck("c.pptx", {"gamma"}));
    Click("Option6");
    QList<double> values;
    QList<bool> busy;
    auto* bar = Control<QProgressBar>("ProgressBar1");
    connect(bar, &QProgressBar::valueChanged, this, [&] {
      values << form.progressValue();
      busy << form.isBusy();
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
    QVERIFY(!form.isBusy());
    QCOMPARE(form.progressText(), QStringLiteral("Progress Bar"));
    const auto workbook = Result();
    QCOMPARE(workbook.sheetNames(), (QStringList{"cpptx", "bpptx", "apptx", "Sheet1"}));
    QCOMPARE(workbook.sheet("bpptx").grid(), (Grid{{"beta"}}));
    QCOMPARE(Dialogs::takeShown().size(), 0);
  }

  void customSeparatorIsReadWhenTheRunMarks() {
    Form1& form = Open();
    form.AddPath(Deck("x.pptx", {"x; y;z", "Smith, John"}));
    Click("Option4");
    Control<QLineEdit>("Text1")->clear();
    QTest::keyClicks(Control<QLineEdit>("Text1"), "; ");
    Click("PushButton2");
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"x", "y;z"}, {"Smith, John", ""}}));
  }

  void aFailingFileIsReportedAndTheRunGoesOn() {
    Form1& form = Open();
    const QString broken = dir_->filePath("broken.pptx");
    test::WriteBytes(broken, "PK but not really");
    form.AddPath(Deck("one.pptx", {"one"}));
    form.AddPath(broken);
    form.AddPath(Deck("two.pptx", {"two"}));
    Click("PushButton2");
    const auto shown = Dialogs::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, Dialogs::Kind::ErrorReport);
    QCOMPARE(shown[0].title, QStringLiteral("Application Error"));
    QVERIFY(shown[0].text.contains(
        "\r\nin Slidetab2021/08/31.Form1.PushButton2_Click at line 120\r\r"));
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"one"}, {"two"}}));
  }

  // While the run lets events through, the list is edited: a drag still
  // exchanges entries, the busy rules hold, and added entries wait.
  void theListEditedDuringARun() {
    Form1& form = Open();
    const QString first = Deck("first.pptx", {"first"});
    const QString second = Deck("second.pptx", {"second"});
    form.AddPath(first);
    form.AddPath(second);
    bool edited = false;
    QTimer::singleShot(0, this, [&] {
      edited = true;
      QVERIFY(form.isBusy());
      // Drag entry 1 onto entry 2 with a button held.
      auto* list = form.listView();
      list->setCurrentItem(list->topLevelItem(0));
      form.ListView1_MouseDown();
      form.ListView1_ItemClick();
      form.ListView1_MouseMove(list->visualItemRect(list->topLevelItem(1)).center());
      form.ListView1_MouseUp();
      // Clear List and Delete do nothing while busy; adding still works.
      Click("PushButton6");
      QTest::keyClick(list, Qt::Key_Delete);
      form.AddPath(Deck("late.pptx", {"late"}));
      // A second press starts no second run.
      Click("PushButton2");
    });
    Click("PushButton2");
    QVERIFY(edited);
    QCOMPARE(form.count(), 3);
    QCOMPARE(form.entryText(1), second);
    QCOMPARE(form.entryText(2), first);
    QCOMPARE(Result().sheets[0].grid(), (Grid{{"second"}, {"first"}}));
    QVERIFY(desktop_.opened.isEmpty());
  }

  // The window and tabulon-import give the same cells for the same files.
  void windowAndCommandLineGiveTheSameCells() {
    Form1& form = Open();
    const QString corpus = test::CorpusDir();
    const QStringList files = {corpus + "/apache-poi/SampleShow.pptx",
                               corpus + "/apache-poi/SampleShow.ppt",
                               Deck("mine.pptx", {"a b  c", "d,e"})};
    for (const QString& file : files) form.AddPath(file);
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
