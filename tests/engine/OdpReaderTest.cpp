// The .odp reader: pages, shapes, text frames, white-space collapsing and
// fields, and the failures particular to OpenDocument packages.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/SlideText.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

using test::Odp;
using test::OdpTextFrame;

// One deck per case: each string in `pages` is the inner XML of one page; `expected` is the whole
// text GetPowerPointText gives for the deck; `pageAttributes` goes to Odp with the pages and is
// empty unless a case sets it.
struct TextCase {
  const char* name;
  std::vector<std::string> pages;
  QString expected;
  std::vector<std::string> pageAttributes = {};
};

// The static vector is built on the first call and reused afterwards, so each case's XML is
// assembled only once.
const std::vector<TextCase>& TextCases() {
  // As the first case shows, runs of spaces fold to one, text:s c="3" gives three spaces, text:tab
  // gives \t, text:line-break gives \v, paragraphs within a frame are joined by \r and each frame
  // ends with \r\n.
  static const std::vector<TextCase> cases = {
      {"WhiteSpaceSpacesTabsBreaksAndListLabels",
       {OdpTextFrame({"a   b<text:s text:c=\"3\"/>x<text:tab/>y<text:line-break/>z"}) +
        R"(<draw:frame><draw:text-box><text:list><text:list-item><text:p><text:number>1.</text:number>one</text:p></text:list-item>)"
        R"(<text:list-item><text:p><text:number>2.</text:number>two</text:p></text:list-item></text:list></draw:text-box></draw:frame>)"},
       "a b   x\ty\vz\r\none\rtwo\r\n"},
      {"CollapsingAcrossSpansAndEnds",
       {OdpTextFrame(
           {"\n  lead <text:span> in span</text:span>  trail\t\n", "c <text:s/>d <text:s/>", ""})},
       "lead in span trail\rc  d  \r\r\n"},
      {"EmptyPlaceholders",
       {R"(<draw:frame presentation:class="title" presentation:placeholder="true"><draw:text-box/></draw:frame>)"
        R"(<draw:frame presentation:class="outline" presentation:placeholder="true"><draw:text-box/></draw:frame>)"},
       "\r\n\r\n"},
      {"ShapesWithoutTextFrames",
       {R"(<draw:line svg:x1="0" svg:y1="0" svg:x2="1cm" svg:y2="1cm"><text:p/></draw:line>)"
        R"(<draw:connector><text:p>c</text:p></draw:connector>)"
        R"(<draw:g>)" +
        OdpTextFrame({"grouped"}) +
        R"(</draw:g>)"
        R"(<draw:frame><draw:image xlink:href="Pictures/a.png"><text:p>caption</text:p></draw:image></draw:frame>)"
        R"(<draw:frame><table:table><table:table-row><table:table-cell><text:p>cell</text:p></table:table-cell></table:table-row></table:table></draw:frame>)"
        R"(<draw:frame><draw:object xlink:href="./Object 1"/><draw:image xlink:href="./ObjectReplacements/Object 1"/></draw:frame>)"
        R"(<draw:a xlink:href="http://x">)" +
        OdpTextFrame({"linked"}) +
        R"(</draw:a>)"
        R"(<draw:custom-shape><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)"},
       "\r\n"},
      {"FirstKnownFrameChildDecides",
       {R"(<draw:frame><svg:title>t</svg:title><draw:text-box><text:p>box</text:p></draw:text-box><draw:image/></draw:frame>)"
        R"(<draw:frame><draw:image/><draw:text-box><text:p>late</text:p></draw:text-box></draw:frame>)"},
       "box\r\n"},
      {"HiddenPageNotesAndPageNumber",
       {OdpTextFrame({"H"}), "",
        OdpTextFrame({"<text:page-number>&lt;number&gt;</text:page-number>"}) +
            R"(<presentation:notes><draw:frame><draw:text-box><text:p>N</text:p></draw:text-box></draw:frame></presentation:notes>)"},
       "H\r\n3\r\n",
       {R"(draw:style-name="hidden")"}},
      {"ShapeTextAndExclusions",
       {R"(<draw:custom-shape><text:p>x<office:annotation><text:p>note</text:p></office:annotation>)"
        R"(<text:note><text:note-body><text:p>fn</text:p></text:note-body></text:note>y</text:p>)"
        R"(<text:list><text:list-header><text:h>head</text:h></text:list-header></text:list>)"
        R"(<draw:enhanced-geometry/></draw:custom-shape>)"},
       "xy\rhead\r\n"},
      {"ZIndexOrders",
       {OdpTextFrame({"front"}, R"(draw:z-index="2")") +
        OdpTextFrame({"back"}, R"(draw:z-index="0")") +
        OdpTextFrame({"middle"}, R"(draw:z-index="1")")},
       "back\r\nmiddle\r\nfront\r\n"},
      {"NoPages", {}, ""},
  };
  return cases;
}

// Each case gets its own numbered file in one temporary directory, and SCOPED_TRACE names the case
// in any failure.
TEST(OdpReader, TextOfEachRule) {
  QTemporaryDir dir;
  int n = 0;
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.name);
    // The pre-increment names the first file deck1.odp; the empty second argument adds nothing to
    // the manifest.
    const QString path = test::WriteDeck(dir, QStringLiteral("deck%1.odp").arg(++n),
                                         Odp(c.pages, "", c.pageAttributes));
    EXPECT_EQ(GetPowerPointText(path), c.expected);
  }
}

// The manifest marks content.xml as encrypted; reading must fail with a description that mentions
// a password and names the file.
TEST(OdpReader, EncryptedContentIsPasswordProtected) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(
      dir, "locked.odp",
      Odp({OdpTextFrame({"secret"})},
          R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml">)"
          R"(<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AA=="/>)"
          R"(</manifest:file-entry>)"));
  // ADD_FAILURE is reached only when GetPowerPointText returns instead of throwing a Failure.
  try {
    GetPowerPointText(path);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.description().contains(QLatin1String("password"))) << failure.what();
    EXPECT_TRUE(failure.description().contains(path)) << failure.what();
  }
}

// The package is otherwise a valid deck; only its declared media type is changed to a text
// document's.
TEST(OdpReader, OtherOpenDocumentKindsAreNotPresentations) {
  QTemporaryDir dir;
  auto entries = Odp({OdpTextFrame({"x"})});
  // The first entry's data is the media type the package declares.
  entries[0].data = "application/vnd.oasis.opendocument.text";
  const QString path = test::WriteDeck(dir, "letter.odp", entries);
  try {
    GetPowerPointText(path);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.description().contains(QLatin1String("is not a presentation")))
        << failure.what();
  }
}

// Older office suites put a document type naming their DTD at the head of
// the manifest and of content.xml. It declares nothing in place and is read
// past, in a package and in a flat document alike; a document type that
// declares something in place keeps the file from being read.
TEST(OdpReader, ADocumentTypeNamingAnOutsideDtdIsReadPast) {
  // Both document types name an outside DTD by public and system identifier and declare nothing in
  // place, so they must be read past.
  const std::string manifestType =
      R"(<!DOCTYPE manifest:manifest PUBLIC "-//OpenOffice.org//DTD Manifest 1.0//EN" )"
      R"("Manifest.dtd">)";
  const std::string contentType =
      R"(<!DOCTYPE office:document-content PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" )"
      R"("office.dtd">)";
  // An internal subset declaring an entity, which must stop the read.
  const std::string declaresEntity = R"(<!DOCTYPE office:document [<!ENTITY x "y">]>)";
  // An internal subset holding only an attribute list declaration is refused as well, even though
  // it declares no entity.
  const std::string internalSubset =
      R"(<!DOCTYPE manifest:manifest SYSTEM "Manifest.dtd" [<!ATTLIST a b CDATA "c">]>)";
  // Puts `type` after the XML declaration of the part.
  auto typed = [](std::string part, const std::string& type) {
    // The type goes on its own line right after "?>", so the part must begin with an XML
    // declaration.
    return part.insert(part.find("?>") + 2, "\n" + type + "\n");
  };
  // A flat document is one XML file whose root carries the presentation media type in
  // office:mimetype instead of in a separate entry.
  const std::string flat =
      std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "<office:document" +
      test::kOdfNamespaces +
      R"( office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body>)"
      R"(<office:presentation><draw:page>)" +
      OdpTextFrame({"flat"}) + "</draw:page></office:presentation></office:body></office:document>";
  // When `read` is true, both the package and the flat file must give their text; otherwise both
  // must fail with the DTD message. An empty string leaves that part untouched, so each failing
  // case is caused by one part alone.
  const struct {
    const char* name;
    std::string manifestType;
    std::string contentType;
    std::string flatType;
    bool read;
  } cases[] = {
      {"older suite's", manifestType, contentType, contentType, true},
      {"entity declared", "", declaresEntity, declaresEntity, false},
      {"internal subset", internalSubset, "", internalSubset, false},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = Odp({OdpTextFrame({"text"})});
    // entries[1] holds content.xml and entries[2] holds the manifest; a case with an empty type
    // keeps the part as Odp wrote it.
    if (!c.contentType.empty()) entries[1].data = typed(entries[1].data, c.contentType);
    if (!c.manifestType.empty()) entries[2].data = typed(entries[2].data, c.manifestType);
    const QString package = test::WriteDeck(dir, QStringLiteral("deck%1.odp").arg(++n), entries);
    // The flat file reuses the package's number, so deck2.odp and deck2.fodp belong to the same
    // case.
    const QString flatPath = dir.filePath(QStringLiteral("deck%1.fodp").arg(n));
    test::WriteBytes(flatPath, QByteArray::fromStdString(typed(flat, c.flatType)));
    // The package's text frame reads "text" and the flat document's reads "flat", which tells the
    // two results apart.
    for (const auto& [path, text] : {std::pair{package, QStringLiteral("text\r\n")},
                                     std::pair{flatPath, QStringLiteral("flat\r\n")}}) {
      if (c.read) {
        EXPECT_EQ(GetPowerPointText(path), text);
        // A file that reads correctly skips the failure check below.
        continue;
      }
      try {
        GetPowerPointText(path);
        ADD_FAILURE() << "no failure for " << path.toStdString();
      } catch (const Failure& failure) {
        // Only the kind of failure is checked, not which part caused it.
        EXPECT_TRUE(failure.description().contains(QLatin1String("document type (DTD)")))
            << failure.what();
      }
    }
  }
}

}  // namespace
}  // namespace tabulon
