// The presentation that the deck writer writes: slides of shapes with
// paragraphs, and for the benchmark decks also tables, groups, pictures and
// speaker notes.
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

struct Shape {
  enum Kind { Title, Body, Box, Table, Group, Picture } kind;
  std::vector<Paragraph> paragraphs;
  Place place;
  std::vector<std::vector<std::string>> cells;  // Table: rows of cell texts
  std::vector<Shape> children;                  // Group: its members
  size_t picture = 0;                           // Picture: index into Slide::pictures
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
