// OpenDocument decks: charts (embedded chart documents, in a folder of the
// package or inline in a flat document), hidden pages, the placeholder role
// of top-level frames, and the grid size of tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/deck/DeckTexts.h"
#include "engine/deck/TextRecords.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

using test::Odp;
using test::OdpTextFrame;
using test::ZipEntry;

const char* kStyleNs = R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")";
const char* kChartNs = R"( xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0")";
const char* kChartType = "application/vnd.oasis.opendocument.chart";

// Every text of a deck, one line each: "slide/shape kind rRcC: text".
std::string Describe(const Deck& deck, const Include& include) {
  std::string out;
  ForEachText(deck, include, [&out](const DeckTextItem& item) {
    out += std::to_string(item.slide) + '/' + std::to_string(item.shape);
    if (const char* kind = TextRecordKind(item.kind)) out += std::string(" ") + kind;
    if (item.row != 0) out += " r" + std::to_string(item.row) + 'c' + std::to_string(item.column);
    out += ": " + item.text->toStdString() + '\n';
  });
  return out;
}

// Puts drawing-page styles (inner XML of office:automatic-styles) before the
// body of a package's content.
std::vector<ZipEntry> WithStyles(std::vector<ZipEntry> entries, const std::string& styles) {
  for (ZipEntry& entry : entries) {
    if (entry.name != "content.xml") continue;
    const std::size_t body = entry.data.find("<office:body>");
    entry.data.insert(body, std::string("<office:automatic-styles") + kStyleNs + ">" + styles +
                                "</office:automatic-styles>");
  }
  return entries;
}

std::string PageStyle(const std::string& name, const std::string& visibility) {
  return R"(<style:style style:family="drawing-page" style:name=")" + name +
         R"("><style:drawing-page-properties presentation:visibility=")" + visibility +
         R"("/></style:style>)";
}

// A flat presentation with automatic styles and pages (each: attributes of
// draw:page, then its inner XML).
std::string Flat(const std::string& styles,
                 const std::vector<std::pair<std::string, std::string>>& pages) {
  std::string out = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "<office:document" +
                    test::kOdfNamespaces + kStyleNs + kChartNs +
                    R"( office:mimetype="application/vnd.oasis.opendocument.presentation">)" +
                    "<office:automatic-styles>" + styles + "</office:automatic-styles>" +
                    "<office:body><office:presentation>";
  for (const auto& [attributes, inner] : pages) {
    out += "<draw:page " + attributes + ">" + inner + "</draw:page>";
  }
  return out + "</office:presentation></office:body></office:document>";
}

QString WriteFlat(const QTemporaryDir& dir, const QString& name, const std::string& bytes) {
  const QString path = dir.filePath(name);
  test::WriteBytes(path, QByteArray::fromStdString(bytes));
  return path;
}

// ---- Charts ------------------------------------------------------------------

std::string ChartCell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell " + attributes + ">" +
         (text.empty() ? "<text:p/>" : "<text:p>" + text + "</text:p>") + "</table:table-cell>";
}

std::string Value(const std::string& value, const std::string& text) {
  return ChartCell(text, R"(office:value-type="float" office:value=")" + value + '"');
}

// A chart of three series (the third without a name) over three categories:
// a missing point, a value whose stored form is not its displayed text, a
// label cell without a value, a corner that holds text (the corner is never
// data), and a title of two paragraphs.
const std::string kChart =
    R"(<chart:title svg:x="1cm"><text:p>Sales</text:p><text:p>by <text:span>quarter</text:span></text:p></chart:title>)"
    R"(<chart:plot-area><chart:series chart:values-cell-range-address="local-table.$B$2:.$B$4"/></chart:plot-area>)"
    R"(<table:table table:name="local-table"><table:table-header-columns><table:table-column/></table:table-header-columns>)"
    R"(<table:table-columns><table:table-column table:number-columns-repeated="3"/></table:table-columns>)"
    "<table:table-header-rows><table:table-row>" +
    ChartCell("corner") + ChartCell("North", R"(office:value-type="string")") + ChartCell("South") +
    ChartCell("") + "</table:table-row></table:table-header-rows><table:table-rows>" +
    "<table:table-row>" + ChartCell("Q1") + Value("1.5", "1.5") + Value("2", "2") +
    Value("7", "7") + "</table:table-row><table:table-row>" + ChartCell("Q2") + Value("3", "3") +
    "<table:table-cell/>" + Value("8", "8") + "</table:table-row><table:table-row>" +
    ChartCell("Q3") + Value("0.30000000000000004", "0.3") +
    ChartCell("n/a", R"(office:value-type="string")") + Value("9", "9") +
    "</table:table-row></table:table-rows></table:table>";

const std::string kChartText =
    "1/1: before\n"
    "1/2 chart: Sales\rby quarter\n"
    "1/2 chart r1c2: North\n1/2 chart r1c3: South\n"
    "1/2 chart r2c1: Q1\n1/2 chart r2c2: 1.5\n1/2 chart r2c3: 2\n1/2 chart r2c4: 7\n"
    "1/2 chart r3c1: Q2\n1/2 chart r3c2: 3\n1/2 chart r3c4: 8\n"
    "1/2 chart r4c1: Q3\n1/2 chart r4c2: 0.30000000000000004\n1/2 chart r4c3: n/a\n"
    "1/2 chart r4c4: 9\n"
    "1/3: after\n";

// An embedded chart document whose chart:chart holds `inner`.
std::string ChartDocument(const std::string& inner, const std::string& root = "document-content",
                          const std::string& attributes = "") {
  return "<office:" + root + test::kOdfNamespaces + kChartNs + attributes +
         "><office:automatic-styles/><office:body><office:chart><chart:chart "
         "chart:class=\"chart:bar\">" +
         inner + "</chart:chart></office:chart></office:body></office:" + root + ">";
}

std::string ObjectFrame(const std::string& href) {
  return R"(<draw:frame draw:name="Chart"><draw:object xlink:href=")" + href +
         R"(" xlink:type="simple" xlink:show="embed"/><draw:image xlink:href="./ObjectReplacements/Object 1"/></draw:frame>)";
}

std::string ManifestEntry(const std::string& path, const std::string& type) {
  return R"(<manifest:file-entry manifest:full-path=")" + path + R"(" manifest:media-type=")" +
         type + R"("/>)";
}

// A package with one page: a text frame, the frame of an object, a text
// frame (or the page given); the object's folders and their content are
// given in `parts`.
std::vector<ZipEntry> ChartDeck(const std::string& href, const std::string& manifest,
                                const std::vector<ZipEntry>& parts, std::string page = "") {
  if (page.empty()) page = OdpTextFrame({"before"}) + ObjectFrame(href) + OdpTextFrame({"after"});
  std::vector<ZipEntry> entries = Odp({page}, ManifestEntry("content.xml", "text/xml") + manifest);
  entries.insert(entries.end(), parts.begin(), parts.end());
  return entries;
}

struct ChartLayout {
  const char* name;
  std::vector<ZipEntry> package;  // empty for the flat document
  Shape::Kind plainKind;          // the kind a reading without charts gives
};

// The same chart, stored in the ways a chart can be: each gives the same
// title and cells, and the grid the sheet takes.
TEST(OdpChart, TitleAndDataWhereverTheChartIsStored) {
  const ZipEntry object{"Object 1/content.xml", ChartDocument(kChart)};
  const std::vector<ChartLayout> layouts = {
      {"ManifestSaysChart",
       ChartDeck("./Object 1", ManifestEntry("Object 1/", kChartType), {object}),
       Shape::Kind::Chart},
      // Without a manifest entry, only reading the object tells.
      {"NotInManifest", ChartDeck("./Object 1", "", {object}), Shape::Kind::Other},
      {"PercentEncodedWithSlash",
       ChartDeck("./Object%201/", ManifestEntry("Object 1/", kChartType), {object}),
       Shape::Kind::Chart},
      {"NestedFolder",
       ChartDeck("Objects/./Chart 2", ManifestEntry("Objects/Chart 2/", kChartType),
                 {{"Objects/Chart 2/content.xml", ChartDocument(kChart)}}),
       Shape::Kind::Chart},
      // The object is read into its shape wherever z-order puts the shape.
      {"ZOrdered",
       ChartDeck(
           "", ManifestEntry("Object 1/", kChartType), {object},
           OdpTextFrame({"after"}, R"(draw:z-index="2")") +
               OdpTextFrame({"before"}, R"(draw:z-index="0")") +
               R"(<draw:frame draw:z-index="1"><draw:object xlink:href="./Object 1"/></draw:frame>)"),
       Shape::Kind::Chart},
      {"Flat", {}, Shape::Kind::Chart},
  };
  const std::string flat = Flat(
      "",
      {{"", OdpTextFrame({"before"}) + "<draw:frame><draw:object><loext:p xmlns:loext=\"urn:x\"/>" +
                ChartDocument(kChart, "document",
                              std::string(R"( office:mimetype=")") + kChartType + '"') +
                "</draw:object></draw:frame>" + OdpTextFrame({"after"})}});
  const Include charts{.charts = true};
  QTemporaryDir dir;
  for (const ChartLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const QString path =
        layout.package.empty()
            ? WriteFlat(dir, QStringLiteral("%1.fodp").arg(layout.name), flat)
            : test::WriteDeck(dir, QStringLiteral("%1.odp").arg(layout.name), layout.package);
    const Deck deck = ReadPresentation(path, {}, charts);
    EXPECT_EQ(Describe(deck, charts), kChartText);
    const Shape& chart = deck.slides.at(0).shapes.at(1);
    EXPECT_EQ(chart.kind, Shape::Kind::Chart);
    EXPECT_FALSE(chart.hasTextFrame);
    EXPECT_EQ(chart.rows, 4);
    EXPECT_EQ(chart.columns, 4);
    const QChar m(kColumnMark);
    EXPECT_EQ(DeckSheetText(deck, charts).text,
              QStringLiteral("before\r\nSales\vby quarter\r\n") + m + "North" + m + "South" +
                  "\r\nQ1" + m + "1.5" + m + "2" + m + "7\r\nQ2" + m + "3" + m + m + "8\r\nQ3" + m +
                  "0.30000000000000004" + m + "n/a" + m + "9\r\nafter\r\n");

    // Without charts, the object is not read: only its kind may be known.
    const Deck plain = ReadPresentation(path);
    const Shape& unread = plain.slides.at(0).shapes.at(1);
    EXPECT_EQ(unread.kind, layout.plainKind);
    EXPECT_TRUE(unread.cells.empty());
    EXPECT_FALSE(unread.chartTitle.has_value());
    EXPECT_EQ(DeckText(plain, charts), QStringLiteral("before\r\nafter\r\n"));
  }
}

// An object that cannot be read, or is no chart, gives nothing; the rest of
// the deck reads as ever. A chart (as the manifest says) that gives nothing
// is listed as left out, with the reason.
TEST(OdpChart, UnreadableObjectsGiveNothing) {
  using Why = LeftOut::Why;
  struct Case {
    const char* name;
    std::string href;
    std::string manifest;
    std::vector<ZipEntry> parts;
    Shape::Kind kind;
    std::vector<LeftOut> leftOut = {};
  };
  const auto chartLeftOut = [](Why why) {
    return std::vector<LeftOut>{{1, LeftOut::What::Chart, why}};
  };
  const std::string chart = ManifestEntry("Object 1/", kChartType);
  const ZipEntry good{"Object 1/content.xml", ChartDocument(kChart)};
  // A chart whose data repeat a value a million times across.
  const std::string wide = "<table:table><table:table-row>" + ChartCell("") +
                           ChartCell("s", R"(table:number-columns-repeated="1000000")") +
                           "</table:table-row></table:table>";
  const std::vector<Case> cases = {
      {"MissingFolder", "./Object 1", chart, {}, Shape::Kind::Chart, chartLeftOut(Why::Missing)},
      {"NotXml",
       "./Object 1",
       chart,
       {{"Object 1/content.xml", "<<not xml"}},
       Shape::Kind::Chart,
       chartLeftOut(Why::Unreadable)},
      {"CutShort",
       "./Object 1",
       chart,
       {{"Object 1/content.xml",
         ChartDocument(kChart).substr(0, ChartDocument(kChart).size() / 2)}},
       Shape::Kind::Chart,
       chartLeftOut(Why::Unreadable)},
      {"TextDocumentNotInManifest",
       "./Object 1",
       "",
       {{"Object 1/content.xml",
         std::string("<office:document-content") + test::kOdfNamespaces +
             "><office:body><office:text><text:p>essay</text:p></office:text></office:body>"
             "</office:document-content>"}},
       Shape::Kind::Other},
      {"ManifestSaysText",
       "./Object 1",
       ManifestEntry("Object 1/", "application/vnd.oasis.opendocument.text"),
       {good},
       Shape::Kind::Other},
      {"ParentFolder", "../Object 1", chart, {good}, Shape::Kind::Other},
      {"AbsolutePath", "/Object 1", chart, {good}, Shape::Kind::Other},
      {"OtherScheme", "file:Object 1", chart, {good}, Shape::Kind::Other},
      {"BadEscape", "./Object%2", chart, {good}, Shape::Kind::Other},
      {"TooLarge",
       "./Object 1",
       chart,
       {{"Object 1/content.xml", ChartDocument(wide)}},
       Shape::Kind::Chart,
       chartLeftOut(Why::TooLarge)},
  };
  const Include all{.groups = true, .tables = true, .notes = true, .charts = true};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = test::WriteDeck(dir, QStringLiteral("%1.odp").arg(c.name),
                                         ChartDeck(c.href, c.manifest, c.parts));
    const Deck deck = ReadPresentation(path, {}, all);
    EXPECT_EQ(Describe(deck, all), "1/1: before\n1/3: after\n");
    const Shape& object = deck.slides.at(0).shapes.at(1);
    EXPECT_EQ(object.kind, c.kind);
    EXPECT_EQ(object.rows, 0);
    EXPECT_EQ(object.columns, 0);
    EXPECT_EQ(deck.leftOut, c.leftOut);
  }
}

// Empty cells repeated far past the data do not make the grid: a chart's
// grid is cut to the rows and columns that hold data.
TEST(OdpChart, RepeatedEmptyCellsAreNotExpanded) {
  const std::string chart =
      "<table:table>"
      R"(<table:table-columns><table:table-column table:number-columns-repeated="16384"/></table:table-columns>)"
      "<table:table-row>" +
      ChartCell("") + ChartCell("only") +
      R"(<table:table-cell table:number-columns-repeated="1000000"/>)"
      "</table:table-row><table:table-row>" +
      ChartCell("c") + Value("1", "1") +
      "</table:table-row>"
      R"(<table:table-row table:number-rows-repeated="1048574"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
      "</table:table>";
  QTemporaryDir dir;
  const QString path =
      test::WriteDeck(dir, "sparse.odp",
                      ChartDeck("./Object 1", ManifestEntry("Object 1/", kChartType),
                                {{"Object 1/content.xml", ChartDocument(chart)}}));
  const Include charts{.charts = true};
  const Deck deck = ReadPresentation(path, {}, charts);
  const Shape& shape = deck.slides.at(0).shapes.at(1);
  EXPECT_EQ(
      Describe(deck, charts),
      "1/1: before\n1/2 chart r1c2: only\n1/2 chart r2c1: c\n1/2 chart r2c2: 1\n1/3: after\n");
  EXPECT_EQ(shape.rows, 2);
  EXPECT_EQ(shape.columns, 2);
}

// ---- Hidden pages and placeholder roles ----------------------------------------

// Frames of every presentation class, a frame of none, and a group whose
// member has a class: members have no role.
const std::string kRolesPage =
    OdpTextFrame({"T"}, R"(presentation:class="title")") +
    OdpTextFrame({"S"}, R"(presentation:class="subtitle")") +
    OdpTextFrame({"B"}, R"(presentation:class="outline")") +
    OdpTextFrame({"N"}, R"(presentation:class="notes")") +
    OdpTextFrame({"D"}, R"(presentation:class="date-time")") +
    OdpTextFrame({"#"}, R"(presentation:class="page-number")") +
    R"(<draw:frame presentation:class="graphic"><draw:image/></draw:frame>)" +
    OdpTextFrame({"box"}) + "<draw:g>" + OdpTextFrame({"member"}, R"(presentation:class="title")") +
    "</draw:g>" +
    R"(<draw:custom-shape presentation:class="subtitle"><text:p>shape</text:p></draw:custom-shape>)";

const std::vector<Shape::Placeholder> kRoles = {
    Shape::Placeholder::Title,    Shape::Placeholder::Subtitle, Shape::Placeholder::Body,
    Shape::Placeholder::Other,    Shape::Placeholder::Other,    Shape::Placeholder::Other,
    Shape::Placeholder::Other,    Shape::Placeholder::None,     Shape::Placeholder::None,
    Shape::Placeholder::Subtitle,
};

const std::string kPageStyles =
    PageStyle("dpHidden", "hidden") + PageStyle("dpShown", "visible") +
    R"(<style:style style:family="graphic" style:name="gr1">)"
    R"(<style:drawing-page-properties presentation:visibility="hidden"/>)"
    "</style:style>";

void ExpectPagesAndRoles(const QString& path) {
  for (const Include& include : {Include{}, Include{.groups = true, .charts = true}}) {
    const Deck deck = ReadPresentation(path, {}, include);
    ASSERT_EQ(deck.slides.size(), 5u);
    std::vector<bool> hidden;
    for (const Slide& slide : deck.slides) hidden.push_back(slide.hidden);
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, false, false, true}));
    const std::vector<Shape>& shapes = deck.slides[0].shapes;
    ASSERT_EQ(shapes.size(), kRoles.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i].placeholder, kRoles[i]) << "shape " << i + 1;
    }
    for (const Shape& member : shapes[8].members) {
      EXPECT_EQ(member.placeholder, Shape::Placeholder::None);
    }
  }
  // Hidden slides are still read; a reading that leaves them out gives the
  // shown ones only.
  const Include skip{.skipHidden = true};
  EXPECT_EQ(DeckText(ReadPresentation(path, {}, skip), skip),
            QStringLiteral("shown\r\nplain\r\ngraphic style\r\n"));
}

TEST(OdpSlides, HiddenPagesAndPlaceholderRoles) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {R"(draw:style-name="dpHidden")", kRolesPage},
      {R"(draw:style-name="dpShown")", OdpTextFrame({"shown"})},
      {"", OdpTextFrame({"plain"})},
      {R"(draw:style-name="gr1")", OdpTextFrame({"graphic style"})},
      {R"(draw:style-name="dpHidden")", OdpTextFrame({"hidden again"})},
  };
  std::vector<std::string> inner;
  std::vector<std::string> attributes;
  for (const auto& [a, page] : pages) {
    attributes.push_back(a);
    inner.push_back(page);
  }
  QTemporaryDir dir;
  {
    SCOPED_TRACE("package");
    ExpectPagesAndRoles(
        test::WriteDeck(dir, "roles.odp", WithStyles(Odp(inner, "", attributes), kPageStyles)));
  }
  {
    SCOPED_TRACE("flat");
    ExpectPagesAndRoles(WriteFlat(dir, "roles.fodp", Flat(kPageStyles, pages)));
  }
}

// ---- Table grids -----------------------------------------------------------------

std::string TableFrame(const std::string& inner) {
  return "<draw:frame><table:table>" + inner + "</table:table></draw:frame>";
}

std::string Cell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell " + attributes + "><text:p>" + text + "</text:p></table:table-cell>";
}

std::string Row(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
}

TEST(OdpTable, GridSize) {
  struct Case {
    const char* name;
    std::string table;
    int rows;
    int columns;
    std::string text;
  };
  const std::string merged =
      R"(<table:table-column table:number-columns-repeated="3"/>)" +
      Row(Cell("a", R"(table:number-columns-spanned="2" table:number-rows-spanned="2")") +
          "<table:covered-table-cell/>" + Cell("c")) +
      Row(R"(<table:covered-table-cell table:number-columns-repeated="2"/>)" + Cell("f")) +
      Row(Cell("g") + Cell("h") + "<table:covered-table-cell/>");
  const std::vector<Case> cases = {
      {"MergedThreeByThree", merged, 3, 3,
       "1/1 table r1c1: a\n1/1 table r1c3: c\n1/1 table r2c3: f\n1/1 table r3c1: g\n"
       "1/1 table r3c2: h\n"},
      // Declared columns count where rows are narrower; a row wider than the
      // declared columns counts too.
      {"DeclaredColumns",
       "<table:table-columns><table:table-column/>"
       R"(<table:table-column table:number-columns-repeated="3"/></table:table-columns>)" +
           Row(Cell("x")),
       1, 4, "1/1 table r1c1: x\n"},
      {"WidestRow",
       "<table:table-column/>" + Row(Cell("x")) +
           Row(Cell("y", R"(table:number-columns-repeated="2")")),
       2, 2, "1/1 table r1c1: x\n1/1 table r2c1: y\n1/1 table r2c2: y\n"},
      {"RepeatedRows",
       "<table:table-header-rows>" + Row(Cell("h")) + "</table:table-header-rows>" +
           Row(Cell("r"), R"(table:number-rows-repeated="2")") +
           Row("<table:table-cell/>", R"(table:number-rows-repeated="3")"),
       6, 1,
       "1/1 table r1c1: h\n1/1 table r2c1: r\n1/1 table r3c1: r\n1/1 table r4c1: \n"
       "1/1 table r5c1: \n1/1 table r6c1: \n"},
      // A grid larger than a sheet may take is cut to the cells.
      {"TrailingEmptyRowsAndColumns",
       R"(<table:table-column table:number-columns-repeated="16384"/>)" + Row(Cell("x")) +
           R"(<table:table-row table:number-rows-repeated="1048575"/>)",
       1, 1, "1/1 table r1c1: x\n"},
  };
  const Include tables{.tables = true};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path =
        test::WriteDeck(dir, QStringLiteral("%1.odp").arg(c.name), Odp({TableFrame(c.table)}));
    const Deck deck = ReadPresentation(path, {}, tables);
    const Shape& table = deck.slides.at(0).shapes.at(0);
    EXPECT_EQ(table.rows, c.rows);
    EXPECT_EQ(table.columns, c.columns);
    EXPECT_EQ(Describe(deck, tables), c.text);
    // A plain reading sizes nothing.
    EXPECT_EQ(ReadPresentation(path).slides.at(0).shapes.at(0).rows, 0);
  }
}

// Covered cells can place a cell far out without standing for any: a grid
// that large, even cut to its cells, still reads, its cells where they stand;
// the sheet takes what fits of it.
TEST(OdpTable, GridFarLargerThanItsCellsKeepsItsCells) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(
      dir, "far.odp",
      Odp({TableFrame(Row(Cell("a")) + R"(<table:table-row table:number-rows-repeated="999999"/>)" +
                      Row(R"(<table:covered-table-cell table:number-columns-repeated="1000"/>)" +
                          Cell("z")))}));
  const Shape table = ReadPresentation(path, {}, {.tables = true}).slides.at(0).shapes.at(0);
  ASSERT_EQ(table.cells.size(), 2u);
  EXPECT_EQ(table.cells[1].row, 1000001);
  EXPECT_EQ(table.cells[1].column, 1001);
  EXPECT_EQ(table.rows, 1000001);
  EXPECT_EQ(ReadPresentation(path).slides.at(0).shapes.at(0).kind, Shape::Kind::Table);
}

}  // namespace
}  // namespace tabulon
