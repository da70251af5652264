#pragma once

#include <QString>
#include <vector>

namespace tabulon {

// What a reading takes beyond the text of each slide's top-level shapes with
// a text frame. The window takes nothing more; the command-line driver lets
// the user ask for any of these.
struct Include {
  bool groups = false;  // the members of groups, at the group's place
  bool tables = false;  // the cells of tables, at the table's place
  bool notes = false;   // the body text of each slide's notes page, after its shapes
  bool any() const { return groups || tables || notes; }
  friend bool operator==(const Include&, const Include&) = default;
};

// One cell of a table that holds text of its own: a cell that a merge covers
// is not listed. Rows and columns count from 1 in the table's grid.
struct TableCell {
  int row = 0;
  int column = 0;
  QString text;  // its paragraphs joined as in a text frame
};

// What the readers give for one presentation: slides in presentation order,
// each slide's top-level shapes in z-order (back to front), and for each shape
// whether it has a text frame and the frame's text (paragraphs separated by
// CR, soft line breaks as U+000B).
//
// Groups and tables are shapes without a text frame. Their kind is always
// set; their members and cells only when the reading was asked to include
// them (Include), so that a plain reading costs nothing more.
struct Shape {
  enum class Kind : unsigned char { Other, Group, Table };
  bool hasTextFrame = false;
  Kind kind = Kind::Other;
  QString text;
  std::vector<Shape> members;    // a group's members, in the group's own z-order
  std::vector<TableCell> cells;  // a table's cells, row by row, left to right
};

// A text of a slide's notes page: a body placeholder's text, and the
// placeholder's position among the notes page's shapes (from 1).
struct NotesText {
  int shape = 0;
  QString text;
};

struct Slide {
  std::vector<Shape> shapes;
  std::vector<NotesText> notes;  // only when notes are included
};

struct Deck {
  std::vector<Slide> slides;
};

}  // namespace tabulon
