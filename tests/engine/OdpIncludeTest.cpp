// OpenDocument decks read with groups, tables and notes included, and flat
// OpenDocument presentations (.fodp): what each kind gives, in which order and
// where, what a plain reading still gives, the limits, and how a file's
// content (not its name) decides between the zip and the flat reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/deck/DeckTexts.h"
#include "engine/deck/TextRecords.h"
#include "support/DeckBuilder.h"
#include "support/TestPaths.h"

namespace tabulon {
namespace {

using test::Odp;
using test::OdpTextFrame;

// Each check builds slide XML from the small builders below, wraps it with Odp into a zipped
// package or with Flat into one flat document, and writes it into a temporary directory. It then
// reads the file with ReadPresentation, GetPowerPointText or ReadPresentationBytes. Describe turns
// what a reading collected into one line per text, so a whole expected result fits in one string,
// and FailureOf captures the description of a reading that must throw. kAll asks for groups,
// tables and notes at once.
const Include kAll{true, true, true};

// Every text a reading gives, one line each: "slide/shape kind where: text",
// where a group member shows its path, a cell its row and column, and a notes
// text the placeholder's position on the notes page.
std::string Describe(const Deck& deck, const Include& include) {
  // Lines are appended in the order ForEachText visits the items, so the expected strings also fix
  // the order in which kinds come out.
  std::string out;
  ForEachText(deck, include, [&out](const DeckTextItem& item) {
    out += std::to_string(item.slide) + '/' + std::to_string(item.shape);
    // A plain top-level frame has no kind word, so it prints as "1/1: a"; a null kind leaves the
    // line with no word.
    if (const char* kind = TextRecordKind(item.kind)) out += std::string(" ") + kind;
    // The first path index follows a space and the others follow dots, so the path {2, 2, 1}
    // prints as " 2.2.1".
    for (std::size_t i = 0; i < item.path.size(); ++i) {
      out += (i == 0 ? ' ' : '.') + std::to_string(item.path[i]);
    }
    // Row 0 marks a text that is not a table cell, so rows and columns are only printed from r1
    // on.
    if (item.row != 0) out += " r" + std::to_string(item.row) + 'c' + std::to_string(item.column);
    out += ": " + item.text->toStdString() + '\n';
  });
  return out;
}

// One frame holding one paragraph, with any extra attributes put verbatim into the frame's start
// tag.
std::string Frame(const std::string& text, const std::string& attributes = "") {
  return OdpTextFrame({text}, attributes);
}

// The table is given one column declaration, and the rows are inserted as written. An image
// follows the table inside the same frame, so a table frame also holds a picture that must not be
// mistaken for text.
std::string Table(const std::string& rows) {
  return "<draw:frame><table:table><table:table-column/>" + rows +
         R"(</table:table><draw:image xlink:href="Pictures/preview.svm"/></draw:frame>)";
}

// An empty text gives a cell with no paragraph at all, yet such a cell is still listed, with empty
// text, as "r2c2: ".
std::string Cell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell " + attributes + ">" +
         (text.empty() ? "" : "<text:p>" + text + "</text:p>") + "</table:table-cell>";
}

// The page thumbnail comes first, so it takes position 1 on the notes page and the first text
// shape after it is counted as 2.
std::string Notes(const std::string& shapes) {
  return R"(<presentation:notes><draw:page-thumbnail draw:page-number="1"/>)" + shapes +
         "</presentation:notes>";
}

// The kind becomes the presentation:class value. A kind such as `notes" draw:z-index="5` closes
// the quote itself and so adds a second attribute.
std::string NotesBody(const std::vector<std::string>& paragraphs,
                      const std::string& kind = "notes") {
  return OdpTextFrame(paragraphs, R"(presentation:class=")" + kind + '"');
}

// One slide XML string per page, what to include, and the exact Describe output expected; name
// only labels the trace.
struct Case {
  const char* name;
  std::vector<std::string> pages;
  Include include;
  std::string expected;
};

// In GroupsInGroups the outer group is shape 2. Its custom shape is member 2.1 and its inner group
// is 2.2, which holds n1 at 2.2.1 and an empty line at 2.2.2. The image frame is 2.3 and m4 is
// 2.4. Members without text keep their numbers but give no line. In GroupMembersInTheirZOrder,
// z-index 3 sorts before z-index 5 whatever the document order.
const std::vector<Case>& Cases() {
  // In the table case the merged header cell is r1c1, its covered neighbour is skipped, and c13
  // stays at column 3. Row 3 is only covered cells and gives nothing. The row repeated twice
  // becomes rows 4 and 5, each with two x cells and a list cell whose paragraphs join with \r. A
  // table inside a group is read only when both groups and tables are asked for, and a group left
  // unread still counts as shape 1, so the top table is shape 2.
  static const std::vector<Case> cases = {
      {"GroupsInGroups",
       {Frame("a") +
        "<draw:g><draw:custom-shape><text:p>m1</text:p></draw:custom-shape>"
        "<draw:g>" +
        Frame("n1") +
        R"(<draw:line><text:p/></draw:line></draw:g><draw:frame><draw:image/></draw:frame>)" +
        Frame("m4") + "</draw:g>" + Frame("b")},
       {.groups = true},
       "1/1: a\n1/2 group 2.1: m1\n1/2 group 2.2.1: n1\n1/2 group 2.4: m4\n1/3: b\n"},
      {"GroupMembersInTheirZOrder",
       {"<draw:g>" + Frame("front", R"(draw:z-index="5")") + Frame("back", R"(draw:z-index="3")") +
        "</draw:g>"},
       {.groups = true},
       "1/1 group 1.1: back\n1/1 group 1.2: front\n"},
      {"MergedCoveredEmptyAndRepeatedCells",
       {Table("<table:table-header-rows><table:table-row>" +
              Cell("merged", R"(table:number-columns-spanned="2")") +
              "<table:covered-table-cell/>" + Cell("c13") +
              "</table:table-row></table:table-header-rows>"
              "<table:table-rows><table:table-row>" +
              Cell("<text:span>c21</text:span>") + Cell("") +
              Cell("tall", R"(table:number-rows-spanned="2")") +
              "</table:table-row><table:table-row>"
              R"(<table:covered-table-cell table:number-columns-repeated="2"/>)" +
              "<table:covered-table-cell/></table:table-row></table:table-rows>"
              R"(<table:table-row table:number-rows-repeated="2">)" +
              Cell("x", R"(table:number-columns-repeated="2")") +
              "<table:table-cell><text:list><text:list-item><text:p>p1</text:p></text:list-item>"
              "</text:list><text:p>p2</text:p></table:table-cell></table:table-row>")},
       {.tables = true},
       "1/1 table r1c1: merged\n1/1 table r1c3: c13\n1/1 table r2c1: c21\n1/1 table r2c2: \n"
       "1/1 table r2c3: tall\n1/1 table r4c1: x\n1/1 table r4c2: x\n1/1 table r4c3: p1\rp2\n"
       "1/1 table r5c1: x\n1/1 table r5c2: x\n1/1 table r5c3: p1\rp2\n"},
      {"TableInsideAGroup",
       {Frame("t") + "<draw:g>" + Frame("m") +
        Table("<table:table-row>" + Cell("g1") + Cell("g2") + "</table:table-row>") + "</draw:g>"},
       kAll,
       "1/1: t\n1/2 group 2.1: m\n1/2 table 2.2 r1c1: g1\n1/2 table 2.2 r1c2: g2\n"},
      {"TableInsideAGroupWithGroupsOnly",
       {"<draw:g>" + Frame("m") + Table("<table:table-row>" + Cell("g1") + "</table:table-row>") +
        "</draw:g>"},
       {.groups = true},
       "1/1 group 1.1: m\n"},
      {"GroupWithTablesOnly",
       {"<draw:g>" + Table("<table:table-row>" + Cell("g1") + "</table:table-row>") + "</draw:g>" +
        Table("<table:table-row>" + Cell("top") + "</table:table-row>")},
       {.tables = true},
       "1/2 table r1c1: top\n"},
      {"NotesOfSeveralParagraphsAndASlideWithoutNotes",
       {Frame("s1") + Notes(NotesBody({"first", "", "<text:span>third</text:span>"})), Frame("s2")},
       {.notes = true},
       "1/1: s1\n1/2 notes: first\r\rthird\n2/1: s2\n"},
      {"NotesTakeTheBodyOnly",
       {Notes(
           NotesBody({"h"}, "header") + Frame("loose box") + NotesBody({"body"}) +
           NotesBody({"f"}, "footer") + NotesBody({"d"}, "date-time") +
           NotesBody({"#"}, "page-number") +
           R"(<draw:frame presentation:class="notes"><draw:image/></draw:frame>)" + R"(<draw:g>)" +
           NotesBody({"grouped"}) + "</draw:g>" +
           R"(<draw:frame presentation:class="notes" presentation:placeholder="true"><draw:text-box/></draw:frame>)")},
       kAll,
       "1/4 notes: body\n1/10 notes: \n"},
      {"NotesPageInZOrder",
       {Notes(NotesBody({"body"}, R"(notes" draw:z-index="5)") +
              R"(<draw:page-thumbnail draw:z-index="1"/>)")},
       {.notes = true},
       "1/3 notes: body\n"},
      {"NothingAskedForGivesTheTopLevelFramesOnly",
       {Frame("a") + "<draw:g>" + Frame("m") + "</draw:g>" +
        Table("<table:table-row>" + Cell("c") + "</table:table-row>") + Notes(NotesBody({"n"}))},
       {},
       "1/1: a\n"},
  };
  // Notes lines follow the slide's own shapes, and their shape number is the position on the notes
  // page. In NotesTakeTheBodyOnly, the body is 4 after the thumbnail, header and loose box. Only
  // the last placeholder frame, at 10, gives another line: the image frame and the grouped body
  // give none.
  return cases;
}

TEST(OdpInclude, EachKindInItsPlace) {
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Numbered names give each case its own file inside the one directory.
    const QString path = test::WriteDeck(dir, QStringLiteral("deck%1.odp").arg(++n), Odp(c.pages));
    EXPECT_EQ(Describe(ReadPresentation(path, {}, c.include), c.include), c.expected);
  }
}

// A reading that asks for nothing collects nothing: no members, no cells, no
// notes, only the kinds.
TEST(OdpInclude, PlainReadingCollectsNothingMore) {
  // A group, a table, a frame and notes on one slide, read with no Include at all.
  QTemporaryDir dir;
  const QString path =
      test::WriteDeck(dir, "plain.odp",
                      Odp({"<draw:g>" + Frame("m") + "</draw:g>" +
                           Table("<table:table-row>" + Cell("c") + "</table:table-row>") +
                           Frame("a") + Notes(NotesBody({"n"}))}));
  const Deck deck = ReadPresentation(path);
  ASSERT_EQ(deck.slides.size(), 1u);
  const Slide& slide = deck.slides[0];
  EXPECT_TRUE(slide.notes.empty());
  ASSERT_EQ(slide.shapes.size(), 3u);
  // Shapes are still classified by kind even though their contents were not collected.
  EXPECT_EQ(slide.shapes[0].kind, Shape::Kind::Group);
  EXPECT_EQ(slide.shapes[1].kind, Shape::Kind::Table);
  EXPECT_EQ(slide.shapes[2].kind, Shape::Kind::Other);
  for (const Shape& shape : slide.shapes) {
    EXPECT_TRUE(shape.members.empty());
    EXPECT_TRUE(shape.cells.empty());
  }
  // DeckText gives only the top-level frame text, each ending in \r\n.
  EXPECT_EQ(DeckText(deck), QStringLiteral("a\r\n"));
  // Reading with kAll but calling DeckText without an Include still gives only "a", so included
  // kinds appear only when the text is also asked for them.
  EXPECT_EQ(DeckText(ReadPresentation(path, {}, kAll)), QStringLiteral("a\r\n"));
}

// Runs `read`, which must fail, and gives its description.
template <typename Read>
QString FailureOf(Read&& read) {
  // Only Failure is caught, and any other exception passes through. When nothing is thrown, a
  // non-fatal expectation failure is recorded and an empty string comes back, so the callers'
  // contains and endsWith checks fail as well.
  try {
    read();
  } catch (const Failure& failure) {
    return failure.description();
  }
  ADD_FAILURE() << "no failure";
  return {};
}

TEST(OdpInclude, LimitsOfNestingAndCells) {
  QTemporaryDir dir;
  // Wraps one frame in depth nested groups, so the frame sits at depth + 1 in the path.
  const auto nested = [](int depth) {
    std::string page;
    for (int i = 0; i < depth; ++i) page += "<draw:g>";
    page += Frame("deep");
    for (int i = 0; i < depth; ++i) page += "</draw:g>";
    return page;
  };
  const QString deep = test::WriteDeck(dir, "deep.odp", Odp({nested(65)}));
  const QString deepest = test::WriteDeck(dir, "deepest.odp", Odp({nested(64)}));
  // Past 64 levels the groups stay, without their members, and the deck
  // lists them as left out; the rest of the slide is read.
  const QString deepBeside = test::WriteDeck(
      dir, "deep-beside.odp", Odp({Frame("before") + nested(65) + nested(66) + Frame("after")}));
  const Deck read = ReadPresentation(deepBeside, {}, {.groups = true});
  EXPECT_EQ(read.leftOut,
            (std::vector<LeftOut>{{1, LeftOut::What::DeepGroups, LeftOut::Why::TooDeep}}));
  EXPECT_EQ(Describe(read, {.groups = true}), "1/1: before\n1/4: after\n");
  // A plain reading never walks group members, so 65 levels give one shape and nothing left out.
  EXPECT_EQ(ReadPresentation(deep).slides[0].shapes.size(), 1u);
  EXPECT_TRUE(ReadPresentation(deep).leftOut.empty());
  // The outer group is shape 1. Each of the 63 inner groups and the frame adds one ".1", which
  // makes 64 repeats in all.
  std::string path = "1/1 group 1";
  for (int i = 0; i < 64; ++i) path += ".1";
  const Deck deepest64 = ReadPresentation(deepest, {}, {.groups = true});
  EXPECT_EQ(Describe(deepest64, {.groups = true}), path + ": deep\n");
  EXPECT_TRUE(deepest64.leftOut.empty());

  // Repeats stand for as many cells, each counted against the deck's limits.
  const QString wide = test::WriteDeck(
      dir, "wide.odp",
      Odp({Table(R"(<table:table-row table:number-rows-repeated="2000">)" +
                 Cell("w", R"(table:number-columns-repeated="1000")") + "</table:table-row>")}));
  EXPECT_TRUE(FailureOf([&] {
                ReadPresentation(wide, {}, {.tables = true});
              }).contains(QLatin1String("more than 1000000 shapes")));
  // Without tables the table frame gives no text, and the repeats are never expanded, so no
  // failure is raised.
  EXPECT_EQ(DeckText(ReadPresentation(wide)), QString());
  // This repeat count is larger than a 64-bit integer can hold, and it must still end in the same
  // shape limit.
  const QString huge = test::WriteDeck(
      dir, "huge.odp",
      Odp({Table("<table:table-row>" +
                 Cell("w", R"(table:number-columns-repeated="99999999999999999999")") +
                 "</table:table-row>")}));
  EXPECT_TRUE(FailureOf([&] {
                ReadPresentation(huge, {}, {.tables = true});
              }).contains(QLatin1String("more than 1000000 shapes")));
}

// ---- Flat presentations ---------------------------------------------------------

std::string Flat(const std::vector<std::string>& pages,
                 const std::string& mime = "application/vnd.oasis.opendocument.presentation") {
  // The master page holds a frame with the text "master". None of the expected texts include it,
  // so only draw:page content is read. The mimetype attribute is what FlatOdp checks set to
  // another type or leave empty.
  std::string out =
      std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<office:document" +
      test::kOdfNamespaces + R"( office:version="1.3" office:mimetype=")" + mime +
      R"("><office:master-styles><style:master-page xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0">)" +
      Frame("master") + "</style:master-page></office:master-styles>" +
      "<office:body><office:presentation>";
  for (const std::string& page : pages) out += "<draw:page>" + page + "</draw:page>";
  return out + "</office:presentation></office:body></office:document>";
}

// Writes the bytes unchanged, so the content sets the format while the name can be anything.
QString Write(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
  const QString path = dir.filePath(name);
  test::WriteBytes(path, QByteArray::fromStdString(bytes));
  return path;
}

// A flat presentation reads by the same rules as its package, whatever its
// name; a package named .fodp reads as a package.
TEST(FlatOdp, ContentDecidesNotTheName) {
  QTemporaryDir dir;
  const std::vector<std::string> pages = {
      Frame("a") + "<draw:g>" + Frame("m") + "</draw:g>" + Notes(NotesBody({"n"})), Frame("b")};
  const std::string flat = Flat(pages);
  const QString expected = QStringLiteral("a\r\nb\r\n");
  // With kAll, slide 1 gives its frame, then its group member, then its notes, before slide 2's
  // frame.
  const QString expectedAll = QStringLiteral("a\r\nm\r\nn\r\nb\r\n");
  // Flat content under a flat name, a package name, another format's name and no extension must
  // all read the same way.
  for (const QString& name : {QStringLiteral("deck.fodp"), QStringLiteral("renamed.odp"),
                              QStringLiteral("renamed.pptx"), QStringLiteral("no-extension")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = Write(dir, name, flat);
    EXPECT_EQ(GetPowerPointText(path), expected);
    EXPECT_EQ(GetPowerPointText(path, kAll), expectedAll);
  }
  // A zipped package named .fodp must still be opened as a package.
  const QString zipped = test::WriteDeck(dir, "zipped.fodp", Odp(pages));
  EXPECT_EQ(GetPowerPointText(zipped, kAll), expectedAll);
  // A byte order mark may come before the XML declaration, and white space
  // before the root when there is no declaration.
  EXPECT_EQ(GetPowerPointText(Write(dir, "bom.fodp", "\xEF\xBB\xBF" + flat)), expected);
  // substr(38) drops the 38-character XML declaration, leaving the newline and the root element.
  EXPECT_EQ(GetPowerPointText(Write(dir, "spaced.fodp", " \r\n\t" + flat.substr(38))), expected);
  // The same flat bytes read from memory under a name, with kAll.
  const Deck fromBytes = ReadPresentationBytes(flat.data(), flat.size(), "mail/deck.fodp", kAll);
  EXPECT_EQ(DeckText(fromBytes, kAll), expectedAll);
}

// A flat presentation saved as UTF-16 reads as its UTF-8 twin in either byte
// order, with a byte order mark or without one, from a file or from memory.
TEST(FlatOdp, Utf16ReadsInEitherByteOrder) {
  QTemporaryDir dir;
  std::string flat = Flat({Frame("caf\xC3\xA9 \xF0\x9F\x8E\xB2"), Frame("b")});
  // The declaration is changed to name UTF-16 so that it agrees with the bytes written below.
  flat.replace(flat.find("UTF-8"), 5, "UTF-16");
  // fromStdString decodes the UTF-8 into UTF-16 units, which are then written out byte by byte.
  const QString text = QString::fromStdString(flat);
  const QString expected = QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB2\r\nb\r\n");
  struct Case {
    const char* name;
    bool bigEndian;
    bool mark;
  };
  const Case cases[] = {{"le-bom.fodp", false, true},
                        {"be-bom.fodp", true, true},
                        {"le.fodp", false, false},
                        {"be.fodp", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FE FF marks big-endian and FF FE marks little-endian. Without the mark, the reader has to
    // tell the order from the content alone.
    std::string bytes = c.mark ? (c.bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const QChar unit : text) {
      // Each 16-bit unit is split into its high and low byte and written in the case's order.
      const auto high = static_cast<char>(unit.unicode() >> 8);
      const auto low = static_cast<char>(unit.unicode() & 0xFF);
      bytes += c.bigEndian ? high : low;
      bytes += c.bigEndian ? low : high;
    }
    EXPECT_EQ(GetPowerPointText(Write(dir, QString::fromLatin1(c.name), bytes)), expected);
    const Deck fromBytes = ReadPresentationBytes(bytes.data(), bytes.size(), "mail/deck.fodp");
    EXPECT_EQ(DeckText(fromBytes, {}), expected);
  }
}

TEST(FlatOdp, OtherXmlIsNotAPresentation) {
  QTemporaryDir dir;
  struct Failing {
    const char* name;
    std::string bytes;
    const char* problem;
  };
  // A flat text document is reported by its mimetype, and HTML or an empty mimetype by the generic
  // message. A DOCTYPE with an entity is refused as unreadable XML. A file cut at 900 bytes counts
  // as damaged. 2000 spaces before the declaration stop the file from being recognised in any
  // format.
  const Failing cases[] = {
      {"text.fodp", Flat({Frame("t")}, "application/vnd.oasis.opendocument.text"),
       "is not a presentation: it is a flat OpenDocument file of the type "
       "application/vnd.oasis.opendocument.text."},
      {"html.fodp", "<html><body>deck</body></html>",
       "is not a presentation: it is an XML file but not an OpenDocument presentation."},
      {"nomime.fodp", Flat({Frame("t")}, ""),
       "is not a presentation: it is an XML file but not an OpenDocument presentation."},
      {"broken-start.fodp", "<<not xml", "is not a presentation: it is not readable XML ("},
      {"doctype.fodp",
       R"(<?xml version="1.0"?><!DOCTYPE office:document [<!ENTITY x "y">]>)" + Flat({}).substr(38),
       "is not a presentation: it is not readable XML ("},
      {"cut.fodp", Flat({Frame("t")}).substr(0, 900), "is damaged: it is not readable XML ("},
      {"spaces.fodp", std::string(2000, ' ') + Flat({}), "in no format a presentation"},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(dir, QString::fromLatin1(c.name), c.bytes);
    const QString description = FailureOf([&] { GetPowerPointText(path); });
    // Each description must begin with the file path followed by a space, before the problem text.
    EXPECT_TRUE(description.startsWith(path + ' ')) << description.toStdString();
    EXPECT_TRUE(description.contains(QLatin1String(c.problem))) << description.toStdString();
  }
}

// A flat file larger than all the parts a package may inflate is refused
// before it is read (the file is sparse: it takes no room on disk).
TEST(FlatOdp, SizeIsCappedBeforeReading) {
  QTemporaryDir dir;
  const QString path = Write(dir, "huge.fodp", "<office:document/>");
  // 512 << 20 is 536,870,912 bytes, and one byte more goes past the cap.
  ASSERT_TRUE(QFile::resize(path, (qint64{512} << 20) + 1));
  EXPECT_TRUE(FailureOf([&] { GetPowerPointText(path); })
                  .endsWith(QLatin1String(" is too large to read: it is an XML file of more than "
                                          "512 MB.")));
}

// A flat file is parsed piece by piece as it is read: a comment or a tag that
// spans many pieces reads as any other, one too long to hold is refused as
// too large rather than read whole.
TEST(FlatOdp, TokensSpanningPiecesRead) {
  QTemporaryDir dir;
  // A 5 MB comment and a 3 MB attribute value are each below the 32 MB token limit but larger than
  // one piece, so they test tokens spanning pieces.
  const std::string comment = "<!--" + std::string(5 << 20, 'c') + "-->";
  const std::string attribute =
      R"(<draw:frame svg:x=")" + std::string(3 << 20, 'x') +
      R"("><draw:text-box><text:p>b</text:p></draw:text-box></draw:frame>)";
  const QString path = Write(dir, "long.fodp", Flat({comment + Frame("a") + attribute}));
  EXPECT_EQ(GetPowerPointText(path), QStringLiteral("a\r\nb\r\n"));
  // (32 << 20) + 1 is 33,554,433 characters, one over the token limit. It is refused from a file
  // and from memory with the same message ending.
  const std::string huge = Flat({"<!--" + std::string((32 << 20) + 1, '.') + "-->"});
  const QString hugePath = Write(dir, "huge-comment.fodp", huge);
  const QString expected =
      QStringLiteral(" is too large to read: it holds a tag or comment of more than 32 MB.");
  EXPECT_TRUE(FailureOf([&] { GetPowerPointText(hugePath); }).endsWith(expected));
  EXPECT_TRUE(FailureOf([&] {
                ReadPresentationBytes(huge.data(), huge.size(), "huge.fodp");
              }).endsWith(expected));
}

// The same deck saved by LibreOffice as .odp and, from that, as .fodp gives
// the same texts, with and without the included kinds.
TEST(FlatOdp, LibreOfficeFlatSaveReadsAsItsPackage) {
  const QString fixtures = test::SourceDir() + QStringLiteral("/tests/engine/fixtures/");
  const QString odp = fixtures + QStringLiteral("include-kinds.odp");
  const QString fodp = fixtures + QStringLiteral("include-kinds.fodp");
  // The plain reading and the kAll reading are compared across the two fixtures.
  for (const Include& include : {Include{}, kAll}) {
    EXPECT_EQ(Describe(ReadPresentation(fodp, {}, include), include),
              Describe(ReadPresentation(odp, {}, include), include));
  }
  // Slide 2's notes give an empty line, which shows that an empty notes placeholder is still
  // listed.
  EXPECT_EQ(Describe(ReadPresentation(fodp, {}, kAll), kAll),
            "1/1: Groups and tables\n"
            "1/2 group 2.1: outer member\n"
            "1/2 group 2.2.1: inner one\rsecond line\n"
            "1/2 group 2.2.2: inner two\n"
            "1/3 table r1c1: merged\n1/3 table r1c3: c13\n1/3 table r2c1: c21\rpara\n"
            "1/3 table r2c2: \n1/3 table r2c3: tall\n1/3 table r3c1: c31\n1/3 table r3c2: c32\n"
            "1/2 notes: first note\rsecond note\n"
            "2/1: no notes here\n"
            "2/2 group 2.1: group with table\n2/2 table 2.2 r1c1: g1\n2/2 table 2.2 r1c2: g2\n"
            "2/2 notes: \n");
}

}  // namespace
}  // namespace tabulon
