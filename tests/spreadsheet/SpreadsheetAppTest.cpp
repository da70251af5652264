/*
 * Tests the spreadsheet engine against fake desktop services. They cover opening delimited text
 * and copying its used range, the size limits of a sheet, adding and naming sheets, tracking and
 * warning about running instances, the availability check, handing a workbook to the user as a
 * saved file, and how cell values are stored. Fixture tests start with no instance running and
 * XDG_CACHE_HOME pointed into the test's own folder. The plain TEST cases call the free functions
 * directly. Cells move between instances only through SpreadsheetApp::CopiedCells, so a reader
 * instance can quit before another one pastes.
 */
#include <sys/stat.h>

#include <QFileInfo>

#include "engine/spreadsheet/Availability.h"
#include "engine/spreadsheet/SavedWorkbook.h"
#include "engine/spreadsheet/SheetNames.h"
#include "spreadsheet/SpreadsheetTestSupport.h"
#include "support/RecordingUi.h"
#include "support/WorkbookReader.h"

namespace tabulon::test {
namespace {

using Table = std::vector<QStringList>;

// Reads XDG_CACHE_HOME at each call, so it follows the value set by the fixture or by a test. For
// example, ".../cache" gives ".../cache/Tabulon/results".
QString ExpectedResultsFolder() {
  return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Tabulon/results");
}

// ---- open text, used range, copy ------------------------------------------

struct TextCase {
  // Label printed when a case fails; `text` is the file's raw bytes and `rows` the grid expected
  // from the copy.
  const char* what;
  std::string text;
  Table rows;
};

class OpenTextTest : public SpreadsheetTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(OpenTextTest, GivesTheUsedRangeOfTheCells) {
  EXPECT_EQ(OpenAndCopy(GetParam().text), GetParam().rows) << GetParam().what;
}

// CR LF, a lone CR and a lone LF each end a row, and shorter rows are padded with "". Content-free
// text gives an empty grid. A byte that is not UTF-8 becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenTextTest,
    ::testing::Values(
        TextCase{"every line end",
                 Marked("a|b\r\nc\rd\ne\r\n"),
                 {{"a", "b"}, {"c", ""}, {"d", ""}, {"e", ""}}},
        TextCase{"paragraphs of a shape are rows",
                 "Sales\r\nNorth\rSouth\r\n\r\n",
                 {{"Sales"}, {"North"}, {"South"}}},
        TextCase{"adjacent marks give an empty cell", Marked("a||b"), {{"a", "", "b"}}},
        TextCase{"empty rows above and columns left dropped, inside kept",
                 Marked("\r\n\r\n||x\r\n\r\n|y||\r\n\r\n"),
                 {{"", "x"}, {"", ""}, {"y", ""}}},
        TextCase{"nothing at all", "", {}},
        TextCase{"only line ends and marks", Marked("\r\n|\r\n||\n"), {}},
        TextCase{
            "quotes are characters", Marked("\"a|b\"\r\n\"\"\r\n"), {{"\"a", "b\""}, {"\"\"", ""}}},
        TextCase{"soft line break is a break inside the cell", "one\vtwo", {{"one\ntwo"}}},
        TextCase{"nothing trimmed, tabs and commas kept", Marked(" a ,\tb| "), {{" a ,\tb", " "}}},
        // The exchange file has no byte order mark: U+FEFF is text wherever
        // it stands, at the start of the file and of a cell too.
        TextCase{"U+FEFF kept where cells begin",
                 Marked("\xEF\xBB\xBFx|\xEF\xBB\xBF\r\n\xEF\xBB\xBF\xEF\xBB\xBFy"),
                 {{QStringLiteral(u"\uFEFFx"), QStringLiteral(u"\uFEFF")},
                  {QStringLiteral(u"\uFEFF\uFEFFy"), ""}}},
        TextCase{"bytes that are not UTF-8",
                 "a\xFF"
                 "b",
                 {{QStringLiteral("a\uFFFDb")}}},
        TextCase{"bytes that are not UTF-8 after a U+FEFF",
                 "\xEF\xBB\xBF"
                 "a\xFF",
                 {{QStringLiteral(u"\uFEFFa\uFFFD")}}}));

// A comma delimiter cuts at commas and leaves the semicolon in the cell. A null character, CR, LF
// and the lone surrogate 0xD800 are each refused with a Failure, and the loop prints the refused
// code on a mismatch.
TEST_F(SpreadsheetTest, OtherDelimitersCutThereAndLineEndsAreRefused) {
  auto app = SpreadsheetApp::Start(desktop);
  app->openDelimitedText(WriteText("a,b;c"), QChar(u','));
  app->copyUsedRange();
  EXPECT_EQ(Rows(*SpreadsheetApp::CopiedCells()), (Table{{"a", "b;c"}}));
  for (const QChar refused : {QChar(), QChar(u'\r'), QChar(u'\n'), QChar(0xD800)}) {
    EXPECT_THROW(app->openDelimitedText(WriteText("x"), refused), Failure)
        << static_cast<int>(refused.unicode());
  }
}

// FAIL() is reached only if opening does not throw. The failure's description must name the
// missing path.
TEST_F(SpreadsheetTest, MissingFileFailsNamingIt) {
  auto app = SpreadsheetApp::Start(desktop);
  const QString path = dir_.filePath(QStringLiteral("gone.txt"));
  try {
    app->openDelimitedText(path, QChar(0xB8));
    FAIL();
  } catch (const Failure& f) {
    EXPECT_TRUE(f.description().contains(path)) << f.what();
  }
}

// Cells are separated by tabs and each row ends with LF. A cell holding a line break or a quote is
// quoted, with inner quotes doubled, so q" becomes "q""". The second row is padded to three cells,
// which gives the tab before the last LF.
TEST_F(SpreadsheetTest, TheClipboardGetsTabSeparatedText) {
  OpenAndCopy(Marked("a||b\r\nx\vy|q\"\r\n"));
  EXPECT_EQ(desktop.copies, 1);
  EXPECT_EQ(desktop.clipboard, QStringLiteral("a\t\tb\n\"x\ny\"\t\"q\"\"\"\t\n"));
}

// ---- limits -----------------------------------------------------------------

struct LimitCase {
  const char* what;
  std::string text;
  const char* failure;  // part of the description; null when the text fits
};

class LimitTest : public SpreadsheetTest, public ::testing::WithParamInterface<LimitCase> {};

// A case with no failure text must open without throwing. Any other case must throw a Failure
// whose description names the file and contains the expected part.
TEST_P(LimitTest, TextBeyondASheetFailsClearly) {
  const LimitCase& c = GetParam();
  auto app = SpreadsheetApp::Start(desktop);
  const QString path = WriteText(c.text);
  if (!c.failure) {
    EXPECT_NO_THROW(app->openDelimitedText(path, QChar(0xB8))) << c.what;
    return;
  }
  try {
    app->openDelimitedText(path, QChar(0xB8));
    ADD_FAILURE() << c.what << ": no failure";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.description().contains(path)) << f.what();
    EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.failure))) << f.what();
  }
}

// Reserves the whole length first, then appends `s` n times; n = 0 gives an empty string.
std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// 1048575 line ends put x on row 1,048,576, which fits, and one more puts it on row 1,048,577,
// which fails. Columns work the same way at 16,384. Empty rows or cells beyond the limit do not
// fail. Cell length counts UTF-16 units: 16384 four-byte sequences take two units each, 32768 in
// all, and fail. 32767 three-byte characters take one unit each and fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitTest,
    ::testing::Values(
        LimitCase{"last row", Repeat("\n", 1048575) + "x", nullptr},
        LimitCase{"row beyond", Repeat("\n", 1048576) + "x", "row 1,048,577"},
        LimitCase{"empty rows beyond", "x" + Repeat("\r\n", 1100000), nullptr},
        LimitCase{"last column", Repeat(kMark, 16383) + "x", nullptr},
        LimitCase{"column beyond", Repeat(kMark, 16384) + "x", "column 16,385"},
        LimitCase{"empty cells beyond", "x" + Repeat(kMark, 20000), nullptr},
        LimitCase{"longest cell", std::string(32767, 'a'), nullptr},
        LimitCase{"cell too long", std::string(32768, 'a'), "32,768 characters"},
        LimitCase{"too long in UTF-16", Repeat("\xF0\x9F\x98\x80", 16384), "32,768 characters"},
        LimitCase{"long in bytes, short in characters", Repeat("\xE4\xB8\xAD", 32767), nullptr}));

// ---- workbooks, sheets, names --------------------------------------------------

TEST_F(SpreadsheetTest, NewSheetsGoBeforeTheActiveOne) {
  // A new workbook holds just Sheet1. Each new sheet is named Sheet2, since the previous Sheet2
  // was renamed, and goes before the active one, so the final order is c, b, a, Sheet1. sheetName
  // counts from 1, so 0 and 5 both throw.
  auto app = SpreadsheetApp::Start(desktop);
  app->addWorkbook();
  EXPECT_EQ(app->sheetCount(), 1);
  EXPECT_EQ(app->sheetName(1), QStringLiteral("Sheet1"));
  for (const char* name : {"a", "b", "c"}) {
    app->addSheet();
    EXPECT_EQ(app->activeSheetName(), QStringLiteral("Sheet2"));
    app->setActiveSheetName(QString::fromLatin1(name));
  }
  QStringList names;
  for (int i = 1; i <= app->sheetCount(); ++i) names << app->sheetName(i);
  EXPECT_EQ(names, QStringList({"c", "b", "a", "Sheet1"}));
  EXPECT_THROW(app->sheetName(0), Failure);
  EXPECT_THROW(app->sheetName(5), Failure);
}

TEST_F(SpreadsheetTest, OperationsWithoutAWorkbookFail) {
  // Nothing was copied in this test, because the fixture quit all instances first, so pasting
  // fails even once a workbook exists. After quit, the instance refuses everything.
  auto app = SpreadsheetApp::Start(desktop);
  EXPECT_THROW(app->copyUsedRange(), Failure);
  EXPECT_THROW(app->addSheet(), Failure);
  EXPECT_THROW(app->sheetCount(), Failure);
  EXPECT_THROW(app->pasteAtA1(), Failure);
  app->addWorkbook();
  EXPECT_THROW(app->pasteAtA1(), Failure) << "nothing was copied";
  app->quit();
  EXPECT_THROW(app->addWorkbook(), Failure);
}

struct NameCase {
  const char* name;
  bool allowed;
};

// SheetNameProblem returns an empty string when a name is allowed, otherwise a description. By
// these cases, 31 characters fit and 32 do not. An apostrophe may stand inside a name but not at
// either end. Any casing of History is refused, and names are compared with `others` regardless of
// case, so deckPPTX clashes with Deckpptx.
TEST(SheetNameRules, FollowTheSpreadsheetRules) {
  const std::vector<QString> others = {QStringLiteral("Deckpptx"), QStringLiteral("Sheet1")};
  const NameCase cases[] = {
      {"Q3Resultspptx", true},
      {"a", true},
      {"1234567890123456789012345678901", true},
      {"12345678901234567890123456789012", false},
      {"", false},
      {"a:b", false},
      {"a\\b", false},
      {"a/b", false},
      {"a?b", false},
      {"a*b", false},
      {"a[b", false},
      {"a]b", false},
      {"'a", false},
      {"a'", false},
      {"a'b", true},
      {"History", false},
      {"HISTORY", false},
      {"History1", true},
      {"deckPPTX", false},
      {"Deckpptx2", true},
      {"Été 2020", true},
  };
  for (const NameCase& c : cases) {
    const QString problem = SheetNameProblem(QString::fromUtf8(c.name), others);
    EXPECT_EQ(problem.isEmpty(), c.allowed) << c.name << ": " << problem.toStdString();
  }
}

TEST_F(SpreadsheetTest, RefusedNameKeepsTheNameTheSheetHad) {
  // "Deck" differs from the sheet "deck" only in case, so the rename is refused and the sheet
  // keeps Sheet2. Renaming a sheet to its own name in other letters is allowed.
  auto app = SpreadsheetApp::Start(desktop);
  app->addWorkbook();
  app->addSheet();
  app->setActiveSheetName(QStringLiteral("deck"));
  app->addSheet();
  try {
    app->setActiveSheetName(QStringLiteral("Deck"));
    FAIL();
  } catch (const Failure& f) {
    EXPECT_TRUE(f.description().contains(QStringLiteral("\"Deck\""))) << f.what();
  }
  EXPECT_EQ(app->activeSheetName(), QStringLiteral("Sheet2"));
  app->setActiveSheetName(QStringLiteral("SHEET2"));  // its own name in other letters
  EXPECT_EQ(app->activeSheetName(), QStringLiteral("SHEET2"));
}

TEST_F(SpreadsheetTest, PasteOverCellsReplacesTheRectangle) {
  // The reader's used range drops its empty first row and first column, leaving 1, "" / 2, 3.
  // Pasting it at A1 replaces only that 2×2 rectangle, so c, f and g remain.
  auto app = SpreadsheetApp::Start(desktop);
  app->openDelimitedText(WriteText(Marked("a|b|c\r\nd|e|f\r\ng\r\n")), QChar(0xB8));
  auto reader = SpreadsheetApp::Start(desktop);
  reader->openDelimitedText(WriteText(Marked("\r\n|1|\r\n|2|3\r\n"), QStringLiteral("2.txt")),
                            QChar(0xB8));
  reader->copyUsedRange();
  app->pasteAtA1();
  app->copyUsedRange();
  EXPECT_EQ(Rows(*SpreadsheetApp::CopiedCells()),
            (Table{{"1", "", "c"}, {"2", "3", "f"}, {"g", "", ""}}));
}

// ---- running instances ------------------------------------------------------------

TEST_F(SpreadsheetTest, FindRunningGivesTheEarliestStillRunning) {
  // GetRunning throws while nothing runs. It returns the earliest instance still running, moving
  // to the second once the first quits. Handing the workbook over ends that instance too.
  EXPECT_THROW(SpreadsheetApp::GetRunning(), Failure);
  EXPECT_FALSE(IsSpreadsheetRunning());
  auto first = SpreadsheetApp::Start(desktop);
  auto second = SpreadsheetApp::Start(desktop);
  EXPECT_EQ(SpreadsheetApp::GetRunning(), first);
  EXPECT_EQ(SpreadsheetApp::GetRunning()->name(), QStringLiteral("Tabulon Spreadsheet"));
  EXPECT_TRUE(IsSpreadsheetRunning());
  first->quit();
  EXPECT_EQ(SpreadsheetApp::GetRunning(), second);
  second->addWorkbook();
  second->handOverToUser();
  EXPECT_THROW(SpreadsheetApp::GetRunning(), Failure);
  EXPECT_FALSE(IsSpreadsheetRunning());
}

TEST_F(SpreadsheetTest, WarningAsksOnlyWhileOneRuns) {
  // With nothing running, WarnIfSpreadsheetRunning asks nothing and returns false. While an
  // instance runs, it asks and returns true only when the answer is no. Both questions are
  // recorded, each starting with the title and " | ".
  RecordingUi ui;
  EXPECT_FALSE(WarnIfSpreadsheetRunning(ui));
  EXPECT_TRUE(ui.questions.isEmpty());
  auto app = SpreadsheetApp::Start(desktop);
  ui.answerYes = true;
  EXPECT_FALSE(WarnIfSpreadsheetRunning(ui));
  ui.answerYes = false;
  EXPECT_TRUE(WarnIfSpreadsheetRunning(ui));
  ASSERT_EQ(ui.questions.size(), 2);
  EXPECT_EQ(ui.questions[0],
            QStringLiteral("Tabulon | Excel may be open. It is recommended that you close Excel "
                           "first.\rUse Ctrl+Alt+Del > Task Manager > EXCEL.EXE if "
                           "necessary.\r\n\r\nWould you like to proceed anyway?"));
}

TEST_F(SpreadsheetTest, AvailabilityCheckLeavesNothingRunning) {
  // The check succeeds without any message, ends the instance it started, and leaves the results
  // folder made.
  RecordingUi ui;
  EXPECT_TRUE(CheckSpreadsheetAvailable(ui, desktop));
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_FALSE(IsSpreadsheetRunning());
  EXPECT_TRUE(QFileInfo(ExpectedResultsFolder()).isDir());
}

// A results folder that cannot be used is told as what it is, with the
// folder and what to do, not as a spreadsheet that cannot start.
TEST_F(SpreadsheetTest, AvailabilityCheckFailsWhenTheResultsFolderCannotBeMade) {
  // A file named "cache" sits where XDG_CACHE_HOME now points, so no folder can be created beneath
  // it. The single message starts with the UI's title.
  const QString blocker = WriteText("not a folder", QStringLiteral("cache"));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
  RecordingUi ui;
  ui.title = QStringLiteral("Title");
  EXPECT_FALSE(CheckSpreadsheetAvailable(ui, desktop));
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_EQ(ui.messages[0],
            QStringLiteral("Title | The results folder \"%1\" could not be created: a file of "
                           "that name is in the way.\r\n\r\nThe finished workbooks are kept in "
                           "that folder. Put it right, then start the program again.")
                .arg(blocker));
  EXPECT_FALSE(IsSpreadsheetRunning());
}

TEST_F(SpreadsheetTest, HandOverNamesLikeANewWorkbookAndOpensIt) {
  // Book2.xlsx already belongs to the user, so the three hand-overs take Book1, Book3 and Book4
  // and leave that file untouched. The folder must have mode 0700 and hold exactly those four
  // files.
  ASSERT_EQ(tabulon::ResultsFolder(), ExpectedResultsFolder());
  const QString taken = ExpectedResultsFolder() + QStringLiteral("/Book2.xlsx");
  {
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's own");
  }
  for (int i = 0; i < 3; ++i) {
    auto app = SpreadsheetApp::Start(desktop);
    app->addWorkbook();
    app->handOverToUser();
    EXPECT_TRUE(app->handedOver());
  }
  EXPECT_EQ(desktop.opened, QStringList({ExpectedResultsFolder() + QStringLiteral("/Book1.xlsx"),
                                         ExpectedResultsFolder() + QStringLiteral("/Book3.xlsx"),
                                         ExpectedResultsFolder() + QStringLiteral("/Book4.xlsx")}));
  QFile f(taken);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("the user's own"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ExpectedResultsFolder()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(QDir(ExpectedResultsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 4)
      << "no temporary file is left";
}

TEST_F(SpreadsheetTest, HandOverThatCannotOpenNamesTheSavedFile) {
  // The desktop refuses to open the file. The failure names the saved path, the file stays on
  // disk, and the instance no longer runs.
  desktop.opens = false;
  auto app = SpreadsheetApp::Start(desktop);
  app->addWorkbook();
  try {
    app->handOverToUser();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_TRUE(f.description().contains(app->handedOverPath())) << f.what();
  }
  EXPECT_TRUE(QFileInfo::exists(app->handedOverPath()));
  EXPECT_FALSE(IsSpreadsheetRunning());
}

TEST_F(SpreadsheetTest, HandOverToAChosenFileRefusesToOverwrite) {
  const QString target = WriteText("keep me", QStringLiteral("out.xlsx"));
  auto app = SpreadsheetApp::Start(desktop);
  app->addWorkbook();
  // The failure is about the chosen file, named as the caller gave it.
  const QString given = QDir(QDir::currentPath()).relativeFilePath(target);
  try {
    app->handOverToUser({given});
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.subject(), given);
  }
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("keep me"));
  // The instance ended with its workbook, as a handed-over one does: nothing
  // of it is left for a later run.
  EXPECT_FALSE(IsSpreadsheetRunning());
  EXPECT_THROW(app->addWorkbook(), Failure);

  app = SpreadsheetApp::Start(desktop);
  app->addWorkbook();
  // With the second field set, the existing target is replaced: it now reads back as a fresh
  // workbook holding only Sheet1. No file with "tabulon" in its name is left in the test's folder.
  app->handOverToUser({target, true});
  EXPECT_EQ(app->handedOverPath(), target);
  EXPECT_EQ(ReadXlsx(target).sheetNames(), QStringList({"Sheet1"}));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter("tabulon").size(), 0);
}

TEST_F(SpreadsheetTest, HandedOverFileKeepsSheetsActiveSheetAndCells) {
  // Assembles two sheets the same way LibreOfficeTest's Write does. Only 12 and -3.5 are stored as
  // numbers; "=1+2" stays text.
  const QString target = dir_.filePath(QStringLiteral("result.xlsx"));
  auto result = SpreadsheetApp::Start(desktop);
  result->addWorkbook();
  const std::string texts[] = {Marked("12|-3.5|007|1,200\r\n=1+2|1e5|3/4| 12\r\n"),
                               Marked("\r\nx\vy|\"q\"\r\n\r\nz\r\n")};
  for (int i = 0; i < 2; ++i) {
    auto reader = SpreadsheetApp::Start(desktop);
    reader->openDelimitedText(WriteText(texts[i]), QChar(0xB8));
    reader->copyUsedRange();
    reader->quit();
    result->addSheet();
    result->setActiveSheetName(QStringLiteral("File%1").arg(i + 1));
    result->pasteAtA1();
    result->selectA1();
  }
  result->handOverToUser({target});

  const ReadWorkbook book = ReadXlsx(target);
  EXPECT_EQ(book.sheetNames(), QStringList({"File2", "File1", "Sheet1"}));
  EXPECT_EQ(book.activeSheet, 0);
  const ReadSheet& numbers = book.sheet(QStringLiteral("File1"));
  EXPECT_EQ(numbers.grid(), (Table{{"12", "-3.5", "007", "1,200"}, {"=1+2", "1e5", "3/4", " 12"}}));
  EXPECT_TRUE(numbers.isNumber(0, 0));
  EXPECT_TRUE(numbers.isNumber(0, 1));
  EXPECT_EQ(numbers.numbers.size(), 2u);
  const ReadSheet& text = book.sheet(QStringLiteral("File2"));
  // The leading empty row is dropped and the empty row inside is kept. Only row 0 has a set
  // height, 30.0, because it holds the two-line cell.
  EXPECT_EQ(text.grid(), (Table{{"x\ny", "\"q\""}, {"", ""}, {"z", ""}}));
  EXPECT_EQ(text.activeCell, QStringLiteral("A1"));
  // The row of the two-line cell is tall enough to show both lines.
  EXPECT_EQ(text.rowHeights, (std::map<int, double>{{0, 30.0}}));
  EXPECT_TRUE(book.sheet(QStringLiteral("Sheet1")).rows.empty());
}

// ---- cells in the file -------------------------------------------------------------

TEST(CellValues, NumbersOnlyWhenLossless) {
  // By these cases, plain decimals up to 15 digits count as numbers. A 16th digit, a leading zero,
  // a plus sign, "-0", a trailing ".0", a bare point, exponents and separators all keep the text.
  const std::pair<const char*, bool> cases[] = {{"12", true},
                                                {"-3.5", true},
                                                {"0", true},
                                                {"0.25", true},
                                                {"0.0001", true},
                                                {"123456789012345", true},
                                                {"1234567890123456", false},
                                                {"007", false},
                                                {"1,200", false},
                                                {"1e5", false},
                                                {"3/4", false},
                                                {" 12", false},
                                                {"12 ", false},
                                                {"+1", false},
                                                {"1.0", false},
                                                {"-0", false},
                                                {".5", false},
                                                {"5.", false},
                                                {"inf", false},
                                                {"nan", false},
                                                {"-", false},
                                                {"", false},
                                                {"1.5.2", false},
                                                {"0x10", false},
                                                {"=1", false},
                                                {"12%", false},
                                                {"$5", false}};
  for (const auto& [text, number] : cases) {
    double value = 0;
    EXPECT_EQ(IsLosslessNumber(text, &value), number) << text;
  }
}

TEST(CellValues, StoredTextEscapesWhatTheFileCannotHold) {
  // A vertical tab becomes LF and sets the break flag. NUL is written as _x0000_. A literal
  // _x0041_ has its underscore escaped, so it reads back as typed, while an incomplete _x12 stays
  // as it is. The two three-byte sequences become _xFFFE_ and _xFFFF_, and the other three-byte
  // character is kept unchanged.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"plain", "plain", false},
      {"a\vb", "a\nb", true},
      {std::string("a\0b", 3), "a_x0000_b", false},
      {"_x0041_", "_x005F_x0041_", false},
      {"_x12", "_x12", false},
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a_xFFFE_b_xFFFF_", false},
      {"\xEF\xBC\x81", "\xEF\xBC\x81", false},
  };
  for (const auto& [cell, stored, lineBreak] : cases) {
    std::string out;
    bool breaks = false;
    StoredCellText(cell, out, breaks);
    EXPECT_EQ(out, stored) << cell;
    EXPECT_EQ(breaks, lineBreak) << cell;
  }
}

}  // namespace
}  // namespace tabulon::test
