#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon {

// One text that a reading gives, and where it stands in the deck.
struct DeckTextItem {
  enum class Kind : unsigned char {
    Shape,  // a top-level shape with a text frame
    Group,  // a group member with a text frame
    Table,  // a table cell
    Notes,  // a body placeholder of the notes page
  };
  Kind kind = Kind::Shape;
  int slide = 0;  // from 1
  // The top-level shape's position on the slide (from 1), every shape
  // counted; for notes, the placeholder's position on the notes page.
  int shape = 0;
  // Inside a group: the positions from the top-level group down to the member
  // (the top-level group's own position first), each from 1.
  std::vector<int> path;
  int row = 0;     // a table cell's row, from 1
  int column = 0;  // a table cell's column, from 1
  const QString* text = nullptr;
};

// Calls `visit` for every text of the deck in the order the output takes
// them: slide by slide; on a slide, its top-level shapes back to front, each
// shape with a text frame giving its text; with groups included, a group gives
// its members at its place, in its own z-order, by the same rules (a nested
// group in turn); with tables included, a table gives its cells at its place,
// row by row, left to right; with notes included, the notes texts follow the
// slide's shapes. Without anything included, exactly the top-level shapes with
// a text frame.
void ForEachText(const Deck& deck, const Include& include,
                 const std::function<void(const DeckTextItem&)>& visit);

// Adds one kind that a reading can include, as the user names it ("tables",
// "groups", "notes" or "all"), to `include`; false for a word that names none.
bool AddIncludeKind(QStringView kind, Include& include);

}  // namespace tabulon
