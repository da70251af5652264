#pragma once

#include <QString>
#include <vector>

namespace tabulon {

// What the readers give for one presentation: slides in presentation order,
// each slide's top-level shapes in z-order (back to front), and for each shape
// whether it has a text frame and the frame's text (paragraphs separated by
// CR, soft line breaks as U+000B).
struct Shape {
  bool hasTextFrame = false;
  QString text;
};

struct Slide {
  std::vector<Shape> shapes;
};

struct Deck {
  std::vector<Slide> slides;
};

}  // namespace tabulon
