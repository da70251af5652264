// The .pptx-family reader: package, slide order, shape tree and text rules,
// and the failures of damaged or hostile packages.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

using test::Pptx;
using test::PptxOptions;
using test::Run;
using test::SpXml;
using test::TextBox;
using test::ZipEntry;

// Rewrites every occurrence of the three transitional namespace URIs to their strict counterparts.
// The search resumes just past the inserted URI, so each occurrence is replaced once. A
// relationship Type such as ".../officeDocument/2006/relationships/slide" has the third URI as a
// prefix, so it becomes ".../officeDocument/relationships/slide". The package-relationships
// namespace is not in the map and is left alone.
std::string StrictOf(std::string xml) {
  const std::pair<std::string, std::string> map[] = {
      {"http://schemas.openxmlformats.org/presentationml/2006/main",
       "http://purl.oclc.org/ooxml/presentationml/main"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main",
       "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
  };
  for (const auto& [from, to] : map) {
    for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at)) {
      xml.replace(at, from.size(), to);
      at += to.size();
    }
  }
  return xml;
}

// Applies the strict rewrite to every part, including content types and relationship parts, so the
// whole package moves to strict namespaces together.
std::vector<ZipEntry> Strict(std::vector<ZipEntry> entries) {
  for (ZipEntry& e : entries) e.data = StrictOf(e.data);
  return entries;
}

std::vector<ZipEntry> With(std::vector<ZipEntry> entries, const ZipEntry& extra) {
  entries.push_back(extra);
  return entries;
}

// Replaces only the first occurrence of `from`, and only in the part called `name`. The
// expectation fails the test when the text is absent, so a case cannot silently check an unchanged
// package. If no part has that name, nothing changes and no expectation fires.
std::vector<ZipEntry> Replace(std::vector<ZipEntry> entries, const std::string& name,
                              const std::string& from, const std::string& to) {
  for (ZipEntry& e : entries) {
    if (e.name != name) continue;
    const std::size_t at = e.data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) e.data.replace(at, from.size(), to);
  }
  return entries;
}

// The slide parts are named in the order 3, 1, 2 and hold C, A and B. The expected
// "C\r\nA\r\nB\r\n" shows that reading follows the presentation's slide list, not the numbers in
// the part names.
std::vector<ZipEntry> ThreeSlidesOutOfOrder(const std::string& mainType = test::kPptxType) {
  PptxOptions options;
  options.mainType = mainType;
  options.slideParts = {"slide3.xml", "slide1.xml", "slide2.xml"};
  return Pptx({TextBox({"C"}), TextBox({"A"}), TextBox({"B"})}, options);
}

// A text box with paragraphs "a", "" and "b", then a shape with a run "x" and an empty paragraph.
// Paragraphs are joined by \r and each shape ends with \r\n, which gives "a\r\rb\r\n" plus
// "x\r\r\n".
const std::string kParagraphs = TextBox({"a", "", "b"}) + SpXml({Run("x"), ""});

// One text rule: the name feeds SCOPED_TRACE, and expected is the whole text of the deck.
struct TextCase {
  const char* name;
  std::vector<ZipEntry> package;
  QString expected;
};

std::vector<TextCase> TextCases() {
  std::vector<TextCase> cases;
  cases.push_back({"SlideListOrderNotPartNames", ThreeSlidesOutOfOrder(), "C\r\nA\r\nB\r\n"});
  {
    PptxOptions noList;
    noList.slideList = false;
    // Without a slide list, no slide is read even though a slide part exists, so the text is
    // empty.
    cases.push_back({"NoSlideList", Pptx({TextBox({"x"})}, noList), ""});
  }
  cases.push_back({"ParagraphsAndEmptyOnes", Pptx({kParagraphs}), "a\r\rb\r\nx\r\r\n"});
  // A line break becomes \v and a tab inside a run is kept. The tab list and the end-of-paragraph
  // properties add no characters.
  cases.push_back(
      {"LineBreakAndTab",
       Pptx({SpXml({R"(<a:pPr><a:tabLst><a:tab pos="914400" algn="l"/></a:tabLst></a:pPr>)" +
                    Run("x") + "<a:br><a:rPr/></a:br>" + Run("y\tz") +
                    R"(<a:endParaRPr lang="en-US"/>)"})}),
       "x\vy\tz\r\n"});
  // Runs are joined exactly as written. Leading, trailing and single-space runs are neither
  // trimmed nor collapsed.
  cases.push_back({"WhitespaceKept",
                   Pptx({SpXml({"<a:r><a:t>  lead</a:t></a:r><a:r><a:t> </a:t></a:r>"
                                "<a:r><a:t>trail  </a:t></a:r>"})}),
                   "  lead trail  \r\n"});
  // XML character references are decoded (&#9; to tab, &#13; to \r, &amp; to &). The _x000D_
  // escape is left as literal text.
  cases.push_back({"CharacterReferencesKept",
                   Pptx({SpXml({"<a:r><a:t>a&#9;b&#13;c&amp;_x000D_</a:t></a:r>"})}),
                   "a\tb\rc&_x000D_\r\n"});
  // Bullet characters and automatic numbering add nothing; only the run text is kept, joined by
  // \r.
  cases.push_back(
      {"BulletsAreNotText",
       Pptx({SpXml({R"(<a:pPr><a:buChar char="•"/></a:pPr>)" + Run("one"),
                    R"(<a:pPr><a:buAutoNum type="arabicPeriod"/></a:pPr>)" + Run("two")})}),
       "one\rtwo\r\n"});
  // The title gives "T\r\n". The empty subtitle placeholder still counts as a frame and adds its
  // own "\r\n".
  cases.push_back({"EmptyPlaceholderHasEmptyFrame",
                   Pptx({SpXml({Run("T")}, R"(<p:ph type="ctrTitle"/>)") +
                         SpXml({""}, R"(<p:ph type="subTitle" idx="1"/>)")}),
                   "T\r\n\r\n"});
  // A rectangle with no text body and a line with an empty paragraph each add an empty frame,
  // "\r\n" apiece.
  cases.push_back(
      {"ShapeWithoutTextBodyAndLineHaveFrames",
       Pptx(
           {R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="R"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
            R"(<p:spPr><a:prstGeom prst="rect"/></p:spPr></p:sp>)"
            R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="L"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
            R"(<p:spPr><a:prstGeom prst="line"/></p:spPr><p:txBody><a:bodyPr/><a:p/></p:txBody></p:sp>)"}),
       "\r\n\r\n"});
  // None of these add text: the picture, connector, table, chart, content part, or the text boxes
  // nested inside a group. The expected result is therefore empty.
  cases.push_back(
      {"ShapesWithoutTextFrames",
       Pptx(
           {test::PictureXml() +
            R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="5" name="C"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr/></p:cxnSp>)"
            R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="T"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/>)"
            R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tr h="1"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>)"
            R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="7" name="Chart"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/>)"
            R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"/></a:graphic></p:graphicFrame>)"
            R"(<p:contentPart r:id="rId5"/>)"
            R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="8" name="G"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" +
            TextBox({"in group"}) + TextBox({"also"}) + "</p:grpSp>"}),
       ""});
  // Only one branch of each alternate block is read. The p14 choice is understood, giving C. The
  // zz namespace is unknown, so its fallback F is used. The prefix x is bound to a known
  // namespace, so its choice X is used.
  cases.push_back(
      {"AlternateContentCountsOnce",
       Pptx(
           {R"(<mc:AlternateContent><mc:Choice Requires="p14">)" + TextBox({"C"}) +
            "</mc:Choice><mc:Fallback>" + TextBox({"F1"}) +
            "</mc:Fallback></mc:AlternateContent>"
            R"(<mc:AlternateContent xmlns:zz="urn:unknown"><mc:Choice Requires="zz">)" +
            TextBox({"Z"}) + "</mc:Choice><mc:Fallback>" + TextBox({"F"}) +
            "</mc:Fallback></mc:AlternateContent>"
            // A known namespace under a prefix of another name is understood.
            R"(<mc:AlternateContent xmlns:x="http://schemas.microsoft.com/office/powerpoint/2010/main">)"
            R"(<mc:Choice Requires="x">)" +
            TextBox({"X"}) + "</mc:Choice><mc:Fallback>" + TextBox({"G"}) +
            "</mc:Fallback></mc:AlternateContent>"}),
       "C\r\nF\r\nX\r\n"});
  {
    // The slide is marked show="0" and the second shape hidden="1", yet both texts appear.
    PptxOptions hidden;
    hidden.slideAttributes = {R"(show="0")"};
    cases.push_back(
        {"HiddenSlideAndShapeIncluded",
         Pptx(
             {TextBox({"S"}),
              R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="H" hidden="1"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>)"
              R"(<p:txBody><a:bodyPr/><a:p><a:r><a:t>H</a:t></a:r></a:p></p:txBody></p:sp>)"},
             hidden),
         "S\r\nH\r\n"});
  }
  {
    // With firstSlideNum 5, the slide-number field on the second slide is computed as 5 + 1 = 6,
    // and its cached "<number>" is dropped. The date field keeps its cached text. The empty first
    // slide adds nothing.
    PptxOptions numbered;
    numbered.presentationAttributes = R"(firstSlideNum="5")";
    cases.push_back(
        {"SlideNumberComputedDateCached",
         Pptx(
             {"",
              SpXml(
                  {R"(<a:fld id="{1}" type="slidenum"><a:rPr/><a:t>&lt;number&gt;</a:t></a:fld>)"}) +
                  SpXml(
                      {R"(<a:fld id="{2}" type="datetime1"><a:rPr/><a:t>1/2/2024</a:t></a:fld>)"})},
             numbered),
         "6\r\n1/2/2024\r\n"});
  }
  // Strict namespaces give exactly the same text as the transitional kParagraphs case.
  cases.push_back({"StrictNamespaces", Strict(Pptx({kParagraphs})), "a\r\rb\r\nx\r\r\n"});
  {
    // Absolute and parent-relative targets, letter case and percent-encoding.
    auto entries = Pptx({TextBox({"one"}), TextBox({"two"}), TextBox({"three"})});
    // An absolute target, resolved from the package root.
    entries = Replace(entries, "ppt/_rels/presentation.xml.rels", "Target=\"slides/slide1.xml\"",
                      "Target=\"/ppt/slides/a.xml\"");
    // "../ppt/slides/B.xml", resolved from ppt/, reaches ppt/slides/B.xml. That target matches the
    // part stored as b.XML, so part names are compared without regard to letter case.
    entries = Replace(entries, "ppt/_rels/presentation.xml.rels", "Target=\"slides/slide2.xml\"",
                      "Target=\"../ppt/slides/B.xml\"");
    // "%20" in the target must be decoded to match the part named "my slide.xml".
    entries = Replace(entries, "ppt/_rels/presentation.xml.rels", "Target=\"slides/slide3.xml\"",
                      "Target=\"./slides/my%20slide.xml\"");
    // Renaming by index relies on the order of entries that Pptx returns for three slides.
    entries[4].name = "ppt/slides/a.xml";
    entries[5].name = "ppt/slides/b.XML";
    entries[6].name = "ppt/slides/my slide.xml";
    cases.push_back({"RelationshipTargetsResolve", entries, "one\r\ntwo\r\nthree\r\n"});
  }
  // Each of the other main content types is read like a plain deck. The added binary project part
  // does not change the text.
  for (const char* type :
       {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
        "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
        "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
        "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml",
        "application/vnd.ms-powerpoint.template.macroEnabled.main+xml"}) {
    cases.push_back({"EveryMainContentType",
                     With(ThreeSlidesOutOfOrder(type), {"ppt/vbaProject.bin", "\x01\x02junk"}),
                     "C\r\nA\r\nB\r\n"});
  }
  // Accented, CJK and astral-plane characters (the emoji needs a surrogate pair) survive into the
  // QString unchanged.
  cases.push_back(
      {"NonAsciiText", Pptx({TextBox({"café 日本 😀 ¸"})}), QStringLiteral(u"café 日本 😀 ¸\r\n")});
  return cases;
}

// Each case gets its own numbered file in one temporary directory, so a failing case leaves no
// state behind for the next.
TEST(PptxReader, TextOfEachRule) {
  QTemporaryDir dir;
  int n = 0;
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.name);
    const QString path = test::WriteDeck(dir, QStringLiteral("deck%1.pptx").arg(++n), c.package);
    EXPECT_EQ(GetPowerPointText(path), c.expected);
  }
}

// ReadPresentation keeps the picture as a shape without a text frame, while GetPowerPointText
// leaves it out. A slide given as "" has no shapes at all.
TEST(PptxReader, GivesShapesWithAndWithoutTextFrames) {
  QTemporaryDir dir;
  const QString path =
      test::WriteDeck(dir, "d.pptx", Pptx({test::PictureXml() + TextBox({"a"}), ""}));
  const Deck deck = ReadPresentation(path);
  ASSERT_EQ(deck.slides.size(), 2u);
  ASSERT_EQ(deck.slides[0].shapes.size(), 2u);
  EXPECT_FALSE(deck.slides[0].shapes[0].hasTextFrame);
  EXPECT_TRUE(deck.slides[0].shapes[1].hasTextFrame);
  EXPECT_EQ(deck.slides[0].shapes[1].text, "a");
  EXPECT_TRUE(deck.slides[1].shapes.empty());
}

// A ZIP64 archive written in streaming form must give the same text as the plain package.
TEST(PptxReader, StreamedZip64PackageReads) {
  QTemporaryDir dir;
  const QString path = dir.filePath("streamed.pptx");
  test::WriteBytes(path, test::StreamedZip64(ThreeSlidesOutOfOrder()));
  EXPECT_EQ(GetPowerPointText(path), "C\r\nA\r\nB\r\n");
}

// The .odp extension is ignored; the package contents decide how the file is read.
TEST(PptxReader, NameMisleadsButBytesDecide) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "really-a-deck.odp", Pptx({TextBox({"x"})}));
  EXPECT_EQ(GetPowerPointText(path), "x\r\n");
}

// When package is non-empty it is zipped; otherwise bytes are written raw, which lets EmptyFile
// write zero bytes.
struct ErrorCase {
  const char* name;
  QByteArray bytes;  // written as they are when `package` is empty
  std::vector<ZipEntry> package;
  const char* problem;  // part of the description
};

// The QFile is declared after the directory, so it is closed before the directory and its zip are
// removed on return.
QByteArray ZipBytes(const std::vector<ZipEntry>& entries) {
  QTemporaryDir dir;
  const QString path = dir.filePath("z.zip");
  test::WriteZip(path, entries);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

std::vector<ErrorCase> ErrorCases() {
  std::vector<ErrorCase> cases;
  cases.push_back({"PlainText", "hello, this is text\n", {}, "is not a presentation"});
  cases.push_back({"EmptyFile", "", {}, "is empty"});
  // A well-formed zip that lacks the presentation parts must fail the same way as plain text.
  cases.push_back({"ZipWithoutParts", {}, {{"readme.txt", "hi"}}, "is not a presentation"});
  {
    // Only the main content type changes, so the failure comes from the type alone.
    auto doc = Pptx({TextBox({"x"})});
    doc =
        Replace(doc, "[Content_Types].xml", test::kPptxType,
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    cases.push_back({"WordDocument", {}, doc, "is not a presentation"});
  }
  {
    // Keeps the first two thirds of the archive; for example, 900 bytes are cut to 600.
    QByteArray whole = ZipBytes(Pptx({TextBox({"x"})}));
    cases.push_back({"Truncated", whole.left(whole.size() * 2 / 3), {}, "damaged"});
    QByteArray corrupt = whole;
    const qsizetype at = corrupt.indexOf("ppt/slides/slide1.xml");
    // Flip bytes of the slide's compressed data, just past its local header.
    for (qsizetype i = at + 40; i < at + 60 && i < corrupt.size(); ++i)
      corrupt[i] = char(~corrupt[i]);
    cases.push_back({"CorruptData", corrupt, {}, "damaged"});
  }
  // Renaming the relationship id leaves the slide list's r:id="rId10" with nothing to resolve.
  cases.push_back({"SlideRelationshipMissing",
                   {},
                   Replace(Pptx({TextBox({"x"})}), "ppt/_rels/presentation.xml.rels",
                           "Id=\"rId10\"", "Id=\"rId99\""),
                   "slide 1 has no relationship"});
  {
    auto entries = Pptx({TextBox({"x"})});
    // Drops the last entry Pptx writes. The expected problem is a missing part.
    entries.pop_back();
    cases.push_back({"SlidePartMissing", {}, entries, "is missing"});
  }
  // A slide relationship that targets presentation.xml itself must be refused rather than read as
  // a slide.
  cases.push_back({"SlideRefersToPresentation",
                   {},
                   Replace(Pptx({TextBox({"x"})}), "ppt/_rels/presentation.xml.rels",
                           "Target=\"slides/slide1.xml\"", "Target=\"presentation.xml\""),
                   "refers back"});
  {
    auto entries = Pptx({TextBox({"x"})});
    // A DOCTYPE carrying an entity definition is refused; the problem names the document type
    // declaration.
    entries = Replace(entries, "ppt/slides/slide1.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
                      "<?xml version=\"1.0\"?><!DOCTYPE p:sld [<!ENTITY lol \"lol\">]>");
    cases.push_back({"DocumentTypeDeclaration", {}, entries, "document type"});
  }
  // Removing one closing tag breaks well-formedness. The description must name the part's path.
  cases.push_back({"NotWellFormed",
                   {},
                   Replace(Pptx({TextBox({"x"})}), "ppt/slides/slide1.xml", "</p:cSld>", ""),
                   "ppt/slides/slide1.xml is not readable XML"});
  {
    // Three hundred nested elements exceed the reader's depth limit.
    std::string nested;
    for (int i = 0; i < 300; ++i) nested += "<a:t>";
    for (int i = 0; i < 300; ++i) nested += "</a:t>";
    cases.push_back(
        {"DeepNesting",
         {},
         Replace(Pptx({TextBox({"x"})}), "ppt/slides/slide1.xml", "<a:t>x</a:t>", nested),
         "nested too deeply"});
  }
  {
    std::string list;
    // There are 10001 entries, one over the limit. All share one id and relationship, so
    // duplicates still count toward it.
    for (int i = 0; i < 10001; ++i) list += "<p:sldId id=\"300\" r:id=\"rId10\"/>";
    cases.push_back({"TooManySlides",
                     {},
                     Replace(Pptx({TextBox({"x"})}), "ppt/presentation.xml",
                             "<p:sldId id=\"256\" r:id=\"rId10\"/>", list),
                     "more than 10000 slides"});
  }
  {
    // One slide part of 170,000 empty elements (under the size at which the
    // ratio of a part is checked) that 100 slides name: reading it again
    // costs again, and the deck's elements are counted across its parts.
    std::string list;
    // 100 slide ids × 170,000 elements = 17,000,000, which exceeds 16 million, even though the
    // slide part itself is small.
    for (int i = 0; i < 100; ++i) list += "<p:sldId id=\"300\" r:id=\"rId10\"/>";
    auto entries = Replace(Pptx({"<a:t>x</a:t>"}), "ppt/presentation.xml",
                           "<p:sldId id=\"256\" r:id=\"rId10\"/>", list);
    std::string empty;
    // "<p:x/>" is 6 bytes, so the part is about 1,020,000 bytes.
    for (int i = 0; i < 170000; ++i) empty += "<p:x/>";
    cases.push_back({"ElementsAcrossParts",
                     {},
                     Replace(entries, "ppt/slides/slide1.xml", "<a:t>x</a:t>", empty),
                     "more than 16 million XML elements"});
  }
  // 65u << 20 is 68,157,440 spaces, a part of 65 MiB uncompressed, which must be refused as a zip
  // bomb.
  cases.push_back({"PartTooLarge",
                   {},
                   Replace(Pptx({TextBox({"x"})}), "ppt/slides/slide1.xml", "<a:t>x</a:t>",
                           "<a:t>" + std::string(65u << 20, ' ') + "</a:t>"),
                   "zip bomb"});
  // Four MiB of one repeated letter compresses to a tiny fraction of its size, so the compression
  // ratio alone triggers the zip-bomb check.
  cases.push_back({"HighRatio",
                   {},
                   Replace(Pptx({TextBox({"x"})}), "ppt/slides/slide1.xml", "<a:t>x</a:t>",
                           "<a:t>" + std::string(4u << 20, 'x') + "</a:t>"),
                   "zip bomb"});
  return cases;
}

// Every failure must be a Failure whose description begins with the absolute path of the file and
// contains the case's problem text.
TEST(PptxReader, BadFilesFailNamingFileAndProblem) {
  QTemporaryDir dir;
  int n = 0;
  for (const ErrorCase& c : ErrorCases()) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("bad%1.pptx").arg(++n));
    if (!c.package.empty()) {
      test::WriteZip(path, c.package);
    } else {
      test::WriteBytes(path, c.bytes);
    }
    try {
      GetPowerPointText(path);
      // Reached only when reading returns normally, which every case here counts as an error.
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_TRUE(failure.description().startsWith(QFileInfo(path).absoluteFilePath()))
          << failure.what();
      EXPECT_TRUE(failure.description().contains(QLatin1String(c.problem))) << failure.what();
    }
  }
}

// A deck saves a relationships part beside every slide, and notes beside
// many: 6,000 slides come to more than 12,000 parts, and read.
TEST(PptxReader, DeckOfManySlidesWithPartsBesideEachReads) {
  // Six thousand slides plus one relationships part per slide make more than 12,000 parts in the
  // package.
  constexpr int kSlides = 6000;
  std::vector<std::string> slides;
  for (int i = 1; i <= kSlides; ++i) slides.push_back(TextBox({"slide " + std::to_string(i)}));
  std::vector<ZipEntry> entries = Pptx(slides);
  for (int i = 1; i <= kSlides; ++i) {
    entries.push_back(
        {"ppt/slides/_rels/slide" + std::to_string(i) + ".xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout" Target="../slideLayouts/slideLayout1.xml"/>)"
         R"(</Relationships>)"});
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.pptx"));
  test::WriteZip(path, entries);
  const Deck deck = ReadPresentation(path, QDate(2024, 1, 1));
  ASSERT_EQ(deck.slides.size(), std::size_t{kSlides});
  // The last slide's first shape must carry "slide 6000", so order holds all the way to the end of
  // the list.
  EXPECT_EQ(deck.slides.back().shapes.at(0).text, QStringLiteral("slide 6000"));
}

TEST(PptxReader, MissingFileFails) {
  // A path that does not exist must throw Failure rather than return empty text.
  EXPECT_THROW(GetPowerPointText("/nonexistent/deck.pptx"), Failure);
}

}  // namespace
}  // namespace tabulon
