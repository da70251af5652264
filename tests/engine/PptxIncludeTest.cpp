// What the .pptx-family reader gives beyond the text frames of top-level
// shapes when it is asked to: the members of groups, the cells of tables, the
// title and data of charts, the nodes of SmartArt diagrams and the body text
// of notes pages, each where the walk over a deck's texts puts it; and
// nothing of it when it is not asked. What it always gives besides: hidden
// slides and the roles of placeholders.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/deck/DeckTexts.h"
#include "engine/deck/LeftOut.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

using test::Pptx;
using test::Run;
using test::SpXml;
using test::TextBox;
using test::ZipEntry;

constexpr Include kAll{true, true, true};
constexpr Include kEverything{true, true, true, true, true};

std::string Group(const std::string& members) {
  return R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="G"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
         R"(<p:grpSpPr/>)" +
         members + "</p:grpSp>";
}

std::string Frame(const std::string& uri, const std::string& data, const std::string& nvPr = "") {
  return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="T"/><p:cNvGraphicFramePr/>)"
         R"(<p:nvPr>)" +
         nvPr + R"(</p:nvPr></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData uri=")" + uri +
         R"(">)" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
}

const std::string kTableUri = "http://schemas.openxmlformats.org/drawingml/2006/table";

// A table: each row is the inner XML of its a:tr.
std::string Table(const std::vector<std::string>& rows) {
  std::string tbl = R"(<a:tbl><a:tblPr firstRow="1"/><a:tblGrid>)";
  for (int i = 0; i < 3; ++i) tbl += R"(<a:gridCol w="100"/>)";
  tbl += "</a:tblGrid>";
  for (const std::string& row : rows) tbl += R"(<a:tr h="370840">)" + row + "</a:tr>";
  return Frame(kTableUri, tbl + "</a:tbl>");
}

// A cell with attributes and paragraphs (each one run; "" an empty one).
std::string Cell(const std::vector<std::string>& paragraphs, const std::string& attributes = "") {
  std::string tc =
      "<a:tc" + (attributes.empty() ? "" : " " + attributes) + "><a:txBody><a:bodyPr/>";
  for (const std::string& p : paragraphs) tc += p.empty() ? "<a:p/>" : "<a:p>" + Run(p) + "</a:p>";
  return tc + "</a:txBody><a:tcPr/></a:tc>";
}

// A grid of three columns: merges across and down, with and without the
// marks on the covered cells, an empty cell and one without a text body.
const std::string kMergedTable = Table({
    Cell({"a"}, R"(gridSpan="2")") + Cell({"covered"}, R"(hMerge="1")") +
        Cell({"c"}, R"(rowSpan="2")"),
    Cell({""}) + Cell({"e1", "e2"}) + Cell({"covered"}, R"(vMerge="true")"),
    Cell({"g"}, R"(gridSpan="2" rowSpan="2")") + Cell({"unmarked"}) + "<a:tc/>",
    Cell({"unmarked"}) + Cell({"unmarked"}) + Cell({"i"}),
});

// A placeholder of a notes page; paragraphs as in SpXml.
std::string Placeholder(const std::string& type, const std::vector<std::string>& paragraphs) {
  return SpXml(paragraphs, "<p:ph " + type + "/>");
}

// Gives the slide `slide` (from 1) of `entries` a notes page whose shape tree
// is `shapes`.
std::vector<ZipEntry> WithNotes(std::vector<ZipEntry> entries, int slide,
                                const std::string& shapes) {
  const std::string n = std::to_string(slide);
  entries.push_back(
      {"ppt/slides/_rels/slide" + n + ".xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout" Target="../slideLayouts/slideLayout1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide" Target="../notesSlides/notesSlide)" +
           n + R"(.xml"/></Relationships>)"});
  entries.push_back({"ppt/notesSlides/notesSlide" + n + ".xml",
                     std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                         "<p:notes" + test::kPmlNamespaces +
                         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
                         "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
                         shapes + "</p:spTree></p:cSld></p:notes>"});
  return entries;
}

// A notes page as the presentation application writes it: slide image, body
// with two paragraphs, slide number.
const std::string kNotesPage =
    Placeholder(R"(type="sldImg")", {}) +
    Placeholder(R"(type="body" idx="1")", {Run("n1"), Run("n2")}) +
    Placeholder(R"(type="sldNum" sz="quarter" idx="5")",
                {R"(<a:fld id="{1}" type="slidenum"><a:t>‹#›</a:t></a:fld>)"});

// Every text the walk gives, one per line: slide, shape, the group path, the
// cell, the kind and the text.
std::string Walk(const Deck& deck, const Include& include) {
  std::string out;
  ForEachText(deck, include, [&out](const DeckTextItem& item) {
    static const char* const kinds[] = {"shape", "group", "table", "notes", "chart", "smartart"};
    out += std::to_string(item.slide) + ":" + std::to_string(item.shape);
    if (!item.path.empty()) {
      out += " path";
      for (int p : item.path) out += " " + std::to_string(p);
    }
    if (item.row != 0) out += " r" + std::to_string(item.row) + "c" + std::to_string(item.column);
    if (item.level != 0) out += " l" + std::to_string(item.level);
    out += std::string(" ") + kinds[static_cast<int>(item.kind)] + " " + item.text->toStdString() +
           "\n";
  });
  return out;
}

struct IncludeCase {
  const char* name;
  std::vector<ZipEntry> package;
  Include include;
  std::string expected;
};

std::vector<IncludeCase> Cases() {
  const std::string nested =
      TextBox({"A"}) +
      Group(TextBox({"B"}) + Group(TextBox({"C"}) + test::PictureXml() + Group("")) +
            R"(<mc:AlternateContent><mc:Choice Requires="p14">)" + TextBox({"D"}) +
            "</mc:Choice><mc:Fallback>" + TextBox({"F"}) + "</mc:Fallback></mc:AlternateContent>") +
      TextBox({"E"});
  const std::string tableInGroup =
      Group(TextBox({"x"}) + Table({Cell({"t"}) + Cell({"u"})})) + TextBox({"y"});
  std::vector<IncludeCase> cases;
  cases.push_back({"GroupsInGroups",
                   Pptx({nested}),
                   {true, false, false},
                   "1:1 shape A\n1:2 path 2 1 group B\n1:2 path 2 2 1 group C\n"
                   "1:2 path 2 3 group D\n1:3 shape E\n"});
  cases.push_back(
      {"GroupsNotAsked", Pptx({nested}), {false, true, true}, "1:1 shape A\n1:3 shape E\n"});
  cases.push_back({"MergedCellsAndEmptyOnes",
                   Pptx({TextBox({"before"}) + kMergedTable}),
                   {false, true, false},
                   "1:1 shape before\n1:2 r1c1 table a\n1:2 r1c3 table c\n1:2 r2c1 table \n"
                   "1:2 r2c2 table e1\re2\n1:2 r3c1 table g\n1:2 r3c3 table \n1:2 r4c3 table i\n"});
  // A span past the grid covers the rest of it and nothing more; a span that
  // is not a positive number, or not one a number can hold, is one cell.
  cases.push_back(
      {"SpansBeyondTheGrid",
       Pptx({Table({Cell({"a"}, R"(gridSpan="99999999999999999999" rowSpan="-2")") + Cell({"b"}),
                    Cell({"c"}, R"(gridSpan="x" rowSpan="2147483647")") +
                        Cell({"d"}, R"(gridSpan="2147483647")") + Cell({"e"}),
                    Cell({"f"}) + Cell({"g"}) + Cell({"h"})})}),
       {false, true, false},
       "1:1 r1c1 table a\n1:1 r1c2 table b\n1:1 r2c1 table c\n1:1 r2c2 table d\n"
       "1:1 r3c2 table g\n1:1 r3c3 table h\n"});
  cases.push_back({"TableInGroup", Pptx({tableInGroup}), kAll,
                   "1:1 path 1 1 group x\n1:1 path 1 2 r1c1 table t\n1:1 path 1 2 r1c2 table u\n"
                   "1:2 shape y\n"});
  cases.push_back({"TableInGroupGroupsOnly",
                   Pptx({tableInGroup}),
                   {true, false, false},
                   "1:1 path 1 1 group x\n1:2 shape y\n"});
  cases.push_back(
      {"TableInGroupTablesOnly", Pptx({tableInGroup}), {false, true, false}, "1:2 shape y\n"});
  cases.push_back(
      {"OtherGraphicFramesGiveNothing",
       Pptx({Frame("http://schemas.openxmlformats.org/drawingml/2006/chart",
                   "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>no</a:t></a:r></a:p></a:txBody>"
                   "</a:tc></a:tr></a:tbl>")}),
       kAll, ""});
  cases.push_back({"NotesAfterTheSlidesShapesAndSlideWithoutNotes",
                   WithNotes(Pptx({TextBox({"s1"}), TextBox({"s2"})}), 1, kNotesPage), kAll,
                   "1:1 shape s1\n1:2 notes n1\rn2\n2:1 shape s2\n"});
  cases.push_back(
      {"NotesBodiesOnly",
       WithNotes(Pptx({""}), 1,
                 Placeholder(R"(type="hdr")", {Run("h")}) + TextBox({"free"}) +
                     Placeholder(R"(idx="3")", {Run("object")}) +
                     Placeholder(R"(type="body")", {""}) + Placeholder(R"(type="dt")", {Run("d")}) +
                     Placeholder(R"(type="ftr")", {Run("f")}) +
                     Placeholder(R"(type="body" idx="2")", {Run("second")})),
       {false, false, true},
       "1:4 notes \n1:7 notes second\n"});
  cases.push_back({"NotesNotAsked",
                   WithNotes(Pptx({TextBox({"s"})}), 1, kNotesPage),
                   {true, true, false},
                   "1:1 shape s\n"});
  return cases;
}

TEST(PptxInclude, GivesWhatIsAskedForWhereItStands) {
  QTemporaryDir dir;
  int n = 0;
  for (const IncludeCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const QString path = test::WriteDeck(dir, QStringLiteral("deck%1.pptx").arg(++n), c.package);
    EXPECT_EQ(Walk(ReadPresentation(path, QDate(2024, 1, 1), c.include), c.include), c.expected);
  }
}

// The package in the strict namespaces of its parts and graphic data.
std::vector<ZipEntry> Strict(std::vector<ZipEntry> entries) {
  const std::pair<std::string, std::string> map[] = {
      {"http://schemas.openxmlformats.org/presentationml/2006/main",
       "http://purl.oclc.org/ooxml/presentationml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main",
       "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/table",
       "http://purl.oclc.org/ooxml/drawingml/table"},
      {"http://schemas.openxmlformats.org/drawingml/2006/chart",
       "http://purl.oclc.org/ooxml/drawingml/chart"},
      {"http://schemas.openxmlformats.org/drawingml/2006/diagram",
       "http://purl.oclc.org/ooxml/drawingml/diagram"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
  };
  for (ZipEntry& e : entries) {
    for (const auto& [from, to] : map) {
      for (std::size_t at = e.data.find(from); at != std::string::npos;
           at = e.data.find(from, at)) {
        e.data.replace(at, from.size(), to);
        at += to.size();
      }
    }
  }
  return entries;
}

TEST(PptxInclude, StrictNamespacesToo) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(
      dir, "strict.pptx",
      Strict(WithNotes(Pptx({Group(TextBox({"m"})) + Table({Cell({"t"})})}), 1, kNotesPage)));
  EXPECT_EQ(Walk(ReadPresentation(path, QDate(2024, 1, 1), kAll), kAll),
            "1:1 path 1 1 group m\n1:2 r1c1 table t\n1:2 notes n1\rn2\n");
}

// Without anything included the deck is what it always was: the kinds of
// groups, tables, charts and diagrams are known, but no member, cell, chart
// data, node or notes text is read.
TEST(PptxInclude, NothingIncludedReadsNoMoreThanTheShapes) {
  const auto entries =
      WithNotes(Pptx({TextBox({"a"}) + Group(TextBox({"m"})) + kMergedTable +
                      Frame("http://schemas.openxmlformats.org/drawingml/2006/chart", "") +
                      Frame("http://schemas.openxmlformats.org/drawingml/2006/diagram", "")}),
                1, kNotesPage);
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "plain.pptx", entries);
  const Deck plain = ReadPresentation(path, QDate(2024, 1, 1));
  ASSERT_EQ(plain.slides.size(), 1u);
  const Slide& slide = plain.slides[0];
  EXPECT_TRUE(slide.notes.empty());
  ASSERT_EQ(slide.shapes.size(), 5u);
  const Shape::Kind kinds[] = {Shape::Kind::Other, Shape::Kind::Group, Shape::Kind::Table,
                               Shape::Kind::Chart, Shape::Kind::SmartArt};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slide.shapes[i].kind, kinds[i]);
    EXPECT_TRUE(slide.shapes[i].members.empty());
    EXPECT_TRUE(slide.shapes[i].cells.empty());
    EXPECT_TRUE(slide.shapes[i].nodes.empty());
    EXPECT_EQ(slide.shapes[i].rows, 0);
  }
  EXPECT_EQ(DeckText(plain, kAll), "a\r\n");
  EXPECT_EQ(GetPowerPointText(path), "a\r\n");
  EXPECT_EQ(GetPowerPointText(path, kAll),
            "a\r\nm\r\na\r\nc\r\n\r\ne1\re2\r\ng\r\n\r\ni\r\nn1\rn2\r\n");
}

// What the included kinds would add but cannot be read is left out and
// listed; the slides' own text, and whatever else can be read, still comes.
TEST(PptxInclude, UnreadableIncludedPartsAreLeftOutAndListed) {
  using What = LeftOut::What;
  using Why = LeftOut::Why;
  std::string deep = TextBox({"x"});
  for (int i = 0; i < 65; ++i) deep = Group(deep);
  std::string deepest = TextBox({"y"});
  for (int i = 0; i < 64; ++i) deepest = Group(deepest);
  const std::vector<ZipEntry> plain = Pptx({TextBox({"s"}), TextBox({"t"})});
  std::vector<ZipEntry> noNotesPart = WithNotes(WithNotes(plain, 1, kNotesPage), 2, kNotesPage);
  noNotesPart.erase(noNotesPart.end() - 3);  // slide 1's notes page
  std::vector<ZipEntry> notANotesPage = WithNotes(plain, 1, kNotesPage);
  notANotesPage.back().data.replace(notANotesPage.back().data.find("<p:notes"), 8, "<p:sld");
  notANotesPage.back().data.replace(notANotesPage.back().data.rfind("</p:notes"), 9, "</p:sld");
  std::vector<ZipEntry> damagedNotes = WithNotes(plain, 2, kNotesPage);
  damagedNotes.back().data.resize(damagedNotes.back().data.size() / 2);
  std::vector<ZipEntry> damagedRels = WithNotes(plain, 1, kNotesPage);
  damagedRels[damagedRels.size() - 2].data = "<Relationships";
  struct Case {
    const char* name;
    std::vector<ZipEntry> package;
    Include include;
    std::string text;  // with `include`
    std::vector<LeftOut> leftOut;
  };
  const Case cases[] = {
      {"GroupsTooDeep",
       Pptx({TextBox({"a"}) + deep + deepest + TextBox({"b"})}),
       {true, false, false},
       "a\r\ny\r\nb\r\n",
       {{1, What::DeepGroups, Why::TooDeep}}},
      {"NotesPartMissing",
       noNotesPart,
       {false, false, true},
       "s\r\nt\r\nn1\rn2\r\n",
       {{1, What::Notes, Why::Missing}}},
      {"NotANotesPage",
       notANotesPage,
       {false, false, true},
       "s\r\nt\r\n",
       {{1, What::Notes, Why::Unreadable}}},
      {"NotesPartDamaged",
       damagedNotes,
       {false, false, true},
       "s\r\nt\r\n",
       {{2, What::Notes, Why::Unreadable}}},
      {"RelationshipsDamaged",
       damagedRels,
       {false, false, true},
       "s\r\nt\r\n",
       {{1, What::Notes, Why::Unreadable}}},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = test::WriteDeck(dir, QStringLiteral("bad%1.pptx").arg(++n), c.package);
    const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), c.include);
    EXPECT_EQ(DeckText(deck, c.include), QString::fromStdString(c.text));
    EXPECT_EQ(deck.leftOut, c.leftOut);
    // Read plainly, nothing is left out.
    EXPECT_TRUE(ReadPresentation(path).leftOut.empty());
  }
}

// ---- Table grids, charts, SmartArt, hidden slides, placeholder roles --------

TEST(PptxInclude, TableGridSpansMergedRowsAndColumns) {
  const std::string merged = Table({
      Cell({"a"}, R"(gridSpan="2")") + Cell({"covered"}, R"(hMerge="1")") + Cell({"x, y"}),
      Cell({"b"}, R"(rowSpan="2")") + Cell({"c"}) + Cell({"d1", "d2"}),
      Cell({"covered"}, R"(vMerge="1")") + Cell({"e"}) + Cell({"f"}),
  });
  // A row with more cells than the grid has columns widens it.
  const std::string wide = Table({Cell({"1"}) + Cell({"2"}) + Cell({"3"}) + Cell({"4"})});
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "tables.pptx", Pptx({merged + wide}));
  const Include tables{false, true, false};
  const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), tables);
  ASSERT_EQ(deck.slides.at(0).shapes.size(), 2u);
  const Shape& table = deck.slides[0].shapes[0];
  EXPECT_EQ(table.rows, 3);
  EXPECT_EQ(table.columns, 3);
  EXPECT_EQ(deck.slides[0].shapes[1].rows, 1);
  EXPECT_EQ(deck.slides[0].shapes[1].columns, 4);
  EXPECT_EQ(Walk(deck, tables),
            "1:1 r1c1 table a\n1:1 r1c3 table x, y\n1:1 r2c1 table b\n1:1 r2c2 table c\n"
            "1:1 r2c3 table d1\rd2\n1:1 r3c2 table e\n1:1 r3c3 table f\n"
            "1:2 r1c1 table 1\n1:2 r1c2 table 2\n1:2 r1c3 table 3\n1:2 r1c4 table 4\n");
  // In the sheet each table row is a row of cells, and a split at commas
  // leaves a cell's own comma alone.
  const QString m(kColumnMark);
  const SheetText sheet = DeckSheetText(deck, tables);
  const QString expected = "a" + m + m + "x, y\r\nb" + m + "c" + m + "d1\vd2\r\n" + m + "e" + m +
                           "f\r\n1" + m + "2" + m + "3" + m + "4\r\n";
  EXPECT_EQ(sheet.text, expected);
  EXPECT_EQ(MarkColumns(sheet, ColumnSplit{Split::Comma, {}}), expected);
}

const std::string kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";

std::string ChartFrame(const std::string& id) {
  return Frame(
      kChartUri,
      R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id=")" + id +
          R"("/>)");
}

std::string DiagramFrame(const std::string& id) {
  return Frame(
      kDiagramUri,
      R"(<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm=")" +
          id + R"(" r:lo="rId90" r:qs="rId91" r:cs="rId92"/>)");
}

// A part a slide's relationship `id` leads to: ppt/charts/... or
// ppt/diagrams/...; without data the relationship leads nowhere.
struct LinkedPart {
  std::string id;
  std::string name;  // e.g. "charts/chart1.xml"
  std::string data;
};

// The relationships join those the slide has already (its notes page's).
std::vector<ZipEntry> WithParts(std::vector<ZipEntry> entries, int slide,
                                const std::vector<LinkedPart>& parts) {
  std::string rels;
  for (const LinkedPart& part : parts) {
    const bool chart = part.name.rfind("charts/", 0) == 0;
    rels += R"(<Relationship Id=")" + part.id +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
            (chart ? "chart" : "diagramData") + R"(" Target="../)" + part.name + R"("/>)";
    if (!part.data.empty()) entries.push_back({"ppt/" + part.name, part.data});
  }
  const std::string name = "ppt/slides/_rels/slide" + std::to_string(slide) + ".xml.rels";
  for (ZipEntry& e : entries) {
    if (e.name != name) continue;
    e.data.insert(e.data.rfind("</Relationships>"), rels);
    return entries;
  }
  entries.push_back(
      {name,
       R"(<?xml version="1.0" encoding="UTF-8"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           rels + "</Relationships>"});
  return entries;
}

// A chart part whose c:chart holds `chart`.
std::string ChartPart(const std::string& chart) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
         R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
         R"( xmlns:c15="http://schemas.microsoft.com/office/drawing/2012/chart">)"
         R"(<c:date1904 val="0"/><c:chart>)" +
         chart +
         R"(</c:chart><c:txPr><a:bodyPr/><a:p><a:r><a:t>no</a:t></a:r></a:p></c:txPr>)"
         R"(</c:chartSpace>)";
}

std::string Pt(int idx, const std::string& v) {
  return R"(<c:pt idx=")" + std::to_string(idx) + R"("><c:v>)" + v + "</c:v></c:pt>";
}

// Stored points of a cell reference: "str" or "num".
std::string Reference(const std::string& kind, int count, const std::string& points) {
  return "<c:" + kind + "Ref><c:f>Sheet1!$A$1</c:f><c:" + kind + "Cache>" +
         (kind == "num" ? "<c:formatCode>General</c:formatCode>" : "") + R"(<c:ptCount val=")" +
         std::to_string(count) + R"("/>)" + points + "</c:" + kind + "Cache></c:" + kind + "Ref>";
}

std::string NameRef(const std::string& name) {
  return "<c:tx>" + Reference("str", 1, Pt(0, name)) + "</c:tx>";
}

// A series: its c:tx, categories and values (whole elements, any may be "").
std::string Series(const std::string& tx, const std::string& categories,
                   const std::string& values) {
  return R"(<c:ser><c:idx val="0"/><c:order val="0"/>)" + tx +
         R"(<c:spPr><a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln></c:spPr>)" +
         categories + values + "</c:ser>";
}

std::string Rich(const std::string& paragraphs) {
  return "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>" + paragraphs +
         R"(</c:rich></c:tx><c:overlay val="0"/></c:title>)";
}

std::string PlotArea(const std::string& types) {
  return "<c:plotArea><c:layout/>" + types +
         R"(<c:catAx><c:axId val="1"/><c:title><c:tx><c:rich><a:p><a:r><a:t>axis</a:t></a:r></a:p>)"
         R"(</c:rich></c:tx></c:title></c:catAx><c:valAx><c:axId val="2"/></c:valAx></c:plotArea>)";
}

// A chart's title, its cells (row, column, text), and its grid's size.
std::string Describe(const Shape& chart) {
  std::string out = chart.chartTitle ? "title " + chart.chartTitle->toStdString() + "\n" : "";
  for (const TableCell& cell : chart.cells) {
    out += "r" + std::to_string(cell.row) + "c" + std::to_string(cell.column) + " " +
           cell.text.toStdString() + "\n";
  }
  return out + std::to_string(chart.rows) + "x" + std::to_string(chart.columns);
}

struct ChartCase {
  const char* name;
  std::string chart;  // the inner XML of c:chart
  std::string expected;
};

std::vector<ChartCase> ChartCases() {
  const std::string regions =
      "<c:cat>" + Reference("str", 3, Pt(0, "North") + Pt(1, "South") + Pt(2, "East")) + "</c:cat>";
  std::vector<ChartCase> cases;
  // Series across two chart types in document order; categories from the
  // first series that has any; a missing point and a point without its
  // index give no cell; values as stored; a literal name and literal values;
  // a filtered series kept in an extension is not one of the chart's.
  cases.push_back(
      {"TwoSeriesWithAMissingPoint",
       Rich("<a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>by</a:t></a:r><a:br/>"
            "<a:r><a:t>region</a:t></a:r></a:p>") +
           R"(<c:autoTitleDeleted val="0"/>)" +
           PlotArea(
               "<c:barChart><c:barDir val=\"col\"/>" +
               Series(NameRef("A"), "",
                      "<c:val>" + Reference("num", 3, Pt(0, "1") + Pt(2, "3")) + "</c:val>") +
               Series(NameRef("B"), regions,
                      "<c:val>" +
                          Reference("num", 3,
                                    Pt(0, "1.50") + "<c:pt><c:v>9</c:v></c:pt>" + Pt(1, "2") +
                                        Pt(2, "2.5E-3")) +
                          "</c:val>") +
               R"(<c:axId val="1"/><c:extLst><c:ext uri="{02D57815-91ED-43cb-92C2-25804820EDAC}">)"
               R"(<c15:filteredBarSeries><c15:ser>)" +
               Series(NameRef("hidden"), "", "") +
               "</c15:ser></c15:filteredBarSeries></c:ext></c:extLst></c:barChart>"
               "<c:lineChart>" +
               Series("<c:tx><c:v>C</c:v></c:tx>", "",
                      R"(<c:val><c:numLit><c:ptCount val="3"/>)" + Pt(0, "7") + Pt(1, "8") +
                          "</c:numLit></c:val>") +
               "</c:lineChart>"),
       "title Sales\rby\vregion\nr1c2 A\nr1c3 B\nr1c4 C\nr2c1 North\nr2c2 1\nr2c3 1.50\nr2c4 7\n"
       "r3c1 South\nr3c3 2\nr3c4 8\nr4c1 East\nr4c2 3\nr4c3 2.5E-3\n4x4"});
  // A scatter chart's x values are its categories (the first series'
  // only); a series without a name gives no name cell; an automatic title
  // is no title.
  cases.push_back(
      {"ScatterWithAnAutomaticTitle",
       R"(<c:title><c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/>)" +
           PlotArea(
               "<c:scatterChart>" +
               Series(NameRef("Y"),
                      "<c:xVal>" + Reference("num", 2, Pt(0, "1") + Pt(1, "2")) + "</c:xVal>",
                      "<c:yVal>" + Reference("num", 2, Pt(0, "10") + Pt(1, "20")) + "</c:yVal>") +
               Series("", "<c:xVal>" + Reference("num", 2, Pt(0, "5") + Pt(1, "6")) + "</c:xVal>",
                      "<c:yVal>" + Reference("num", 2, Pt(1, "30")) + "</c:yVal>") +
               "</c:scatterChart>"),
       "r1c2 Y\nr2c1 1\nr2c2 10\nr3c1 2\nr3c2 20\nr3c3 30\n3x3"});
  // A title taken from a cell; categories of several levels give the first
  // level's labels; a count of points beyond the last stored one still
  // counts a row.
  cases.push_back(
      {"TitleFromACellAndCategoriesOfTwoLevels",
       "<c:title><c:tx>" + Reference("str", 1, Pt(0, "From a cell")) + "</c:tx></c:title>" +
           PlotArea("<c:pieChart>" +
                    Series(NameRef("S"),
                           "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$4</c:f>"
                           R"(<c:multiLvlStrCache><c:ptCount val="3"/><c:lvl>)" +
                               Pt(0, "Jan") + Pt(1, "Feb") + Pt(2, "Mar") + "</c:lvl><c:lvl>" +
                               Pt(0, "Q1") +
                               "</c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>",
                           "<c:val>" + Reference("num", 4, Pt(0, "1") + Pt(1, "2") + Pt(2, "3")) +
                               "</c:val>") +
                    "</c:pieChart>"),
       "title From a cell\nr1c2 S\nr2c1 Jan\nr2c2 1\nr3c1 Feb\nr3c2 2\nr4c1 Mar\nr4c2 3\n5x2"});
  // A first series whose categories store no label leaves them to the next.
  cases.push_back(
      {"CategoriesFromTheFirstSeriesThatStoresAny",
       PlotArea(
           "<c:barChart>" +
           Series(NameRef("P"), "<c:cat>" + Reference("str", 0, "") + "</c:cat>",
                  "<c:val>" + Reference("num", 1, Pt(0, "4")) + "</c:val>") +
           Series(NameRef("Q"), "<c:cat>" + Reference("str", 1, Pt(0, "Only")) + "</c:cat>", "") +
           "</c:barChart>"),
       "r1c2 P\nr1c3 Q\nr2c1 Only\nr2c2 4\n2x3"});
  // A chart without series gives its title alone.
  cases.push_back({"NoSeries",
                   Rich("<a:p><a:r><a:t>Empty</a:t></a:r></a:p>") + PlotArea("<c:barChart/>"),
                   "title Empty\n0x0"});
  return cases;
}

TEST(PptxInclude, ChartsGiveTheirTitleAndStoredData) {
  std::vector<LinkedPart> parts;
  std::string frames;
  int n = 0;
  for (const ChartCase& c : ChartCases()) {
    const std::string id = "rId" + std::to_string(++n);
    parts.push_back({id, "charts/chart" + std::to_string(n) + ".xml", ChartPart(c.chart)});
    frames += ChartFrame(id);
  }
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "charts.pptx", WithParts(Pptx({frames}), 1, parts));
  const Include charts{false, false, false, true, false};
  const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), charts);
  const std::vector<ChartCase> cases = ChartCases();
  ASSERT_EQ(deck.slides.at(0).shapes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(deck.slides[0].shapes[i].kind, Shape::Kind::Chart);
    EXPECT_EQ(Describe(deck.slides[0].shapes[i]), cases[i].expected);
  }
  // In the sheet a chart gives its title's row, then its grid: an empty
  // corner and cell wherever nothing is stored.
  const QString m(kColumnMark);
  const QString sheet = DeckSheetText(deck, charts).text;
  EXPECT_TRUE(sheet.startsWith("Sales\vby\vregion\r\n" + m + "A" + m + "B" + m + "C\r\n" + "North" +
                               m + "1" + m + "1.50" + m + "7\r\nSouth" + m + m + "2" + m + "8\r\n"))
      << sheet.toStdString();
  // Read without charts, the same frames are charts without contents.
  const Deck plain = ReadPresentation(path, QDate(2024, 1, 1), kAll);
  for (const Shape& shape : plain.slides.at(0).shapes) {
    EXPECT_EQ(shape.kind, Shape::Kind::Chart);
    EXPECT_EQ(Describe(shape), "0x0");
  }
}

// A diagram data part: points (modelId, type or "" for a node, text or
// nullptr for none) and parent-of connections (source, destination, order).
struct DiagramPoint {
  std::string id;
  std::string type;
  const char* text;
};

std::string DataPart(const std::vector<DiagramPoint>& points, const std::string& connections) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram")"
      R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst>)";
  for (const DiagramPoint& p : points) {
    xml += R"(<dgm:pt modelId=")" + p.id + "\"" +
           (p.type.empty() ? "" : " type=\"" + p.type + "\"") +
           R"(><dgm:prSet phldrT="[Text]"/><dgm:spPr/>)";
    if (p.text != nullptr) {
      xml += "<dgm:t><a:bodyPr/><a:lstStyle/>" + std::string(p.text) + "</dgm:t>";
    }
    xml += "</dgm:pt>";
  }
  return xml + "</dgm:ptLst><dgm:cxnLst>" + connections +
         "</dgm:cxnLst><dgm:bg/><dgm:whole/></dgm:dataModel>";
}

std::string Connection(const std::string& from, const std::string& to, int order,
                       const std::string& type = "") {
  return R"(<dgm:cxn modelId="c)" + from + to + "\"" +
         (type.empty() ? "" : " type=\"" + type + "\"") + R"( srcId=")" + from + R"(" destId=")" +
         to + R"(" srcOrd=")" + std::to_string(order) + R"(" destOrd="0"/>)";
}

TEST(PptxInclude, SmartArtGivesItsNodesInOutlineOrder) {
  const std::string p = "<a:p><a:r><a:t>";
  const std::string q = "</a:t></a:r></a:p>";
  // Listed out of order: the top nodes' connections, and an assistant before
  // its sibling; a connection back up the outline, a presentation point and
  // transitions give nothing.
  const std::string data = DataPart(
      {
          {"0", "doc", "<a:p/>"},
          {"1", "", (p + "Top" + q + p + "A" + q).c_str()},
          {"2", "node", (p + "Top B" + q).c_str()},
          {"3", "", (p + "Child" + q).c_str()},
          {"4", "", (p + "Grand" + q).c_str()},
          {"5", "asst", (p + "Helper" + q).c_str()},
          {"6", "", nullptr},
          {"7", "pres", (p + "pres" + q).c_str()},
          {"8", "parTrans", (p + "transition" + q).c_str()},
          {"9", "sibTrans", (p + "transition" + q).c_str()},
      },
      Connection("0", "2", 1) + Connection("0", "1", 0) + Connection("1", "3", 1) +
          Connection("1", "5", 0) + Connection("3", "4", 0) + Connection("4", "1", 0) +
          Connection("2", "6", 0) + Connection("1", "7", 0, "presOf") +
          Connection("0", "7", 2, "presParOf") + Connection("0", "8", 3, "parOf"));
  QTemporaryDir dir;
  const QString path = test::WriteDeck(
      dir, "smartart.pptx",
      WithParts(Pptx({TextBox({"before"}) + Group(DiagramFrame("rId1")) + TextBox({"after"})}), 1,
                {{"rId1", "diagrams/data1.xml", data}}));
  EXPECT_EQ(Walk(ReadPresentation(path, QDate(2024, 1, 1), kEverything), kEverything),
            "1:1 shape before\n1:2 path 2 1 l1 smartart Top\rA\n1:2 path 2 1 l2 smartart Helper\n"
            "1:2 path 2 1 l2 smartart Child\n1:2 path 2 1 l3 smartart Grand\n"
            "1:2 path 2 1 l1 smartart Top B\n1:2 path 2 1 l2 smartart \n1:3 shape after\n");
}

// Charts and diagrams in the strict namespaces, on a slide with notes: the
// slide's relationships serve both.
TEST(PptxInclude, StrictChartsAndDiagramsBesideNotes) {
  const std::string chart = ChartPart(
      Rich("<a:p><a:r><a:t>T</a:t></a:r></a:p>") +
      PlotArea("<c:areaChart>" +
               Series(NameRef("S"), "<c:cat>" + Reference("str", 1, Pt(0, "k")) + "</c:cat>",
                      "<c:val>" + Reference("num", 1, Pt(0, "4")) + "</c:val>") +
               "</c:areaChart>"));
  const std::string data =
      DataPart({{"0", "doc", nullptr}, {"1", "", "<a:p><a:r><a:t>n</a:t></a:r></a:p>"}},
               Connection("0", "1", 0));
  QTemporaryDir dir;
  const QString path = test::WriteDeck(
      dir, "strict-graphics.pptx",
      Strict(
          WithParts(WithNotes(Pptx({ChartFrame("rId7") + DiagramFrame("rId8")}), 1, kNotesPage), 1,
                    {{"rId7", "charts/chart7.xml", chart}, {"rId8", "diagrams/data8.xml", data}})));
  EXPECT_EQ(Walk(ReadPresentation(path, QDate(2024, 1, 1), kEverything), kEverything),
            "1:1 chart T\n1:1 r1c2 chart S\n1:1 r2c1 chart k\n1:1 r2c2 chart 4\n"
            "1:2 l1 smartart n\n1:2 notes n1\rn2\n");
}

// A chart or diagram whose part is missing, damaged, not what it should be,
// or larger than the reader takes gives nothing; the deck is read all the
// same, and so are the charts and diagrams that can be.
TEST(PptxInclude, UnreadableChartsAndDiagramsGiveNothing) {
  const std::string good =
      ChartPart(PlotArea("<c:barChart>" + Series(NameRef("ok"), "", "") + "</c:barChart>"));
  std::string chain;
  std::vector<DiagramPoint> points{{"0", "doc", nullptr}};
  for (int i = 1; i <= 70; ++i) {
    points.push_back({std::to_string(i), "", nullptr});
    chain += Connection(std::to_string(i - 1), std::to_string(i), 0);
  }
  const std::vector<LinkedPart> parts = {
      {"rId1", "charts/missing.xml", ""},
      {"rId2", "charts/damaged.xml", good.substr(0, good.size() / 2)},
      {"rId3", "charts/notachart.xml", DataPart({{"0", "doc", nullptr}}, "")},
      {"rId4", "charts/huge.xml",
       ChartPart(PlotArea("<c:barChart>" +
                          Series("", "", "<c:val>" + Reference("num", 100001, "") + "</c:val>") +
                          "</c:barChart>"))},
      {"rId5", "diagrams/missing.xml", ""},
      {"rId6", "diagrams/damaged.xml", "<dgm:dataModel"},
      {"rId7", "charts/good.xml", good},
      {"rId8", "diagrams/deep.xml", DataPart(points, chain)},
  };
  const std::string frames = TextBox({"before"}) + Group(ChartFrame("rId1")) + ChartFrame("rId2") +
                             ChartFrame("rId3") + ChartFrame("rId4") + ChartFrame("rId99") +
                             DiagramFrame("rId5") + DiagramFrame("rId6") + ChartFrame("rId7") +
                             DiagramFrame("rId8") + TextBox({"after"});
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "unreadable.pptx", WithParts(Pptx({frames}), 1, parts));
  const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), kEverything);
  const std::vector<Shape>& shapes = deck.slides.at(0).shapes;
  ASSERT_EQ(shapes.size(), 11u);
  EXPECT_EQ(shapes[0].text, "before");
  EXPECT_EQ(shapes[10].text, "after");
  EXPECT_EQ(shapes[1].members.at(0).kind, Shape::Kind::Chart);
  EXPECT_EQ(Describe(shapes[1].members[0]), "0x0");
  for (std::size_t i : {2, 3, 4, 5}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shapes[i].kind, Shape::Kind::Chart);
    EXPECT_EQ(Describe(shapes[i]), "0x0");
  }
  for (std::size_t i : {6, 7}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shapes[i].kind, Shape::Kind::SmartArt);
    EXPECT_TRUE(shapes[i].nodes.empty());
  }
  EXPECT_EQ(Describe(shapes[8]), "r1c2 ok\n1x2");
  // An outline deeper than 64 levels gives its first 64.
  ASSERT_EQ(shapes[9].nodes.size(), 64u);
  EXPECT_EQ(shapes[9].nodes.back().level, 64);
  // Each that gives nothing is listed, in the slide's order, with its reason.
  using What = LeftOut::What;
  using Why = LeftOut::Why;
  EXPECT_EQ(deck.leftOut, (std::vector<LeftOut>{{1, What::Chart, Why::Missing},
                                                {1, What::Chart, Why::Unreadable},
                                                {1, What::Chart, Why::Unreadable},
                                                {1, What::Chart, Why::TooLarge},
                                                {1, What::Chart, Why::Missing},
                                                {1, What::SmartArt, Why::Missing},
                                                {1, What::SmartArt, Why::Unreadable}}));
  EXPECT_EQ(DescribeLeftOut("d.pptx", deck.leftOut),
            "d.pptx: left out 2 charts on slide 1 (their contents are missing); 2 charts on "
            "slide 1 (their contents cannot be read); a chart on slide 1 (its contents are too "
            "large); a SmartArt diagram on slide 1 (its contents are missing); a SmartArt "
            "diagram on slide 1 (its contents cannot be read)");
}

TEST(PptxInclude, HiddenSlidesAndPlaceholderRoles) {
  const auto ph = [](const std::string& attributes) { return "<p:ph " + attributes + "/>"; };
  const std::string picture =
      R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture"/><p:cNvPicPr/><p:nvPr>)" +
      ph(R"(type="pic" idx="3")") +
      R"(</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed="rId2"/></p:blipFill><p:spPr/></p:pic>)";
  const std::string shapes = SpXml({test::Run("T")}, ph(R"(type="title")")) +
                             SpXml({test::Run("C")}, ph(R"(type="ctrTitle")")) +
                             SpXml({test::Run("S")}, ph(R"(type="subTitle" idx="1")")) +
                             SpXml({test::Run("B")}, ph(R"(type="body" idx="2")")) +
                             SpXml({test::Run("N")}, ph(R"(idx="3")")) +
                             SpXml({test::Run("O")}, ph(R"(type="obj" idx="4")")) +
                             SpXml({test::Run("D")}, ph(R"(type="dt" sz="half" idx="10")")) +
                             picture + Frame(kChartUri, "", ph(R"(idx="5")")) + TextBox({"free"}) +
                             Group(SpXml({test::Run("M")}, ph(R"(type="title")")));
  using P = Shape::Placeholder;
  const P roles[] = {P::Title, P::Title, P::Subtitle, P::Body, P::Body, P::Body,
                     P::Other, P::Other, P::Body,     P::None, P::None};
  test::PptxOptions options;
  options.slideAttributes = {R"(show="0")", R"(show="false")", R"(show="1")", ""};
  QTemporaryDir dir;
  const QString path =
      test::WriteDeck(dir, "roles.pptx",
                      Pptx({shapes, TextBox({"h2"}), TextBox({"s3"}), TextBox({"s4"})}, options));
  // Roles and hidden slides come without anything included.
  for (const Include& include : {Include{}, kEverything}) {
    const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), include);
    ASSERT_EQ(deck.slides.size(), 4u);
    EXPECT_TRUE(deck.slides[0].hidden);
    EXPECT_TRUE(deck.slides[1].hidden);
    EXPECT_FALSE(deck.slides[2].hidden);
    EXPECT_FALSE(deck.slides[3].hidden);
    const std::vector<Shape>& read = deck.slides[0].shapes;
    ASSERT_EQ(read.size(), std::size(roles));
    for (std::size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(read[i].placeholder, roles[i]);
    }
  }
  // A group's members are no placeholders of the slide.
  const Deck deck = ReadPresentation(path, QDate(2024, 1, 1), kEverything);
  EXPECT_EQ(deck.slides[0].shapes.back().members.at(0).placeholder, P::None);
  Include skip;
  skip.skipHidden = true;
  EXPECT_EQ(Walk(deck, skip), "3:1 shape s3\n4:1 shape s4\n");
}

}  // namespace
}  // namespace tabulon
