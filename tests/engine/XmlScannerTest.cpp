// The XML scanner against expat: for each part, the events the handler sees,
// the outcome and the problem must be the same whichever reads it, and the
// parts that packages commonly hold must be read by the scanner.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/XmlEventLog.h"

namespace {

using tabulon::test::ReadXml;

// Opens `depth` elements, then closes them all, so Nested(2) is "<e><e></e></e>". Nested(256) is
// scanned and Nested(257) falls to expat, which places the scanner's depth limit at 256.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

// These are the namespace names bound to the p and a prefixes of the slide-like cases.
constexpr const char* kP = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// `scanned` is what ReadXml must report when the scanner is allowed. When it is false, the
// document must be handed on to expat.
struct Case {
  const char* name;
  std::string document;
  bool scanned;  // the scanner reads it (otherwise expat does)
};

// Every document is read twice, once with the scanner allowed and once by expat alone. The
// outcome, the event log and the problem must match exactly, so whether the scanner takes a part
// is invisible to the handler. Every case after the "Left to expat" line must fall back to expat.
TEST(XmlScanner, GivesExpatsEventsAndOutcome) {
  const std::string ns = std::string(" xmlns:p=\"") + kP + "\" xmlns:a=\"" + kA + "\"";
  const Case cases[] = {
      {"slide",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<p:sld" + ns +
           "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Hello, w\xC3\xB6rld "
           "\xE4\xB8\xAD \xF0\x9F\x98\x80</a:t></a:r><a:br/></a:p></p:txBody></p:sp>"
           "</p:spTree></p:cSld></p:sld>",
       true},
      {"references", "<a" + ns + ">&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#xe9;&#x1F600;</a>", true},
      {"line ends in text", "<a>one\r\ntwo\rthree\nfour</a>", true},
      {"attribute normalised",
       "<a x=\"a\tb\nc\r\nd\rE\" y='&#9;&#10;&#13;' z=\"&lt;&amp;q&quot;\"/>", true},
      {"default namespace and undeclaring it",
       std::string("<p xmlns=\"") + kP + "\"><q xmlns=\"\"><r/></q><s/></p>", true},
      {"xml prefix", "<a xml:space=\"preserve\" xml:lang='en'> x </a>", true},
      {"comments and BOM", "\xEF\xBB\xBF<!-- a - b --><a><!-- in --> t </a><!-- after -->\n", true},
      {"empty root", "<root/>", true},
      {"nested to the limit", Nested(256), true},
      {"prefixed attributes", std::string("<a xmlns:r=\"") + kA + "\" r:id=\"7\" id=\"8\"/>", true},
      {"declaration with spaces", "<?xml version = '1.0'  encoding='utf-8' ?><a/>", true},
      // Left to expat: refusals, errors and what the scanner does not take on.
      {"nested too deeply", Nested(257), false},
      {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false},
      {"undefined entity", "<a>&nbsp;</a>", false},
      {"mismatched tag", "<a><b></a></b>", false},
      {"unclosed", "<a><b></b>", false},
      {"unbound prefix", "<x:a/>", false},
      {"duplicate attribute", "<a x=\"1\" x=\"2\"/>", false},
      {"same expanded name", "<a xmlns:m=\"urn:x\" xmlns:n=\"urn:x\" m:y=\"1\" n:y=\"2\"/>", false},
      {"missing space between attributes", "<a x=\"1\"y=\"2\"/>", false},
      {"less-than in a value", "<a x=\"<\"/>", false},
      {"cdata end in text", "<a>]]></a>", false},
      {"cdata section", "<a><![CDATA[<x>]]></a>", false},
      {"processing instruction", "<a><?pi data?></a>", false},
      {"bad utf-8", "<a>\xC3\x28</a>", false},
      {"overlong utf-8", "<a>\xC0\xAF</a>", false},
      {"surrogate", "<a>\xED\xA0\x80</a>", false},
      {"control character", std::string("<a>\x01</a>"), false},
      {"bad character reference", "<a>&#0;</a>", false},
      {"double hyphen in comment", "<a><!-- a -- b --></a>", false},
      {"junk after root", "<a/><b/>", false},
      {"no root", "  ", false},
      {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", false},
      {"unbinding a prefix", "<a xmlns:m=\"urn:x\"><b xmlns:m=\"\"/></a>", false},
      {"reserved namespace", "<a xmlns:m=\"http://www.w3.org/XML/1998/namespace\"/>", false},
      {"non-ASCII name", "<\xC3\xA9l\xC3\xA9ment/>", false},
      {"many attributes",
       "<a" +
           [] {
             // Forty attributes on one element, a0 through a39, are more than the scanner takes
             // on, so this element goes to expat even though it is well formed.
             std::string attributes;
             for (int i = 0; i < 40; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
             return attributes;
           }() +
           "/>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fast = ReadXml(c.document, true);
    const auto slow = ReadXml(c.document, false);
    EXPECT_EQ(fast.scanned, c.scanned);
    EXPECT_FALSE(slow.scanned);
    EXPECT_EQ(fast.ok, slow.ok);
    EXPECT_EQ(fast.log, slow.log);
    EXPECT_EQ(fast.problem, slow.problem);
  }
}

// The problems that keep hostile parts out are expat's own words.
TEST(XmlScanner, RefusalsKeepTheirProblem) {
  // Even with the scanner allowed, the refusals report these exact words. They are the same
  // problem the expat reading gives in GivesExpatsEventsAndOutcome.
  EXPECT_EQ(ReadXml(Nested(257), true).problem, "elements are nested too deeply");
  EXPECT_EQ(ReadXml("<!DOCTYPE a []><a/>", true).problem,
            "it declares a document type (DTD), which is not allowed here");
}

// The document type older office suites wrote names their DTD and declares
// nothing in place: the part reads as if it had none, by the scanner or by
// expat, and what it then refers to without declaring stays refused. Any
// declaration in place, and any other shape, is refused.
TEST(XmlScanner, ADocumentTypeThatDeclaresNothingIsRead) {
  constexpr const char* kDtd = "it declares a document type (DTD), which is not allowed here";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string manifest =
      "<!DOCTYPE manifest:manifest PUBLIC \"-//OpenOffice.org//DTD Manifest 1.0//EN\" "
      "\"Manifest.dtd\">\n";
  // `logOrProblem` is compared with the event log when `ok`, else with the problem text, both as
  // produced by ReadXml.
  const struct {
    const char* name;
    std::string document;
    bool ok;
    std::string logOrProblem;  // the events when read, else the problem
  } cases[] = {
      {"manifest", head + manifest + "<m>x</m>", true, "<0:m {} {} {} {}>[x]</>"},
      {"office document, split over lines",
       head + "<!-- before -->\n<!DOCTYPE office:document-content PUBLIC\n"
              "  '-//OpenOffice.org//DTD OfficeDocument 1.0//EN'\r\n  'office.dtd' >\n<m/>",
       true, "<0:m {} {} {} {}></>"},
      {"system only", "<!DOCTYPE m SYSTEM \"m.dtd\"><m/>", true, "<0:m {} {} {} {}></>"},
      {"name only", "\xEF\xBB\xBF<!DOCTYPE m><m/>", true, "<0:m {} {} {} {}></>"},
      {"lines still counted", head + "<!DOCTYPE m\nSYSTEM\n'm.dtd'>\n<m><n></m>", false,
       "line 5: mismatched tag"},
      {"undeclared entity in text", "<!DOCTYPE m SYSTEM \"m.dtd\"><m>&e;</m>", false,
       "line 1: undefined entity"},
      {"undeclared entity in a value", "<!DOCTYPE m SYSTEM \"m.dtd\"><m a=\"&e;\"/>", false,
       "line 1: undefined entity"},
      {"internal subset", "<!DOCTYPE m SYSTEM \"m.dtd\" []><m/>", false, kDtd},
      {"entity", "<!DOCTYPE m [<!ENTITY e \"x\">]><m>&e;</m>", false, kDtd},
      {"two of them", "<!DOCTYPE m><!DOCTYPE m><m/>", false, kDtd},
      {"outside characters in the name of the DTD", "<!DOCTYPE m SYSTEM \"\xC3\xA9.dtd\"><m/>",
       false, kDtd},
      {"after the root", "<m/><!DOCTYPE m>", false, "line 1: junk after document element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both readers must give the same expected outcome. Whether the scanner handled the part is
    // checked only for documents that read, since a refusal may come from either reader.
    for (const bool scanner : {true, false}) {
      const auto reading = ReadXml(c.document, scanner);
      EXPECT_EQ(reading.ok, c.ok);
      EXPECT_EQ(c.ok ? reading.log : reading.problem, c.logOrProblem);
      if (c.ok) {
        EXPECT_EQ(reading.scanned, scanner);
      }
    }
  }
}

}  // namespace
