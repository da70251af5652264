// The import run driven through a recording front end: real decks in, the
// handed-over workbook read back cell by cell and sheet by sheet.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/ExchangeFile.h"
#include "engine/run/ImportRun.h"
#include "engine/run/ReadAhead.h"
#include "engine/spreadsheet/Availability.h"
#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/DeckBuilder.h"
#include "support/FakeServices.h"
#include "support/RecordingUi.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using test::ReadXlsx;
using test::TextBox;

// The desktop of every run in this file.
test::FakeServices& Desktop() {
  // Every host's services() returns this one object, so all runs in a test share one recorded
  // desktop; SetUp assigns a fresh one so workbooks opened by earlier tests are not counted.
  static test::FakeServices desktop;
  return desktop;
}

// One "file started" call of the run.
struct Started {
  int position;
  int count;
  QString path;
  // The defaulted comparison lets a whole vector of recorded calls be checked in one EXPECT_EQ.
  bool operator==(const Started&) const = default;
};

// Host whose answers come from plain public fields that each test sets before the run, and whose
// callbacks only record what the run reported, in order.
class FakeHost : public ImportHost {
 public:
  UserInterface& ui() override { return recorder; }
  Services& services() override { return Desktop(); }
  // The count is asked of the host rather than fixed at the start, so a test that edits files
  // during the run changes what the run sees.
  int entryCount() override { return static_cast<int>(files.size()); }
  // Positions run from 1 to entryCount(), so each position is shifted down by one to index the
  // list.
  QString entryText(int position) override { return files.at(position - 1); }
  bool singleSheet() override { return single; }
  ColumnSplit columnSplit() override { return separator; }
  HandOverTarget handOverTarget() override { return target; }
  void fileStarted(int position, int count, const QString& path) override {
    started.push_back({position, count, path});
  }
  void runFinished() override { ++finished; }
  void setBusy(bool on) override { busy.push_back(on); }

  test::RecordingUi recorder;
  QStringList files;
  // Tests get the single-sheet layout unless they set this to false.
  bool single = true;
  ColumnSplit separator;
  HandOverTarget target;
  std::vector<Started> started;
  // Counts runFinished calls; a run that started is expected to end with exactly one.
  int finished = 0;
  // Each setBusy call in order; a run that starts and ends normally leaves {true, false}, and a
  // run that never starts leaves it empty.
  std::vector<bool> busy;
};

class ImportRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every deck is written into this folder, so a test cannot go on without it.
    ASSERT_TRUE(dir_.isValid());
    // A spreadsheet instance left running would make the run ask its warning question, so each
    // test starts with none.
    SpreadsheetApp::QuitAll();
    Desktop() = test::FakeServices();
  }
  // Quits the instance that AnsweringNoToTheWarningChangesNothing starts itself, so it cannot
  // reach later tests.
  void TearDown() override { SpreadsheetApp::QuitAll(); }

  // A deck whose slides hold one text box per entry, each box one paragraph
  // per line.
  QString Deck(const QString& name, const std::vector<std::vector<std::string>>& slides) {
    // Each inner vector is one slide and each string one text box; for example {{"Sales",
    // "North"}, {}} gives two slides, the first with two boxes and the second with none.
    std::vector<std::string> trees;
    for (const auto& boxes : slides) {
      std::string tree;
      for (const auto& box : boxes) tree += TextBox({box});
      trees.push_back(tree);
    }
    // The returned path is what the tests put in the host's list.
    return test::WriteDeck(dir_, name, test::Pptx(trees));
  }

  test::ReadWorkbook Result() {
    // EXPECT rather than ASSERT lets the test go on; with no opened workbook an empty one is
    // returned instead of reading last() of an empty list.
    EXPECT_EQ(Desktop().opened.size(), 1);
    return Desktop().opened.isEmpty() ? test::ReadWorkbook{} : ReadXlsx(Desktop().opened.last());
  }

  QTemporaryDir dir_;
};

// With no entries the run shows only its message: busy is never set, no file is started and no
// spreadsheet is launched.
TEST_F(ImportRunTest, EmptyListSaysSoAndChangesNothing) {
  FakeHost host;
  const ImportOutcome outcome = ImportFiles(host);
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(host.recorder.messages, QStringList{"Tabulon | No files added."});
  EXPECT_TRUE(host.busy.empty());
  EXPECT_TRUE(host.started.empty());
  EXPECT_FALSE(IsSpreadsheetRunning());
  EXPECT_TRUE(Desktop().opened.isEmpty());
}

TEST_F(ImportRunTest, SingleSheetPutsEveryFileUnderThePreviousOne) {
  FakeHost host;
  // Text beyond ASCII at the ends of the files: the run text is put together
  // file by file.
  host.files << Deck("one.pptx", {{"Sales", "North"}, {}})
             << Deck("two.pptx", {{"a,b", "\xC3\x96lpreis \xF0\x9F\x98\x80"}})
             << Deck("three.pptx", {{"Smith, John", "\xE6\x97\xA5\xE6\x9C\xAC,\xE8\xAA\x9E"}});
  // Comma split: "a,b" gives two cells and "Smith, John" keeps the space after the comma in its
  // second cell. Every row reads back as wide as the widest, two here, so one-cell rows get an
  // empty second cell, and the empty second slide of one.pptx adds no row.
  host.separator.split = Split::Comma;
  const ImportOutcome outcome = ImportFiles(host);
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.filesRead, 3);
  EXPECT_EQ(outcome.reports, 0);
  // A run that succeeds shows no message at the end.
  EXPECT_TRUE(host.recorder.messages.isEmpty()) << "no completion message";

  const auto workbook = Result();
  ASSERT_EQ(workbook.sheets.size(), 1u);
  const std::vector<QStringList> expected = {
      {"Sales", ""},
      {"North", ""},
      {"a", "b"},
      {QString::fromUtf8("\xC3\x96lpreis \xF0\x9F\x98\x80"), ""},
      {"Smith", " John"},
      {QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), QString::fromUtf8("\xE8\xAA\x9E")}};
  EXPECT_EQ(workbook.sheets[0].grid(), expected);

  // Progress: each file as the run comes to it, then the end.
  EXPECT_EQ(
      host.started,
      (std::vector<Started>{{1, 3, host.files[0]}, {2, 3, host.files[1]}, {3, 3, host.files[2]}}));
  EXPECT_EQ(host.finished, 1);
  // Busy is set once when the run starts and cleared once when it ends.
  EXPECT_EQ(host.busy, (std::vector<bool>{true, false}));
}

TEST_F(ImportRunTest, AZeroWidthNoBreakSpaceIsKeptWhereverATextOrCellBegins) {
  // U+FEFF (EF BB BF, the UTF-8 byte order mark) at the start of the run, of
  // a file's text, of a shape's text and of a cell, in both layouts.
  const std::string feff = "\xEF\xBB\xBF";
  const QString f(QChar(0xFEFF));
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single sheet" : "per sheet");
    // The fixture resets only once per test, so each layout clears the opened list and quits the
    // spreadsheet itself, because Result() expects exactly one workbook.
    Desktop().opened.clear();
    SpreadsheetApp::QuitAll();
    FakeHost host;
    host.single = single;
    host.separator.split = Split::Comma;
    // The first box gives the cells f+"a" and f+"b"; the second box, holding only U+FEFF, gives a
    // row of f and an empty cell; two.pptx keeps both leading marks in one cell.
    host.files << Deck("one.pptx", {{feff + "a," + feff + "b", feff}})
               << Deck("two.pptx", {{feff + feff + "c"}});
    const ImportOutcome outcome = ImportFiles(host);
    EXPECT_EQ(outcome.reports, 0) << host.recorder.reports.join("\n").toStdString();
    const auto workbook = Result();
    const std::vector<QStringList> one = {{f + "a", f + "b"}, {f, ""}};
    const std::vector<QStringList> two = {{f + f + "c"}};
    if (single) {
      EXPECT_EQ(workbook.sheets[0].grid(),
                (std::vector<QStringList>{{f + "a", f + "b"}, {f, ""}, {f + f + "c", ""}}));
    } else {
      // Per-sheet names are the file name with the dot dropped, so "one.pptx" becomes "onepptx".
      EXPECT_EQ(workbook.sheet("onepptx").grid(), one);
      EXPECT_EQ(workbook.sheet("twopptx").grid(), two);
    }
  }
}

TEST_F(ImportRunTest, AFileThatCannotBeReadIsReportedAndAddsNothing) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single sheet" : "per sheet");
    Desktop().opened.clear();
    SpreadsheetApp::QuitAll();
    FakeHost host;
    host.single = single;
    const QString broken = dir_.filePath("broken.pptx");
    // Bytes that do not form a presentation, so reading this entry fails while its neighbours are
    // read.
    test::WriteBytes(broken, "not a presentation at all");
    host.files << Deck("first.pptx", {{"first"}}) << broken << Deck("last.pptx", {{"last"}});
    const ImportOutcome outcome = ImportFiles(host);
    EXPECT_EQ(outcome.filesRead, 2);
    EXPECT_EQ(outcome.filesFailed, 1);
    ASSERT_EQ(host.recorder.reports.size(), 1);
    const QString& report = host.recorder.reports[0];
    // The report starts with the path of the file that failed.
    EXPECT_TRUE(report.startsWith(broken)) << report.toStdString();
    EXPECT_TRUE(report.contains(single ? "PushButton2_Click at line 120\r\r"
                                       : "PushButton2_Click at line 184\r\r"));
    const auto workbook = Result();
    if (single) {
      EXPECT_EQ(workbook.sheets[0].grid(), (std::vector<QStringList>{{"first"}, {"last"}}));
    } else {
      // Each new sheet goes before the previous one, so the last file's sheet comes first and the
      // workbook's own Sheet1 stays last; the failed file still gets a sheet named after it.
      EXPECT_EQ(workbook.sheetNames(),
                (QStringList{"lastpptx", "brokenpptx", "firstpptx", "Sheet1"}));
      EXPECT_TRUE(workbook.sheet("brokenpptx").grid().empty()) << "never the previous file's text";
      EXPECT_EQ(workbook.sheet("lastpptx").grid(), (std::vector<QStringList>{{"last"}}));
    }
    // Busy is cleared and the run is finished even though one file failed.
    EXPECT_EQ(host.busy.back(), false);
    EXPECT_EQ(host.finished, 1);
  }
}

// The host says where the workbook goes, in either layout: a chosen file is
// written and left to the host to open, and one that exists is replaced only
// when the host allows it.
TEST_F(ImportRunTest, TheWorkbookGoesWhereTheHostSays) {
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single sheet" : "per sheet");
    FakeHost host;
    host.single = single;
    host.files << Deck("one.pptx", {{"x"}});
    const QString target = dir_.filePath(single ? "single.xlsx" : "per-sheet.xlsx");
    const QString sheet = single ? QStringLiteral("Sheet1") : QStringLiteral("onepptx");
    // Target path with overwrite off; each layout writes to its own file, so the first pass leaves
    // nothing behind for the second.
    host.target = {target, false};
    EXPECT_EQ(ImportFiles(host).reports, 0) << host.recorder.reports.join("\n").toStdString();
    EXPECT_EQ(ReadXlsx(target).sheet(sheet).grid(), (std::vector<QStringList>{{"x"}}));
    // A workbook written to a chosen file is not opened by the run.
    EXPECT_TRUE(Desktop().opened.isEmpty());

    host.files = QStringList{Deck("two.pptx", {{"y"}})};
    // The target now exists and overwrite is off, so the run reports once, leaves the file as it
    // was and leaves no spreadsheet running.
    EXPECT_EQ(ImportFiles(host).reports, 1) << "the file exists";
    EXPECT_EQ(ReadXlsx(target).sheet(sheet).grid(), (std::vector<QStringList>{{"x"}}));
    EXPECT_FALSE(IsSpreadsheetRunning());

    host.target.overwrite = true;
    EXPECT_EQ(ImportFiles(host).reports, 0) << host.recorder.reports.join("\n").toStdString();
    // With overwrite on, the single-sheet file keeps its Sheet1, and the per-sheet file now holds
    // a sheet named after two.pptx.
    const QString replaced = single ? sheet : QStringLiteral("twopptx");
    EXPECT_EQ(ReadXlsx(target).sheet(replaced).grid(), (std::vector<QStringList>{{"y"}}));
    EXPECT_TRUE(Desktop().opened.isEmpty());
  }
}

TEST_F(ImportRunTest, PerSheetNamesEachSheetAfterItsFileBeforeTheActiveOne) {
  FakeHost host;
  host.single = false;
  // "Été-2020.pptx" becomes "t2020pptx" and "Q3-Results [final].pptx" becomes "Q3Results
  // finalpptx": the accented letters, the hyphen, the brackets and the dot are dropped and the
  // space is kept.
  host.files << Deck("a/Deck.pptx", {{"a1"}}) << Deck("b/Deck.pptx", {{"b1"}})
             << Deck("c/deck.pptx", {{"c1"}}) << Deck("Été-2020.pptx", {{"e"}})
             << Deck("Q3-Results [final].pptx", {{"q"}});
  const ImportOutcome outcome = ImportFiles(host);
  EXPECT_EQ(outcome.reports, 0) << host.recorder.reports.join("\n").toStdString();
  const auto workbook = Result();
  const QStringList names = workbook.sheetNames();
  ASSERT_EQ(names.size(), 6);
  EXPECT_EQ(names[0], "Q3Results finalpptx");
  EXPECT_EQ(names[1], "t2020pptx");
  // The first file's sheet sits fourth because the files' sheets run from last to first.
  EXPECT_EQ(names[4], "Deckpptx");
  EXPECT_EQ(names[5], "Sheet1");
  // Same name, and a name differing only in case: a number is appended.
  for (const int i : {2, 3}) {
    EXPECT_TRUE(names[i].startsWith("Deckpptx", Qt::CaseInsensitive)) << names[i].toStdString();
    bool ok = false;
    const int suffix = names[i].mid(8).toInt(&ok);
    EXPECT_TRUE(ok && suffix >= 1 && suffix <= 8001) << names[i].toStdString();
  }
  // The two numbered names must also differ from each other when case is ignored.
  EXPECT_NE(names[2].compare(names[3], Qt::CaseInsensitive), 0);
  EXPECT_EQ(workbook.sheet(names[3]).grid(), (std::vector<QStringList>{{"b1"}}));
  EXPECT_EQ(workbook.sheet(names[2]).grid(), (std::vector<QStringList>{{"c1"}}));
  // The sheet of the last file, first in the workbook, is the active one.
  EXPECT_EQ(workbook.activeSheet, 0);
}

TEST_F(ImportRunTest, LongNamesKeepTheirSuffixWithinTheLimit) {
  FakeHost host;
  host.single = false;
  const QString longName = "A very long presentation file name of many words.pptx";
  host.files << Deck("x/" + longName, {{"1"}}) << Deck("y/" + longName, {{"2"}})
             << Deck("z/" + longName, {{"3"}});
  const ImportOutcome outcome = ImportFiles(host);
  EXPECT_EQ(outcome.reports, 0) << host.recorder.reports.join("\n").toStdString();
  const QStringList names = Result().sheetNames();
  ASSERT_EQ(names.size(), 4);
  // The first file keeps the first 30 characters of its name, the trailing space included.
  EXPECT_EQ(names[2], "A very long presentation file ");
  for (const int i : {0, 1}) {
    // The later two still fit in 30 characters with their number, so their base is cut further.
    EXPECT_LE(names[i].size(), 30);
    EXPECT_TRUE(names[i].startsWith("A very long presentation")) << names[i].toStdString();
    EXPECT_NE(names[i], names[2]);
  }
  EXPECT_NE(names[0], names[1]);
}

TEST_F(ImportRunTest, ANameWithNothingLeftIsReportedAndTheSheetKeepsItsOwn) {
  FakeHost host;
  host.single = false;
  // Both characters are dropped by KeepAllowedChars and the name has no extension, so nothing is
  // left for a sheet name.
  host.files << Deck(QString::fromUtf8("Éé"), {{"kept"}});
  const ImportOutcome outcome = ImportFiles(host);
  ASSERT_EQ(outcome.reports, 1);
  EXPECT_TRUE(host.recorder.reports[0].contains("PushButton2_Click at line 238\r\r"))
      << host.recorder.reports[0].toStdString();
  const auto workbook = Result();
  ASSERT_EQ(workbook.sheets.size(), 2u);
  // The sheet keeps its own non-empty name and still holds the file's text, and the workbook has
  // only it and Sheet1.
  EXPECT_FALSE(workbook.sheets[0].name.isEmpty());
  EXPECT_EQ(workbook.sheets[0].grid(), (std::vector<QStringList>{{"kept"}}));
}

TEST_F(ImportRunTest, DecksWithoutTextStillGiveAnEmptyVisibleWorkbook) {
  FakeHost host;
  // Two slides with no boxes give no cells.
  host.files << Deck("pictures.pptx", {{}, {}});
  ImportFiles(host);
  const auto workbook = Result();
  ASSERT_EQ(workbook.sheets.size(), 1u);
  EXPECT_TRUE(workbook.sheets[0].grid().empty());
  EXPECT_TRUE(host.recorder.reports.isEmpty());
}

TEST_F(ImportRunTest, AnsweringNoToTheWarningChangesNothing) {
  // A spreadsheet instance already running before the run makes the run ask its warning question
  // first.
  auto running = SpreadsheetApp::Start(Desktop());
  FakeHost host;
  host.recorder.answerYes = false;
  host.files << Deck("one.pptx", {{"x"}});
  const ImportOutcome outcome = ImportFiles(host);
  // Answering No ends the run before busy is set or any file is started.
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(host.recorder.questions.size(), 1);
  EXPECT_TRUE(host.recorder.questions[0].startsWith("Tabulon | Excel may be open."));
  EXPECT_TRUE(host.busy.empty());
  EXPECT_TRUE(host.started.empty());
  EXPECT_TRUE(Desktop().opened.isEmpty());
}

// Presses the start button again while the run lets events through.
class ReentrantHost : public FakeHost {
 public:
  class Ui : public test::RecordingUi {
   public:
    explicit Ui(ReentrantHost& host) : host_(host) {}
    void processEvents() override {
      ++pumps;
      // Only the first pump starts the nested run, so it cannot recurse without end; its outcome
      // is kept for the test to check.
      if (pumps == 1) host_.nested = ImportFiles(host_);
    }

   private:
    ReentrantHost& host_;
  };
  UserInterface& ui() override { return ui_; }
  // Built from *this, it only keeps the reference, so the host need not be complete yet.
  Ui ui_{*this};
  ImportOutcome nested;
};

TEST_F(ImportRunTest, ASecondPressDuringARunDoesNotStartASecondRun) {
  ReentrantHost host;
  host.files << Deck("one.pptx", {{"x"}}) << Deck("two.pptx", {{"y"}});
  const ImportOutcome outcome = ImportFiles(host);
  EXPECT_TRUE(outcome.started);
  // The nested press does not start a run, and the outer run still reads both files.
  EXPECT_FALSE(host.nested.started);
  EXPECT_EQ(Result().sheets[0].grid(), (std::vector<QStringList>{{"x"}, {"y"}}));
  // Once it has ended, the button starts a run again.
  FakeHost again;
  // A fresh host shows that a run blocked only while another was in progress can start once that
  // run has ended.
  again.files << host.files;
  EXPECT_TRUE(ImportFiles(again).started);
}

TEST_F(ImportRunTest, NoExchangeFileIsLeftBehind) {
  FakeHost host;
  host.single = false;
  host.files << Deck("one.pptx", {{"x"}}) << Deck("two.pptx", {{"y"}});
  ImportFiles(host);
  // Lists the whole temporary folder, hidden files included, so any file there fails the test.
  const QStringList left = QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(SheetNaming, ProceduresOfThePerSheetLayout) {
  // Only the part after the last slash is kept, and a path with no slash comes back as it is.
  EXPECT_EQ(GetFileName("/home/ana/Q3-Results.pptx"), "Q3-Results.pptx");
  EXPECT_EQ(GetFileName("plain.ppt"), "plain.ppt");
  EXPECT_EQ(KeepAllowedChars("Q3-Results.pptx"), "Q3Resultspptx");
  EXPECT_EQ(KeepAllowedChars("Été-2020.pptx"), "t2020pptx");
  // Letters beyond ASCII, the underscore, the parentheses and the dot are dropped, and the spaces
  // are kept.
  EXPECT_EQ(KeepAllowedChars("日本語_deck (1).odp"), "deck 1odp");
  EXPECT_EQ(CleanSheetName("a[b]c"), "abc");
  // A name of 40 characters is cut to 30.
  EXPECT_EQ(CleanSheetName(QString(40, 'x')).size(), 30);
  for (int i = 0; i < 2000; ++i) {
    // 2000 draws, each of which must fall between 1 and 8001.
    const int r = RandomNumber(8000);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 8001);
  }
}

// Files are read ahead on other threads, yet the run takes each entry as the
// list holds it when the run comes to it: entries moved or replaced while the
// run let events through give their new text, in every layout.
TEST_F(ImportRunTest, ReadingAheadTakesEachEntryAsTheListHoldsItThen) {
  // Host that edits the list while the run is under way, as a user could while the run lets events
  // through.
  class EditingHost : public FakeHost {
   public:
    void fileStarted(int position, int count, const QString& path) override {
      FakeHost::fileStarted(position, count, path);
      if (QFileInfo(path).fileName() == "b.pptx") {
        // When b.pptx starts, c and d swap places and e, at index 4, is replaced; the list a, b,
        // c, d, e, missing, f becomes a, b, d, c, new, missing, f.
        files.swapItemsAt(2, 3);
        files[4] = replacement;
      }
    }
    QString replacement;
  };
  // Files are read ahead on four threads, so c, d and e may already have been read before the
  // edit.
  SetReadThreads(4);
  for (const bool single : {true, false}) {
    SCOPED_TRACE(single ? "single sheet" : "per sheet");
    Desktop().opened.clear();
    SpreadsheetApp::QuitAll();
    EditingHost host;
    host.single = single;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
      host.files << Deck(QString(name) + ".pptx", {{name}});
    }
    host.files.insert(5, dir_.filePath("missing.pptx"));
    host.replacement = Deck("new.pptx", {{"new"}});
    const ImportOutcome outcome = ImportFiles(host);
    // a, b, d, c, new and f are read, and only the missing file fails.
    EXPECT_EQ(outcome.filesRead, 6);
    EXPECT_EQ(outcome.filesFailed, 1);
    ASSERT_EQ(host.recorder.reports.size(), 1);
    EXPECT_TRUE(host.recorder.reports[0].contains("missing.pptx cannot be opened"));
    const auto workbook = Result();
    if (single) {
      EXPECT_EQ(workbook.sheets[0].grid(),
                (std::vector<QStringList>{{"a"}, {"b"}, {"d"}, {"c"}, {"new"}, {"f"}}));
    } else {
      // The per-sheet names are the edited list from last to first, with Sheet1 after them.
      EXPECT_EQ(workbook.sheetNames(), (QStringList{"fpptx", "missingpptx", "newpptx", "cpptx",
                                                    "dpptx", "bpptx", "apptx", "Sheet1"}));
    }
  }
  // Set back after both layouts, so the four-thread setting does not carry into later tests.
  SetReadThreads(0);
}

}  // namespace
}  // namespace tabulon
