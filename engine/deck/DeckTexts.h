#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon {

// One text that a reading gives, and where it stands in the deck.
struct DeckTextItem {
  enum class Kind : unsigned char {
    Shape,     // a top-level shape with a text frame
    Group,     // a group member with a text frame
    Table,     // a table cell
    Notes,     // a body placeholder of the notes page
    Chart,     // a chart's title (no row or column) or a cell of its data
    SmartArt,  // a node of a SmartArt diagram
  };
  Kind kind = Kind::Shape;
  int slide = 0;  // from 1
  // The top-level shape's position on the slide (from 1), every shape
  // counted; for notes, the placeholder's position on the notes page.
  int shape = 0;
  // Inside a group: the positions from the top-level group down to the member
  // (the top-level group's own position first), each from 1.
  std::vector<int> path;
  int row = 0;          // a table or chart data cell's row, from 1
  int column = 0;       // a table or chart data cell's column, from 1
  int level = 0;        // a SmartArt node's depth in the outline, from 1
  bool hidden = false;  // the slide is hidden in the show
  // The role of the top-level shape the text comes from, when that is a
  // placeholder; None for group members and notes.
  Shape::Placeholder placeholder = Shape::Placeholder::None;
  // The table or chart a cell or chart title belongs to, so that a grid can
  // be put together; nullptr for every other text.
  const Shape* grid = nullptr;
  const QString* text = nullptr;
};

// Calls `visit` for every text of the deck in the order the output takes
// them: slide by slide; on a slide, its top-level shapes back to front, each
// shape with a text frame giving its text; with groups included, a group gives
// its members at its place, in its own z-order, by the same rules (a nested
// group in turn); with tables included, a table gives its cells at its place,
// row by row, left to right; with charts included, a chart gives its stored
// title, then its stored data cells row by row; with SmartArt included, a
// diagram gives its nodes in outline order; with notes included, the notes
// texts follow the slide's shapes. With skipHidden, the slides hidden in the
// show give nothing. Without anything included, exactly the top-level shapes
// with a text frame.
void ForEachText(const Deck& deck, const Include& include,
                 const std::function<void(const DeckTextItem&)>& visit);

// Adds one kind that a reading can include, as the user names it ("tables",
// "groups", "notes", "charts", "smartart" or "all"), to `include`; false for a
// word that names none.
bool AddIncludeKind(QStringView kind, Include& include);

// The words AddIncludeKind takes, as a list for messages: "tables, groups,
// notes, charts, smartart or all".
const char* IncludeKindList();

}  // namespace tabulon
