#pragma once

// The parts a slide's graphic frames lead to in a PresentationML package: a
// chart's part and a SmartArt diagram's data part, and the DrawingML text
// bodies both hold.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/deck/Deck.h"
#include "engine/package/Packages.h"

namespace tabulon::package {

// Reads the paragraphs of one DrawingML text body (a shape's text frame, a
// table cell, a chart's rich text, a diagram point's text): paragraphs
// joined by CR, line breaks as U+000B, a field by its stored text except a
// slide number field, which gives the slide's number. The text goes to the
// sink; the caller takes it.
class TextBodyReader {
 public:
  TextBodyReader(TextSink& sink, std::int64_t slideNumber)
      : sink_(sink), slideNumber_(slideNumber) {}

  // The body's element has just started.
  void begin();
  // The events inside the body; end() returns true when it is the body's own
  // element that ends.
  void start(const xml::Name& name, const xml::Attributes& attributes);
  bool end();
  void characters(std::string_view text);

 private:
  enum class Mode : unsigned char { Body, Paragraph, Run, Text };
  TextSink& sink_;
  std::int64_t slideNumber_;
  std::vector<Mode> stack_;
  int skip_ = 0;
  int paragraphs_ = 0;
};

// Fills `chart` (a shape of the kind Chart) from the chart part `part`: its
// title when the part stores one, and its data as cells of a grid (see
// TableCell), with the grid's rows and columns. Throws ReadError when the part
// cannot be read, is not a chart, or holds more than a chart may; `chart` is
// then left as it was.
void ReadChartPart(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
                   std::string_view part, std::int64_t slideNumber, Shape& chart);

// Fills `diagram` (a shape of the kind SmartArt) with the nodes of the
// diagram data part `part`, in outline order. Throws ReadError as
// ReadChartPart does, and leaves `diagram` as it was then.
void ReadDiagramDataPart(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
                         std::string_view part, std::int64_t slideNumber, Shape& diagram);

}  // namespace tabulon::package
