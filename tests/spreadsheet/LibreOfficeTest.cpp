// Workbooks written by the spreadsheet component, read back the way a user's
// spreadsheet program reads them: LibreOffice opens each file and saves it
// again, and the cells of its copy are compared with what was meant.

#include <QFileInfo>
#include <QProcess>
#include <optional>

#include "engine/ExchangeFile.h"
#include "engine/SlideText.h"

#include "spreadsheet/SpreadsheetTestSupport.h"
#include "support/WorkbookReader.h"

namespace tabulon::test {
namespace {

using Table = std::vector<QStringList>;

// One sheet of a test workbook: its name, the exchange text read into it, the grid expected back,
// and the zero-based (row, column) pairs that must come back as numbers rather than text.
struct SheetCase {
  QString name;
  std::string text;  // the exchange text, column marks included
  Table cells;
  std::set<std::pair<int, int>> numbers = {};
  // When set, `slideText` is marked with this split and written to an
  // exchange file as the import does, in place of `text`.
  std::optional<ColumnSplit> split = std::nullopt;
  QString slideText = {};
};

class LibreOfficeTest : public SpreadsheetTest {
 protected:
  // Builds one workbook the way a per-sheet import does and hands it over.
  QString Write(const std::vector<SheetCase>& cases) {
    // The workbook always goes to this one name in the test's folder, and each test calls Write
    // once.
    const QString target = dir_.filePath(QStringLiteral("written.xlsx"));
    // This instance assembles the workbook. Each case is read by a separate instance that quits
    // before the paste, so the cells travel only through the copy held by
    // SpreadsheetApp::CopiedCells.
    auto result = SpreadsheetApp::Start(desktop);
    result->addWorkbook();
    for (const SheetCase& c : cases) {
      auto reader = SpreadsheetApp::Start(desktop);
      reader->setDisplayAlerts(false);
      // A case with a split takes the import's path: the slide text is marked with that split, and
      // the ExchangeFile lives only inside this block. Other cases write their raw text to the
      // fixture's default file, which the next case overwrites.
      if (c.split) {
        const ExchangeFile exchange = ExchangeFile::Write(MarkColumns(c.slideText, *c.split));
        reader->openDelimitedText(exchange.path(), QChar(0xB8));
      } else {
        reader->openDelimitedText(WriteText(c.text), QChar(0xB8));
      }
      reader->copyUsedRange();
      reader->quit();
      // New sheets go in before the active one, so the sheets end in reverse order of the cases,
      // which is the order Compare expects.
      result->addSheet();
      result->setActiveSheetName(c.name);
      result->pasteAtA1();
      // Puts the cursor back on A1 after the paste, so each sheet reads back with A1 as its active
      // cell.
      result->selectA1();
    }
    result->handOverToUser({target});
    return target;
  }

  // LibreOffice's own copy of the workbook, read back.
  ReadWorkbook ThroughLibreOffice(const QString& xlsx) {
    const QString out = dir_.filePath(QStringLiteral("libreoffice"));
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + dir_.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
         QStringLiteral("--outdir"), out, xlsx});
    // Waits up to 300000 ms, which is five minutes.
    EXPECT_TRUE(soffice.waitForFinished(300000));
    const QString copy = out + QStringLiteral("/") + QFileInfo(xlsx).fileName();
    EXPECT_TRUE(QFileInfo::exists(copy)) << soffice.readAll().toStdString();
    return ReadXlsx(copy);
  }

  // Every sheet in order (the cases reversed, then the new workbook's own),
  // the first active, every cell as meant, numbers only where meant.
  void Compare(const ReadWorkbook& book, const std::vector<SheetCase>& cases, const char* what) {
    QStringList names;
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) names << it->name;
    // The new workbook's own sheet comes last, after the cases in reverse.
    names << QStringLiteral("Sheet1");
    EXPECT_EQ(book.sheetNames(), names) << what;
    EXPECT_EQ(book.activeSheet, 0) << what;
    for (const SheetCase& c : cases) {
      const ReadSheet& sheet = book.sheet(c.name);
      const Table got = sheet.grid();
      EXPECT_EQ(got.size(), c.cells.size()) << what << " " << c.name.toStdString();
      // Only the rows both grids have are compared, so a length mismatch reported above cannot
      // index past either end.
      for (std::size_t r = 0; r < std::min(got.size(), c.cells.size()); ++r) {
        EXPECT_EQ(got[r], c.cells[r]) << what << " " << c.name.toStdString() << " row " << r + 1;
      }
      EXPECT_EQ(sheet.numbers, c.numbers) << what << " " << c.name.toStdString();
      EXPECT_EQ(sheet.activeCell, QStringLiteral("A1")) << what << " " << c.name.toStdString();
    }
  }

  // The same cases are checked twice: once in the file as written, and once in LibreOffice's
  // resaved copy. Each failure is labelled with which of the two it came from.
  void WriteAndCompare(const std::vector<SheetCase>& cases) {
    const QString written = Write(cases);
    Compare(ReadXlsx(written), cases, "as written");
    Compare(ThroughLibreOffice(written), cases, "through LibreOffice");
  }
};

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST_F(LibreOfficeTest, EveryCellReadsBackAsWritten) {
  std::string rows;
  Table rowCells;
  // 30000 rows of three cells. For i = 8 the cells are "row 8", "x8" and `, "1"`: a comma and
  // quotes, with 8 % 7 = 1.
  for (int i = 1; i <= 30000; ++i) {
    rows += Marked("row " + std::to_string(i) + "|x" + std::to_string(i) + "|, \"" +
                   std::to_string(i % 7) + "\"\r\n");
    rowCells.push_back({QStringLiteral("row %1").arg(i), QStringLiteral("x%1").arg(i),
                        QStringLiteral(", \"%1\"").arg(i % 7)});
  }
  std::string longest;
  // 32767 letters, cycling a to z.
  for (int i = 0; longest.size() < 32767; ++i) longest += static_cast<char>('a' + i % 26);
  const std::string wide = "\xE4\xB8\xAD";  // one character, three bytes
  std::string longestWide;
  // 32767 copies of a three-byte character: 98301 bytes, but still 32767 characters.
  for (int i = 0; i < 32767; ++i) longestWide += wide;

  // In "Numbers", only columns 0, 1, 7 and 8 ("12", "-3.5", "0.1", "123456789012345") are expected
  // as numbers. Forms such as "007", "1e5" and "1.0" stay text. In "Empty rows", the empty rows
  // above and the empty first column are dropped.
  const std::vector<SheetCase> cases = {
      {QStringLiteral("Punctuation"),
       Marked("a,b|\"quoted\"|=1+2|=SUM(A1:A2)\r\n'apos|\"|+1|@x\r\n"),
       {{"a,b", "\"quoted\"", "=1+2", "=SUM(A1:A2)"}, {"'apos", "\"", "+1", "@x"}}},
      {QStringLiteral("Tabs and spaces"),
       Marked("a\tb|\tc\t\r\n  two  | \r\n"),
       {{"a\tb", "\tc\t"}, {"  two  ", " "}}},
      {QStringLiteral("Scripts"),
       Marked("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D|\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7|"
              "\xE4\xB8\xAD\xE6\x96\x87|\xF0\x9F\x98\x80 e\xCC\x81\r\n"),
       {{U("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), U("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"),
         U("\xE4\xB8\xAD\xE6\x96\x87"), U("\xF0\x9F\x98\x80 e\xCC\x81")}}},
      {QStringLiteral("Soft breaks"),
       Marked("one\vtwo|x\v\vy\r\n\vlead\r\n"),
       {{"one\ntwo", "x\n\ny"}, {"\nlead", ""}}},
      {QStringLiteral("Empty rows"),
       Marked("\r\n\r\n|a\r\n\r\n\r\n|b|c\r\n\r\n"),
       {{"a", ""}, {"", ""}, {"", ""}, {"b", "c"}}},
      {QStringLiteral("Numbers"),
       Marked("12|-3.5|007|1,200|1e5|3/4| 12|0.1|123456789012345|1.0\r\n"),
       {{"12", "-3.5", "007", "1,200", "1e5", "3/4", " 12", "0.1", "123456789012345", "1.0"}},
       {{0, 0}, {0, 1}, {0, 7}, {0, 8}}},
      {QStringLiteral("Controls"),
       Marked("a\x01"
              "b|_x0041_|c\x7F|\x1F|x\xEF\xBF\xBEy\r\n"),
       {{U("a\x01"
           "b"),
         "_x0041_", U("c\x7F"), U("\x1F"), U("x\xEF\xBF\xBEy")}}},
      {QStringLiteral("Long"), rows, rowCells},
      {QStringLiteral("Longest"),
       Marked(longest + "|" + longestWide),
       {{U(longest.c_str()), U(longestWide.c_str())}}},
  };
  WriteAndCompare(cases);
}

TEST_F(LibreOfficeTest, SlideTextBecomesRowsAndCells) {
  // Slide texts as the presentation reader gives them (shape texts each ended
  // by CR LF, paragraphs by CR), marked and written to an exchange file.
  const ColumnSplit none{Split::None, {}}, space{Split::Space, {}}, comma{Split::Comma, {}},
      own{Split::Text, QStringLiteral("; ")}, ownEmpty{Split::Text, {}}, tab{Split::Tab, {}},
      ownMixed{Split::Text, QStringLiteral("c,")};
  // The column mark comes after "a", followed by a space, a comma and a tab. Each split shows
  // which of these it cuts at, while the mark cuts in every case.
  const QString mixed =
      U("a\xC2\xB8"
        "b c,d\te\r\n");
  // A case built here has empty `text` and a set `split`, which sends Write down the exchange-file
  // path.
  auto slide = [](const char* name, const QString& text, const ColumnSplit& split, Table cells) {
    SheetCase c{QString::fromLatin1(name), {}, std::move(cells)};
    c.split = split;
    c.slideText = text;
    return c;
  };
  // "Space" turns two spaces into an empty cell between a and b. The own separator cuts only at
  // the whole "; ", so "y;z" stays one cell; an empty own separator cuts nothing. "Mark X" cuts at
  // "c,", which leaves "b ".
  const std::vector<SheetCase> cases = {
      slide("Three rows", QStringLiteral("Sales\r\nNorth\rSouth\r\n"), none,
            {{"Sales"}, {"North"}, {"South"}}),
      slide("Comma", QStringLiteral("Smith, John\r\n"), comma, {{"Smith", " John"}}),
      slide("Space", QStringLiteral("a  b\r\n"), space, {{"a", "", "b"}}),
      slide("Own separator", QStringLiteral("x; y;z\r\n"), own, {{"x", "y;z"}}),
      slide("Own separator empty", QStringLiteral("x; y;z\r\n"), ownEmpty, {{"x; y;z"}}),
      slide("Empty first box", QStringLiteral("\r\nfirst\r\n\r\nlast\r\n"), none,
            {{"first"}, {""}, {"last"}}),
      slide("Mark none", mixed, none, {{"a", "b c,d\te"}}),
      slide("Mark space", mixed, space, {{"a", "b", "c,d\te"}}),
      slide("Mark comma", mixed, comma, {{"a", "b c", "d\te"}}),
      slide("Mark X", mixed, ownMixed, {{"a", "b ", "d\te"}}),
      slide("Mark tab", mixed, tab, {{"a", "b c,d", "e"}}),
  };
  WriteAndCompare(cases);
}

}  // namespace
}  // namespace tabulon::test
