// What --include adds to the jsonl records and to the text, on a deck made in
// memory: where each text stands, in the order the output takes them.
#include <gtest/gtest.h>

#include <QString>

#include "cli/TextFormats.h"
#include "engine/SlideText.h"

namespace tabulon::cli {
namespace {

Shape Text(const char* text) {
  Shape shape;
  shape.hasTextFrame = true;
  shape.text = QString::fromUtf8(text);
  return shape;
}

Shape Group(std::vector<Shape> members) {
  Shape shape;
  shape.kind = Shape::Kind::Group;
  shape.members = std::move(members);
  return shape;
}

Shape Table(std::vector<TableCell> cells) {
  Shape shape;
  shape.kind = Shape::Kind::Table;
  shape.cells = std::move(cells);
  return shape;
}

// Slide 1: a picture, a title, a group (a text, a nested group holding a
// picture and a text, a table), a table with a merged cell left out; notes in
// the notes page's second shape. Slide 2: one text, no notes.
Deck MadeDeck() {
  Deck deck;
  Slide& first = deck.slides.emplace_back();
  first.shapes.push_back(Shape{});
  first.shapes.push_back(Text("Title"));
  first.shapes.push_back(
      Group({Text("member"), Group({Shape{}, Text("deep\rer")}), Table({{1, 1, "in group"}})}));
  first.shapes.push_back(Table({{1, 1, "a"}, {1, 3, "c"}, {2, 1, ""}}));
  first.notes.push_back({2, "said\rtwice"});
  deck.slides.emplace_back().shapes.push_back(Text("Second"));
  return deck;
}

TEST(JsonLines, IncludedTextsSayWhereTheyStand) {
  const Deck deck = MadeDeck();
  EXPECT_EQ(JsonLines("d.pptx", deck, {true, true, true}).toStdString(),
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 2, \"text\": \"Title\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 3, \"kind\": \"group\", "
            "\"path\": [3, 1], \"text\": \"member\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 3, \"kind\": \"group\", "
            "\"path\": [3, 2, 2], \"text\": \"deep\\ner\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 3, \"kind\": \"table\", "
            "\"path\": [3, 3], \"row\": 1, \"column\": 1, \"text\": \"in group\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 4, \"kind\": \"table\", "
            "\"row\": 1, \"column\": 1, \"text\": \"a\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 4, \"kind\": \"table\", "
            "\"row\": 1, \"column\": 3, \"text\": \"c\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 4, \"kind\": \"table\", "
            "\"row\": 2, \"column\": 1, \"text\": \"\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 1, \"shape\": 2, \"kind\": \"notes\", "
            "\"text\": \"said\\ntwice\"}\n"
            "{\"file\": \"d.pptx\", \"slide\": 2, \"shape\": 1, \"text\": \"Second\"}\n");
}

TEST(JsonLines, EachKindAlone) {
  const Deck deck = MadeDeck();
  // Nothing included: the top-level text frames only, as the window takes them.
  EXPECT_EQ(JsonLines("d.pptx", deck).count('\n'), 2);
  EXPECT_EQ(DeckText(deck), "Title\r\nSecond\r\n");
  // A table in a group needs both kinds; a group alone gives its texts.
  EXPECT_EQ(DeckText(deck, {true, false, false}), "Title\r\nmember\r\ndeep\rer\r\nSecond\r\n");
  EXPECT_EQ(DeckText(deck, {false, true, false}), "Title\r\na\r\nc\r\n\r\nSecond\r\n");
  EXPECT_EQ(DeckText(deck, {false, false, true}), "Title\r\nsaid\rtwice\r\nSecond\r\n");
  EXPECT_EQ(DeckText(deck, {true, true, true}),
            "Title\r\nmember\r\ndeep\rer\r\nin group\r\na\r\nc\r\n\r\nsaid\rtwice\r\nSecond\r\n");
}

}  // namespace
}  // namespace tabulon::cli
