// tabulon-import's text for pipelines: CSV holds the single-sheet workbook's
// cells, JSON Lines each shape's exact text; and the output is the same bytes
// whatever the number of reading threads.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/SlideText.h"
#include "support/Corpus.h"
#include "support/DeckBuilder.h"
#include "support/ImportCommand.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using Grid = std::vector<QStringList>;

using Result = test::CommandResult;

// Runs with a fixed creation time, so that two workbooks of the same cells
// are the same bytes.
Result Import(const QStringList& arguments) {
  test::ImportCommand command;
  command.arguments = arguments;
  command.environment.insert("SOURCE_DATE_EPOCH", "1700000000");
  command.timeoutMs = 300000;
  return test::RunImportCommand(command);
}

using test::ReadAll;

// RFC 4180: fields in double quotes may hold commas, CR, LF and doubled
// quotes; records end with CR LF.
Grid ParseCsv(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  Grid rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      EXPECT_TRUE(field.isEmpty()) << "a quote inside an unquoted field";
      quoted = true;
    } else if (c == ',') {
      row << field;
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row << field;
      rows.push_back(row);
      row.clear();
      field.clear();
      ++i;
    } else {
      EXPECT_TRUE(c != '\r' && c != '\n') << "a bare line end outside quotes";
      field += c;
    }
  }
  EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "the last record has no CR LF";
  return rows;
}

// The workbook's rows as ReadSheet::grid() gives them: trailing empty rows
// dropped.
Grid TrimmedRows(Grid rows) {
  while (!rows.empty() && rows.back().join(QString()).isEmpty()) rows.pop_back();
  return rows;
}

class TextOutputTest : public ::testing::Test {
 protected:
  QString Deck(const QString& name, const std::vector<std::string>& slides) {
    return test::WriteDeck(dir_, name, test::Pptx(slides));
  }
  QString Out(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(TextOutputTest, CsvRowsAreTheSingleSheetWorkbooksRows) {
  using test::SpXml;
  using test::TextBox;
  const QString first =
      Deck("first.pptx", {TextBox({""}) + TextBox({"Name, first", "say \"hi\"", "12"}),
                          SpXml({test::Run("soft") + "<a:br/>" + test::Run("break, here")}) +
                              TextBox({"", "tab\there"})});
  const QString second =
      Deck("second.pptx", {TextBox({",lead", "a,,b,"}) + TextBox({"\xC2\xB8mark"})});
  const QString broken = Out("broken.pptx");
  test::WriteBytes(broken, "not a deck");
  // A cell longer than a cell may be is cut alike in both.
  const QString longDeck = Deck("long.pptx", {TextBox({std::string(40000, 'x'), "tail"})});
  const QStringList files = {first, broken, second, longDeck};
  for (const QString split : {"none", "comma", "tab", "space", "text=a"}) {
    SCOPED_TRACE(split.toStdString());
    const QString xlsx = Out("out.xlsx");
    const QString csv = Out("out.csv");
    EXPECT_EQ(Import(QStringList{"--force", "--split", split, "-o", xlsx} + files).status, 1);
    EXPECT_EQ(Import(QStringList{"--force", "--split", split, "-o", csv} + files).status, 1);
    const Grid rows = ParseCsv(ReadAll(csv));
    EXPECT_EQ(TrimmedRows(rows), test::ReadXlsx(xlsx).sheets[0].grid());
    for (const QStringList& row : rows) EXPECT_EQ(row.size(), rows[0].size());
  }
  // The bytes themselves: quoted where needed, line breaks kept in the cell.
  EXPECT_EQ(Import({"--format", "csv", "--split", "comma", first}).out,
            "Name, first\r\n"
            "\"say \"\"hi\"\"\",\r\n"
            "12,\r\n"
            "\"soft\nbreak\", here\r\n"
            ",\r\n"
            "tab\there,\r\n");
  EXPECT_EQ(Import({"--format", "csv", Deck("empty.pptx", {TextBox({"a", "", "b"})})}).out,
            "a\r\n\"\"\r\nb\r\n");
}

TEST_F(TextOutputTest, AZeroWidthNoBreakSpaceAtTheStartIsKeptInEveryFormat) {
  // U+FEFF (EF BB BF) where the run, a shape's text and a cell begin.
  const std::string f = "\xEF\xBB\xBF";
  const QString deck =
      Deck("feff.pptx", {test::TextBox({f + f + "a," + f + "b"}) + test::TextBox({f})});
  EXPECT_EQ(Import({"--format", "csv", "--split", "comma", deck}).out,
            QByteArray::fromStdString(f + f + "a," + f + "b\r\n" + f + ",\r\n"));
  const QByteArray file = "{\"file\": \"" + deck.toUtf8() + "\", ";
  EXPECT_EQ(Import({"--format", "jsonl", deck}).out,
            file + "\"slide\": 1, \"shape\": 1, \"text\": \"" + QByteArray::fromStdString(f + f) +
                "a," + QByteArray::fromStdString(f) + "b\"}\n" + file +
                "\"slide\": 1, \"shape\": 2, \"text\": \"" + QByteArray::fromStdString(f) +
                "\"}\n");
  EXPECT_EQ(Import({"--dump-text", deck}).out,
            QByteArray::fromStdString(f + f + "a," + f + "b\r\n" + f + "\r\n"));
}

TEST_F(TextOutputTest, JsonlGivesEveryShapeWithATextFrameWhereItStands) {
  const QString deck =
      Deck("deck.pptx",
           {test::PictureXml() + test::TextBox({"Sales", "a\"b\\c"}), "",
            test::TextBox({""}) + test::SpXml({test::Run("x") + "<a:br/>" + test::Run("y\tz")})});
  const QString broken = Out("broken.pptx");
  test::WriteBytes(broken, "not a deck");
  const Result result = Import({"--format", "jsonl", deck, broken});
  EXPECT_EQ(result.status, 1);
  const QByteArray file = "{\"file\": \"" + deck.toUtf8() + "\", ";
  EXPECT_EQ(result.out, file + "\"slide\": 1, \"shape\": 2, \"text\": \"Sales\\na\\\"b\\\\c\"}\n" +
                            file + "\"slide\": 3, \"shape\": 1, \"text\": \"\"}\n" + file +
                            "\"slide\": 3, \"shape\": 2, \"text\": \"x\\u000by\\tz\"}\n");
  EXPECT_EQ(result.err.count('\n'), 1);
  EXPECT_TRUE(result.err.startsWith("tabulon-import: " + broken + ": "));
}

// A table frame of three grid columns; each row is the inner XML of its a:tr.
std::string TableFrame(const std::vector<std::string>& rows) {
  std::string xml =
      R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="T"/><p:cNvGraphicFramePr/>)"
      R"(<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData)"
      R"( uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblGrid>)"
      R"(<a:gridCol w="100"/><a:gridCol w="100"/><a:gridCol w="100"/></a:tblGrid>)";
  for (const std::string& row : rows) xml += "<a:tr h=\"1\">" + row + "</a:tr>";
  return xml + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

std::string TableCell(const std::vector<std::string>& paragraphs,
                      const std::string& attributes = "") {
  std::string tc = "<a:tc " + attributes + "><a:txBody><a:bodyPr/>";
  for (const std::string& p : paragraphs)
    tc += p.empty() ? "<a:p/>" : "<a:p>" + test::Run(p) + "</a:p>";
  return tc + "</a:txBody></a:tc>";
}

TEST_F(TextOutputTest, TablesAreGridsWhateverTheSplit) {
  // A 3x3 table: a cell holding the split character, a merge across and one
  // down, a cell of two paragraphs and a soft break; text frames around it.
  const std::string table = TableFrame({
      TableCell({"Region"}) + TableCell({"Sales, net"}) + TableCell({"Notes"}),
      TableCell({"North"}, R"(gridSpan="2")") + TableCell({"covered"}, R"(hMerge="1")") +
          TableCell({"first", "second"}, R"(rowSpan="2")"),
      TableCell({"South east"}) + TableCell({""}) + TableCell({"covered"}, R"(vMerge="1")"),
  });
  const QString deck =
      Deck("table.pptx", {test::TextBox({"a, b"}) + table + test::TextBox({"c d, e"})});
  const QString split = "--split=comma";
  EXPECT_EQ(Import({"--format", "csv", split, "--include", "tables", deck}).out,
            "a, b,\r\n"
            "Region,\"Sales, net\",Notes\r\n"
            "North,,\"first\nsecond\"\r\n"
            "South east,,\r\n"
            "c d, e,\r\n");
  // Without tables, the table gives nothing and the bytes are those of before.
  EXPECT_EQ(Import({"--format", "csv", split, deck}).out, "a, b\r\nc d, e\r\n");
  // The workbook has the same grid, in both layouts.
  for (const bool perSheet : {false, true}) {
    SCOPED_TRACE(perSheet ? "per sheet" : "single sheet");
    const QString xlsx = Out("grid.xlsx");
    const QString csv = Out("grid.csv");
    const QStringList common = {"--force", "--split=space", "--include", "tables", "-o"};
    ASSERT_EQ(Import(common + QStringList{xlsx, deck} +
                     (perSheet ? QStringList{"--per-sheet"} : QStringList{}))
                  .status,
              0);
    ASSERT_EQ(Import(common + QStringList{csv, deck}).status, 0);
    EXPECT_EQ(TrimmedRows(ParseCsv(ReadAll(csv))), test::ReadXlsx(xlsx).sheets[0].grid());
  }
  // jsonl keeps one record per cell that holds text of its own.
  const QByteArray jsonl = Import({"--format", "jsonl", "--include", "tables", deck}).out;
  EXPECT_EQ(jsonl.count("\"kind\": \"table\""), 7);
  EXPECT_TRUE(jsonl.contains("\"row\": 2, \"column\": 3, \"text\": \"first\\nsecond\"}"));
}

TEST_F(TextOutputTest, HiddenSlidesAndPlaceholderRolesAreMarkedAndCanBeSkipped) {
  using test::SpXml;
  auto placeholder = [](const std::string& ph, const std::string& text) {
    return SpXml({test::Run(text)}, ph);
  };
  test::PptxOptions options;
  options.slideAttributes = {R"(show="0")", ""};
  const QString deck = test::WriteDeck(
      dir_, "roles.pptx",
      test::Pptx({placeholder(R"(<p:ph type="ctrTitle"/>)", "Hidden title"),
                  placeholder(R"(<p:ph type="subTitle" idx="1"/>)", "Sub") +
                      placeholder(R"(<p:ph idx="2"/>)", "Body") + test::TextBox({"Box"}) +
                      placeholder(R"(<p:ph type="dt" idx="3"/>)", "1/2/2024")},
                 options));
  const QByteArray file = "{\"file\": \"" + deck.toUtf8() + "\", ";
  EXPECT_EQ(Import({"--format", "jsonl", deck}).out,
            file +
                "\"slide\": 1, \"hidden\": true, \"shape\": 1, \"placeholder\": \"title\", "
                "\"text\": \"Hidden title\"}\n" +
                file +
                "\"slide\": 2, \"shape\": 1, \"placeholder\": \"subtitle\", "
                "\"text\": \"Sub\"}\n" +
                file +
                "\"slide\": 2, \"shape\": 2, \"placeholder\": \"body\", "
                "\"text\": \"Body\"}\n" +
                file + "\"slide\": 2, \"shape\": 3, \"text\": \"Box\"}\n" + file +
                "\"slide\": 2, \"shape\": 4, \"placeholder\": \"other\", "
                "\"text\": \"1/2/2024\"}\n");
  // Left out in every format; the slide numbers stay those of the deck.
  const QByteArray skipped = Import({"--format", "jsonl", "--skip-hidden", deck}).out;
  EXPECT_FALSE(skipped.contains("Hidden"));
  EXPECT_TRUE(skipped.startsWith(file + "\"slide\": 2, \"shape\": 1,"));
  EXPECT_EQ(Import({"--format", "csv", "--skip-hidden", deck}).out,
            "Sub\r\nBody\r\nBox\r\n1/2/2024\r\n");
  EXPECT_EQ(Import({"--skip-hidden", "--dump-text", deck}).out,
            "Sub\r\nBody\r\nBox\r\n1/2/2024\r\n");
  EXPECT_EQ(Import({"--format", "csv", deck}).out,
            "Hidden title\r\nSub\r\nBody\r\nBox\r\n1/2/2024\r\n");
}

using test::CorpusDir;

// Every deck of the corpus: the text of its jsonl records, each paragraph
// break turned back into CR and each record followed by CR LF, is exactly
// the text --dump-text gives; a deck that cannot be read gives no records
// and one line on standard error.
TEST(TextOutputCorpus, JsonlTextOfEveryDeckIsItsExactText) {
  ASSERT_TRUE(test::CorpusPresent());
  const Result result = Import({"--format", "jsonl", CorpusDir()});
  std::map<QString, QString> joined;
  for (const QByteArray& line : result.out.split('\n')) {
    if (line.isEmpty()) continue;
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(line, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    // file, slide, shape and text; a placeholder's role and a hidden
    // slide's mark where they apply.
    ASSERT_EQ(record.size(), 4 + record.contains("placeholder") + record.contains("hidden"))
        << line.toStdString();
    joined[record["file"].toString()] +=
        record["text"].toString().replace('\n', '\r') + QStringLiteral("\r\n");
  }
  int readable = 0;
  int unreadable = 0;
  for (const QString& path : test::CorpusDecks()) {
    SCOPED_TRACE(path.toStdString());
    try {
      const QString text = GetPowerPointText(path);
      ++readable;
      EXPECT_EQ(joined[path], text);
    } catch (const Failure&) {
      ++unreadable;
      EXPECT_EQ(joined.count(path), 0u);
      EXPECT_EQ(result.err.count("tabulon-import: " + path + ": "), 1);
    }
  }
  EXPECT_GT(readable, 30);
  EXPECT_GT(unreadable, 0);
  EXPECT_EQ(result.err.count('\n'), unreadable) << result.err.toStdString();
  EXPECT_EQ(result.status, 1);
}

TEST(TextOutputCorpus, EveryNumberOfThreadsWritesTheSameBytes) {
  ASSERT_TRUE(test::CorpusPresent());
  QTemporaryDir dir;
  for (const QString format : {"xlsx", "csv", "jsonl"}) {
    for (const QStringList& layout : {QStringList{}, QStringList{"--per-sheet"}}) {
      if (format != "xlsx" && !layout.isEmpty()) continue;
      SCOPED_TRACE((format + " " + layout.join(' ')).toStdString());
      QByteArray first;
      for (const QString jobs : {"1", "4", "2"}) {
        const QString out = dir.filePath("out-" + jobs + "." + format);
        const Result result =
            Import(QStringList{"-j", jobs, "-o", out} + layout + QStringList{CorpusDir()});
        EXPECT_EQ(result.status, 1) << "the corpus holds unreadable decks";
        const QByteArray bytes = ReadAll(out);
        EXPECT_GT(bytes.size(), 1000);
        if (first.isNull()) {
          first = bytes;
        } else {
          EXPECT_TRUE(bytes == first) << "-j " << jobs.toStdString() << " differs from -j 1";
        }
      }
    }
  }
}

}  // namespace
}  // namespace tabulon
