// What the .pptx-family reader gives beyond the text frames of top-level
// shapes when it is asked to: the members of groups, the cells of tables and
// the body text of notes pages, each where the walk over a deck's texts puts
// it; and nothing of it when it is not asked.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/deck/DeckTexts.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

using test::Pptx;
using test::Run;
using test::SpXml;
using test::TextBox;
using test::ZipEntry;

constexpr Include kAll{true, true, true};

std::string Group(const std::string& members) {
  return R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="G"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
         R"(<p:grpSpPr/>)" +
         members + "</p:grpSp>";
}

std::string Frame(const std::string& uri, const std::string& data) {
  return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="T"/><p:cNvGraphicFramePr/>)"
         R"(<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData uri=")" +
         uri + R"(">)" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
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
    static const char* const kinds[] = {"shape", "group", "table", "notes"};
    out += std::to_string(item.slide) + ":" + std::to_string(item.shape);
    if (!item.path.empty()) {
      out += " path";
      for (int p : item.path) out += " " + std::to_string(p);
    }
    if (item.row != 0) out += " r" + std::to_string(item.row) + "c" + std::to_string(item.column);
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

TEST(PptxInclude, StrictNamespacesToo) {
  std::vector<ZipEntry> entries =
      WithNotes(Pptx({Group(TextBox({"m"})) + Table({Cell({"t"})})}), 1, kNotesPage);
  const std::pair<std::string, std::string> map[] = {
      {"http://schemas.openxmlformats.org/presentationml/2006/main",
       "http://purl.oclc.org/ooxml/presentationml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main",
       "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/table",
       "http://purl.oclc.org/ooxml/drawingml/table"},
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
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "strict.pptx", entries);
  EXPECT_EQ(Walk(ReadPresentation(path, QDate(2024, 1, 1), kAll), kAll),
            "1:1 path 1 1 group m\n1:2 r1c1 table t\n1:2 notes n1\rn2\n");
}

// Without anything included the deck is what it always was: the kinds of
// groups and tables are known, but no member, cell or notes text is read.
TEST(PptxInclude, NothingIncludedReadsNoMoreThanTheShapes) {
  const auto entries =
      WithNotes(Pptx({TextBox({"a"}) + Group(TextBox({"m"})) + kMergedTable +
                      Frame("http://schemas.openxmlformats.org/drawingml/2006/chart", "")}),
                1, kNotesPage);
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "plain.pptx", entries);
  const Deck plain = ReadPresentation(path, QDate(2024, 1, 1));
  ASSERT_EQ(plain.slides.size(), 1u);
  const Slide& slide = plain.slides[0];
  EXPECT_TRUE(slide.notes.empty());
  ASSERT_EQ(slide.shapes.size(), 4u);
  const Shape::Kind kinds[] = {Shape::Kind::Other, Shape::Kind::Group, Shape::Kind::Table,
                               Shape::Kind::Other};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slide.shapes[i].kind, kinds[i]);
    EXPECT_TRUE(slide.shapes[i].members.empty());
    EXPECT_TRUE(slide.shapes[i].cells.empty());
  }
  EXPECT_EQ(DeckText(plain, kAll), "a\r\n");
  EXPECT_EQ(GetPowerPointText(path), "a\r\n");
  EXPECT_EQ(GetPowerPointText(path, kAll),
            "a\r\nm\r\na\r\nc\r\n\r\ne1\re2\r\ng\r\n\r\ni\r\nn1\rn2\r\n");
}

TEST(PptxInclude, BrokenOrHostileStructuresFailClearly) {
  std::string deep = TextBox({"x"});
  for (int i = 0; i < 65; ++i) deep = Group(deep);
  std::vector<ZipEntry> noNotesPart = WithNotes(Pptx({TextBox({"s"})}), 1, kNotesPage);
  noNotesPart.pop_back();
  std::vector<ZipEntry> notANotesPage = WithNotes(Pptx({TextBox({"s"})}), 1, kNotesPage);
  notANotesPage.back().data.replace(notANotesPage.back().data.find("<p:notes"), 8, "<p:sld");
  notANotesPage.back().data.replace(notANotesPage.back().data.rfind("</p:notes"), 9, "</p:sld");
  struct Case {
    const char* name;
    std::vector<ZipEntry> package;
    Include include;
    const char* problem;
  };
  const Case cases[] = {
      {"GroupsTooDeep", Pptx({deep}), {true, false, false}, "nested more than 64 deep"},
      {"NotesPartMissing", noNotesPart, {false, false, true}, "notes part"},
      {"NotANotesPage", notANotesPage, {false, false, true}, "is not a notes page"},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = test::WriteDeck(dir, QStringLiteral("bad%1.pptx").arg(++n), c.package);
    // Read plainly, the file is fine: only what is asked for is looked at.
    EXPECT_EQ(GetPowerPointText(path), c.name == std::string("GroupsTooDeep") ? "" : "s\r\n");
    try {
      GetPowerPointText(path, c.include);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_TRUE(failure.description().contains(QLatin1String(c.problem))) << failure.what();
    }
  }
}

}  // namespace
}  // namespace tabulon
