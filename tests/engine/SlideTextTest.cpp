// MarkColumns, the promises around a deck's text, and the exchange file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ExchangeFile.h"
#include "engine/SlideText.h"
#include "engine/spreadsheet/CellGrid.h"
#include "support/DeckBuilder.h"
#include "support/Unprivileged.h"

namespace tabulon {
namespace {

// Only Split::Text reads the text, as MarksOnlyTheChosenSeparator shows. It defaults to empty for
// the other splits.
ColumnSplit At(Split split, const QString& text = {}) {
  return {split, text};
}

// Each occurrence of the chosen separator becomes kColumnMark, matched case for case and left to
// right without overlap. "aaaaa" split at "aa" matches at 0 and 2 and leaves the last "a". An
// empty custom text marks nothing, and line ends are never touched.
TEST(MarkColumns, ReplacesTheChosenSeparator) {
  const QString m(kColumnMark);
  struct Case {
    const char* name;
    QString text;
    ColumnSplit split;
    QString expected;
  };
  const Case cases[] = {
      {"NoSplitKeepsText", "a b,c\td", At(Split::None), "a b,c\td"},
      {"EverySpace", "a  b", At(Split::Space), "a" + m + m + "b"},
      {"EveryCommaLeadingSpaceKept", "Smith, John", At(Split::Comma), "Smith" + m + " John"},
      {"MultiCharacterSeparator", "x; y;z", At(Split::Text, "; "), "x" + m + "y;z"},
      {"LeftToRightWithoutOverlap", "aaaaa", At(Split::Text, "aa"), m + m + "a"},
      {"ExactCase", "xAbxab", At(Split::Text, "ab"), "xAbx" + m},
      {"EmptyTextReplacesNothing", "a b;c", At(Split::Text), "a b;c"},
      {"EveryTab", "a\t\tb", At(Split::Tab), "a" + m + m + "b"},
      {"LineEndsUntouched", "a b\r\nc d\r\n", At(Split::Space), "a" + m + "b\r\nc" + m + "d\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkColumns(c.text, c.split), c.expected);
  }
}

TEST(MarkColumns, MarksOnlyTheChosenSeparator) {
  // The text holds every separator; each split marks its own alone, and the
  // custom text is used by Split::Text only.
  const QString m(kColumnMark);
  const QString text = "a b,c;d\te";
  EXPECT_EQ(MarkColumns(text, At(Split::Space, ";")), "a" + m + "b,c;d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Comma, ";")), "a b" + m + "c;d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Text, ";")), "a b,c" + m + "d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Tab, ";")), "a b,c;d" + m + "e");
  EXPECT_EQ(MarkColumns(text, At(Split::None, ";")), text);
}

Shape TextShape(const QString& text) {
  Shape shape;
  shape.hasTextFrame = true;
  shape.text = text;
  return shape;
}

// Cells are given as {row, column, text}, counted from 1. Missing cells between filled ones become
// empty columns; missing cells after the last filled one add no marks, as row 2's "p1\vp2\vx" and
// the chart's "Q2" row show. A row with no cells still gives its own "\r\n".
TEST(DeckSheetText, GridsKeepTheirCellsAndTheSplitCutsOnlyText) {
  const QString m(kColumnMark);
  Shape table;
  table.kind = Shape::Kind::Table;
  table.rows = 4;  // the last row empty
  table.columns = 3;
  // (1,2) is covered by a merge; a cell of two paragraphs and a line feed.
  table.cells = {{1, 1, "a b"}, {1, 3, "c,d"}, {2, 1, "p1\rp2\nx"}, {3, 3, "z"}};
  Shape chart;
  chart.kind = Shape::Kind::Chart;
  chart.chartTitle = "Sales\rby region";
  chart.rows = 3;
  chart.columns = 3;
  // Series names, then categories; the point (3,3) is missing.
  chart.cells = {{1, 2, "North"}, {1, 3, "South"}, {2, 1, "Q1"},  {2, 2, "1.5"},
                 {2, 3, "2"},     {3, 1, "Q2"},    {3, 2, "0.25"}};
  Deck deck;
  deck.slides.resize(1);
  deck.slides[0].shapes = {TextShape("x y"), table, chart, TextShape("v w")};
  Include include;
  include.tables = include.charts = true;
  const SheetText sheet = DeckSheetText(deck, include);
  // The space split marks "x y" and "v w" but not the spaces inside "a b" or "by region", so grid
  // cells keep their text. The \r and \n inside a cell or chart title become \v, so one cell never
  // spans two lines.
  EXPECT_EQ(MarkColumns(sheet, At(Split::Space)),
            "x" + m + "y\r\n" +                                           //
                "a b" + m + m + "c,d\r\n" +                               //
                "p1\vp2\vx\r\n" +                                         //
                m + m + "z\r\n" +                                         //
                "\r\n" +                                                  //
                "Sales\vby region\r\n" +                                  //
                m + "North" + m + "South\r\n" +                           //
                "Q1" + m + "1.5" + m + "2\r\n" + "Q2" + m + "0.25\r\n" +  //
                "v" + m + "w\r\n");
  // Without the kinds, the deck's text is that of its text frames alone.
  EXPECT_EQ(DeckSheetText(deck).text, "x y\r\nv w\r\n");
  EXPECT_TRUE(DeckSheetText(deck).grids.empty());
  include.charts = false;
  // With charts left out the chart's title and rows vanish entirely. The comma split leaves "c,d"
  // whole while the table's columns keep their marks.
  EXPECT_EQ(MarkColumns(DeckSheetText(deck, include), At(Split::Comma)),
            "x y\r\na b" + m + m + "c,d\r\np1\vp2\vx\r\n" + m + m + "z\r\n\r\nv w\r\n");
}

TEST(DeckSheetText, EmptyRowsPastTheLastSheetRowAreLeftOut) {
  // Tables of a million empty rows each: what lies past the sheet's last row
  // costs nothing, and a cell that far down is still there to be reported.
  Shape table;
  table.kind = Shape::Kind::Table;
  table.rows = 1000000;
  table.columns = 1;
  table.cells = {{1, 1, "top"}};
  Shape far = table;
  far.cells.push_back({999999, 1, "far"});
  Deck deck;
  deck.slides.resize(1);
  deck.slides[0].shapes = {table, table, far, table};
  Include include;
  include.tables = true;
  const QString text = DeckSheetText(deck, include).text;
  // The line count stays near kMaxRows although four tables of a million rows each are read. The
  // ending shows that the far cell is still reported, followed by the last table's top cell.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), qsizetype{kMaxRows} + 3);
  EXPECT_TRUE(text.endsWith("top\r\nfar\r\ntop\r\n"));
}

TEST(GetPowerPointText, NeverWritesThePresentation) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "deck.pptx", test::Pptx({test::TextBox({"Sales"})}));
  // With owner-read permission alone, any write to the file would fail, so this also shows that
  // reading needs no write access.
  QFile::setPermissions(path, QFileDevice::ReadOwner);  // a read-only file still reads
  // Compares a SHA-256 of the bytes and the last-modified time, so both a change in content and a
  // rewrite of identical bytes would show.
  auto fingerprint = [&] {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return std::make_pair(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                          QFileInfo(path).lastModified());
  };
  const auto before = fingerprint();
  EXPECT_EQ(GetPowerPointText(path), "Sales\r\n");
  EXPECT_EQ(fingerprint(), before);
}

// The failing read comes first on purpose: state left over from it would show up as a wrong or
// failed read of the good file.
TEST(GetPowerPointText, FailureLeavesNothingBehindForTheNextFile) {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.pptx");
  test::WriteBytes(bad, "not a deck");
  EXPECT_THROW(GetPowerPointText(bad), Failure);
  const QString good = test::WriteDeck(dir, "good.pptx", test::Pptx({test::TextBox({"ok"})}));
  EXPECT_EQ(GetPowerPointText(good), "ok\r\n");
}

// Write puts the text in a new file directly in QDir::tempPath, as UTF-8, readable and writable by
// its owner alone. Here "café" at the end gains a "\r\n", while the "\r\n" inside the text is
// written as given.
TEST(ExchangeFile, PrivateUtf8WithOneCrLfInTheTemporaryFolder) {
  const QString text = QStringLiteral(u"a¸b\r\ncafé");
  ExchangeFile file = ExchangeFile::Write(text);
  const QFileInfo info(file.path());
  EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  QFile f(file.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("a\xC2\xB8"
                                    "b\r\ncaf\xC3\xA9\r\n"));
}

// Each Write makes a new path. remove() deletes the file at once, and moving the object hands the
// file over, so it still exists after the move. It is gone by the end of the block, when `moved`
// and the moved-from b are destroyed.
TEST(ExchangeFile, EachWriteIsANewFileRemovedAfterUse) {
  QString first;
  {
    ExchangeFile a = ExchangeFile::Write("x");
    ExchangeFile b = ExchangeFile::Write("x");
    EXPECT_NE(a.path(), b.path());
    first = a.path();
    a.remove();
    EXPECT_FALSE(QFile::exists(first));
    first = b.path();
    ExchangeFile moved = std::move(b);
    EXPECT_TRUE(QFile::exists(first));
  }
  EXPECT_FALSE(QFile::exists(first));
}

// a and b are both still alive here, yet RemoveLiveExchangeFiles deletes both of their files
// without going through the objects.
TEST(ExchangeFile, LiveFilesCanBeRemovedAtOnce) {
  ExchangeFile a = ExchangeFile::Write("a");
  ExchangeFile b = ExchangeFile::Write("b");
  RemoveLiveExchangeFiles();
  EXPECT_FALSE(QFile::exists(a.path()));
  EXPECT_FALSE(QFile::exists(b.path()));
}

TEST(ExchangeFile, UnwritableFolderFailsNamingIt) {
  // A folder the unprivileged user can reach but not write into.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/unwritable-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  // Read and search bits only, so the folder can be entered but no file can be created in it.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
  // The writing runs as an unprivileged user, since a privileged one can write past permission
  // bits. The outcome is empty when no such user can be had.
  const auto out = test::RunUnprivileged([&] {
    const QByteArray old = qgetenv("TMPDIR");
    // QDir::tempPath follows TMPDIR on Unix, so this sends ExchangeFile::Write into the unwritable
    // folder; the old value is put back before returning.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    QByteArray description = "no failure";
    try {
      ExchangeFile::Write("x");
    } catch (const Failure& failure) {
      description = failure.description().toUtf8();
    }
    qputenv("TMPDIR", old);
    return description;
  });
  // Write permission is given back so QTemporaryDir can remove the folder when it goes out of
  // scope.
  QFile::setPermissions(dir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_TRUE(out.has_value()) << "cannot run as an unprivileged user";
  EXPECT_TRUE(out->contains(dir.path().toUtf8())) << out->constData();
}

}  // namespace
}  // namespace tabulon
