#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace tabulon {

// What a reading takes beyond the text of each slide's top-level shapes with
// a text frame. The window takes nothing more; the command-line driver lets
// the user ask for any of these.
struct Include {
  bool groups = false;    // the members of groups, at the group's place
  bool tables = false;    // the cells of tables, at the table's place
  bool notes = false;     // the body text of each slide's notes page, after its shapes
  bool charts = false;    // a chart's title and data, at the chart's place
  bool smartart = false;  // the text of a SmartArt diagram's nodes, at its place
  // Not a kind: slides hidden in the show are left out of the output (they
  // are still read and counted).
  bool skipHidden = false;
  // Whether a reading takes anything beyond the text frames of top-level
  // shapes, or leaves some slides out.
  bool any() const { return groups || tables || notes || charts || smartart || skipHidden; }
  friend bool operator==(const Include&, const Include&) = default;
};

// One cell of a table that holds text of its own: a cell that a merge covers
// is not listed. Rows and columns count from 1 in the table's grid.
// A chart's data is a grid of the same cells: row 1 holds an empty corner and
// each series' name, every further row a category's label and each series'
// value as the file stores it; only what the file stores is listed (no
// corner, no missing point).
struct TableCell {
  int row = 0;
  int column = 0;
  QString text;  // its paragraphs joined as in a text frame
};

// One node of a SmartArt diagram that gives text: its depth in the diagram's
// outline (1 for the top nodes) and its paragraphs joined as in a text frame.
struct DiagramNode {
  int level = 0;
  QString text;
};

// What the readers give for one presentation: slides in presentation order,
// each slide's top-level shapes in z-order (back to front), and for each shape
// whether it has a text frame and the frame's text (paragraphs separated by
// CR, soft line breaks as U+000B).
//
// Groups and tables are shapes without a text frame. Their kind is always
// set; their members and cells only when the reading was asked to include
// them (Include), so that a plain reading costs nothing more.
//
// Charts and SmartArt diagrams are shapes without a text frame too; what they
// hold is read only when included.
struct Shape {
  enum class Kind : unsigned char { Other, Group, Table, Chart, SmartArt };
  // The role of a placeholder on the slide; set for top-level shapes only.
  // Body covers body and object placeholders and those of no stated type;
  // Other every other type (date, footer, slide number, picture, chart...).
  enum class Placeholder : unsigned char { None, Title, Subtitle, Body, Other };
  bool hasTextFrame = false;
  Kind kind = Kind::Other;
  Placeholder placeholder = Placeholder::None;
  QString text;
  std::vector<Shape> members;  // a group's members, in the group's own z-order
  // A table's cells, or a chart's data cells (see TableCell), row by row,
  // left to right.
  std::vector<TableCell> cells;
  // The grid a table or a chart's data spans: a table's rows and columns
  // (also those that merges leave without a cell of their own); for a chart,
  // 1 + its categories and 1 + its series. 0 when nothing was read.
  int rows = 0;
  int columns = 0;
  std::optional<QString> chartTitle;  // a chart's title, when the file stores one
  std::vector<DiagramNode> nodes;     // a SmartArt diagram's nodes, in outline order
};

// A text of a slide's notes page: a body placeholder's text, and the
// placeholder's position among the notes page's shapes (from 1).
struct NotesText {
  int shape = 0;
  QString text;
};

struct Slide {
  bool hidden = false;  // hidden in the slide show (still a slide of the deck)
  std::vector<Shape> shapes;
  std::vector<NotesText> notes;  // only when notes are included
};

// Groups in groups deeper than this do not give their members: the groups
// at this depth are the last whose members are read. The same in every
// format.
inline constexpr int kMaxGroupDepth = 64;

// Something an included kind would have given that the reading left out,
// because that one thing could not be read; the rest of the deck was. `slide`
// is the slide's position in the deck, from 1.
struct LeftOut {
  enum class What : unsigned char {
    Notes,       // the slide's notes page
    DeepGroups,  // the members of groups nested more than kMaxGroupDepth deep
    Chart,       // a chart's title and data
    SmartArt,    // a SmartArt diagram's nodes
  };
  enum class Why : unsigned char {
    Missing,     // the file names it, but does not hold it
    Unreadable,  // it is damaged, or is not what it should be
    TooLarge,    // it holds more than the reader takes
    TooDeep,     // DeepGroups: the nesting itself is the reason
  };
  int slide = 0;
  What what = What::Notes;
  Why why = Why::Missing;
  friend bool operator==(const LeftOut&, const LeftOut&) = default;
};

struct Deck {
  std::vector<Slide> slides;
  // What the reading left out of the included kinds, in the order it was
  // met; empty when everything asked for was read.
  std::vector<LeftOut> leftOut;
};

}  // namespace tabulon
