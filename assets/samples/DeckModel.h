// The presentation that the deck writer writes: slides of shapes with
// paragraphs, and for the benchmark decks also tables, groups, pictures,
// speaker notes, charts and SmartArt diagrams.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace deck {

struct Paragraph {
  int level = 0;
  std::string text;  // escapes already resolved: '\t' tab, '\v' line break
  std::string bold;  // a second run, in bold, that ends the paragraph
};

// A place on the slide in EMU; an empty one lets the writer lay the shape out.
struct Place {
  long x = -1, y = 0, cx = 0, cy = 0;
  bool set() const { return x >= 0; }
};

// A chart and the data its part stores with it, as a presentation program
// keeps it: series names, category labels and values as the text of the
// cached cells.
struct Chart {
  enum Type { Bar, Line, Pie, Scatter } type = Bar;
  std::string title;                // empty: no title shown
  bool titleFromCell = false;       // the title is taken from a cell, with its cached text
  std::vector<std::string> series;  // each series' name; empty: the series has none
  // Category labels (the x values of a scatter chart); numeric ones are
  // stored as numbers.
  std::vector<std::string> categories;
  bool numericCategories = false;
  // values[s][c]: series s at category c; empty: the point is missing.
  std::vector<std::vector<std::string>> values;
};

// A node of a SmartArt diagram's outline: level 1 for the top nodes.
struct DiagramNode {
  int level = 1;
  std::string text;
};

struct Shape {
  enum Kind { Title, Body, Box, Table, Group, Picture, ChartFrame, SmartArt } kind;
  std::vector<Paragraph> paragraphs;
  Place place;
  std::vector<std::vector<std::string>> cells;  // Table: rows of cell texts
  std::vector<Shape> children;                  // Group: its members
  size_t picture = 0;                           // Picture: index into Slide::pictures
  Chart chart;                                  // ChartFrame: the chart
  std::vector<DiagramNode> nodes;               // SmartArt: its outline
};

struct Slide {
  std::vector<Shape> shapes;
  std::vector<Paragraph> notes;
  std::vector<std::string> pictures;  // PNG files shown on the slide
};

inline Paragraph MakeParagraph(int level, std::string text, std::string bold = {}) {
  Paragraph p;
  p.level = level;
  p.text = std::move(text);
  p.bold = std::move(bold);
  return p;
}

inline Shape MakeShape(Shape::Kind kind, std::vector<Paragraph> paragraphs = {}, Place place = {}) {
  Shape shape;
  shape.kind = kind;
  shape.paragraphs = std::move(paragraphs);
  shape.place = place;
  return shape;
}

}  // namespace deck
