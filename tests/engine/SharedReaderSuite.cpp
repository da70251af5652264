/*
 * Holds the shared table of decks and the writers that turn a deck into a .pptx or .odp file, then
 * runs every deck through whichever writer an instantiation supplies. For each deck the test asks
 * the writer for a path, skips the deck when the path is empty, and compares GetPowerPointText of
 * that file with the deck's expected text. The writers build each slide's shape XML from the
 * deck's UTF-8 paragraphs, encoding soft breaks, tabs and spaces in their format's way, and hand
 * the slides to the deck builder's Pptx or Odp and WriteDeck.
 */
#include "engine/SharedReaderSuite.h"

#include "engine/SlideText.h"
#include "support/DeckBuilder.h"

namespace tabulon::test {

// The table is a function-local static, built on the first call and shared by every instantiation,
// so the returned reference stays valid for the whole run.
const std::vector<SuiteDeck>& SharedDecks() {
  using S = SuiteShape;
  // In the expected texts a shape's paragraphs are joined by \r and each text box ends with \r\n.
  // An empty box therefore still gives \r\n ("a\r\n\r\nb\r\n"), while pictures, grouped text boxes
  // and a slide with no shapes give nothing.
  static const std::vector<SuiteDeck> decks = {
      {"title-and-body",
       {{S{S::TextBox, {"Sales"}}, S{S::TextBox, {"North", "South"}}}, {S{S::TextBox, {"x"}}}},
       "Sales\r\nNorth\rSouth\r\nx\r\n"},
      {"no-slides", {}, ""},
      {"pictures-and-groups-only",
       {{S{S::Picture, {}}, S{S::GroupOfTextBoxes, {"in", "group"}}}, {}},
       ""},
      {"empty-box-between",
       {{S{S::TextBox, {"a"}}, S{S::TextBox, {}}, S{S::TextBox, {"b"}}}},
       "a\r\n\r\nb\r\n"},
      {"separators-and-scripts",
       {{S{S::TextBox, {"Smith, John", "a  b\tc", "x; y;z ¸ café 日本語 Привет"}}}},
       QStringLiteral(u"Smith, John\ra  b\tc\rx; y;z ¸ café 日本語 Привет\r\n")},
      {"soft-break-and-empty-paragraphs",
       {{S{S::TextBox, {"one\vtwo", "", "three"}}, S{S::TextBox, {"last", ""}}}},
       "one\vtwo\r\rthree\r\nlast\r\r\n"},
      // U+FEFF is a character like any other where a text, a paragraph or a
      // run begins (the UTF-8 byte order mark, EF BB BF, in the zip formats).
      {"zero-width-no-break-space-at-starts",
       {{S{S::TextBox,
           {"\xEF\xBB\xBF"
            "first",
            "\xEF\xBB\xBF\xEF\xBB\xBF"
            "two"}},
         S{S::TextBox, {"\xEF\xBB\xBF"}}}},
       QStringLiteral(u"\uFEFFfirst\r\uFEFF\uFEFFtwo\r\n\uFEFF\r\n")},
  };
  return decks;
}

// The path is streamed on failure so that, inside a loop, the message names the deck that
// differed.
void ExpectDeckText(const QString& path, const QString& expected) {
  EXPECT_EQ(GetPowerPointText(path), expected) << path.toStdString();
}

namespace {

// Splits the text at each \v into runs with <a:br/> between them, e.g. "one\vtwo" gives
// Run("one"), <a:br/>, Run("two"). Spaces and tabs stay inside the run.
std::string PptxParagraph(const std::string& text) {
  std::string out;
  std::string run;
  // Empty runs are never emitted, so a leading \v or two in a row give bare breaks, and an empty
  // paragraph gives "".
  auto flush = [&] {
    if (!run.empty()) out += Run(run);
    run.clear();
  };
  for (char c : text) {
    if (c == '\v') {
      flush();
      out += "<a:br/>";
    } else {
      run += c;
    }
  }
  flush();
  return out;
}

// Encodes byte by byte: each space becomes its own <text:s/>, so "a  b" gives
// a<text:s/><text:s/>b. Tabs and soft breaks become their elements, and every other byte is
// escaped on its own.
std::string OdpParagraph(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ') {
      out += "<text:s/>";
    } else if (c == '\t') {
      out += "<text:tab/>";
    } else if (c == '\v') {
      out += "<text:line-break/>";
    } else {
      out += XmlEscape(std::string(1, c));
    }
  }
  return out;
}

}  // namespace

QString WritePptxDeck(const SuiteDeck& deck, const QTemporaryDir& dir) {
  std::vector<std::string> trees;
  for (const auto& slide : deck.slides) {
    std::string tree;
    for (const SuiteShape& shape : slide) {
      std::vector<std::string> paragraphs;
      for (const std::string& p : shape.paragraphs) paragraphs.push_back(PptxParagraph(p));
      // A text box with no paragraphs is still written with one empty paragraph. Its expected text
      // is the same "\r\n" the ODP writer gives for a frame with none.
      if (paragraphs.empty()) paragraphs.emplace_back();
      switch (shape.kind) {
        case SuiteShape::TextBox:
          tree += SpXml(paragraphs);
          break;
        case SuiteShape::Picture:
          tree += PictureXml();
          break;
        case SuiteShape::GroupOfTextBoxes:
          // Each paragraph becomes a text box of its own inside the group. The
          // "pictures-and-groups-only" deck expects no text at all from them.
          tree +=
              R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="G"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)";
          for (const std::string& p : paragraphs) tree += SpXml({p});
          tree += "</p:grpSp>";
          break;
      }
    }
    trees.push_back(tree);
  }
  return WriteDeck(dir, QString::fromStdString(deck.name + ".pptx"), Pptx(trees));
}

QString WriteOdpDeck(const SuiteDeck& deck, const QTemporaryDir& dir) {
  std::vector<std::string> pages;
  for (const auto& slide : deck.slides) {
    std::string page;
    for (const SuiteShape& shape : slide) {
      std::vector<std::string> paragraphs;
      for (const std::string& p : shape.paragraphs) paragraphs.push_back(OdpParagraph(p));
      switch (shape.kind) {
        case SuiteShape::TextBox:
          page += OdpTextFrame(paragraphs);
          break;
        case SuiteShape::Picture:
          page += R"(<draw:frame><draw:image xlink:href="Pictures/p.png"/></draw:frame>)";
          break;
        case SuiteShape::GroupOfTextBoxes:
          page += "<draw:g>";
          for (const std::string& p : paragraphs) page += OdpTextFrame({p});
          page += "</draw:g>";
          break;
      }
    }
    pages.push_back(page);
  }
  return WriteDeck(dir, QString::fromStdString(deck.name + ".odp"), Odp(pages));
}

TEST_P(SharedReaderSuite, EveryDeckGivesItsText) {
  QTemporaryDir dir;
  for (const SuiteDeck& deck : SharedDecks()) {
    SCOPED_TRACE(GetParam().format + ": " + deck.name);
    const QString path = GetParam().write(deck, dir);
    // An empty path means the format cannot hold this deck, so the deck is skipped rather than
    // failed.
    if (path.isEmpty()) continue;
    ExpectDeckText(path, deck.expected);
  }
}

}  // namespace tabulon::test
