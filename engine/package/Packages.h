#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/deck/Deck.h"
#include "engine/deck/ReadError.h"
#include "engine/package/Xml.h"
#include "engine/package/Zip.h"

namespace tabulon::package {

// Limits on what one deck may hold, past which the file counts as hostile.
inline constexpr std::size_t kMaxSlides = 10000;
inline constexpr std::size_t kMaxShapesPerSlide = 100000;
inline constexpr std::size_t kMaxShapes = 1000000;
inline constexpr std::size_t kMaxTextBytes = 64u << 20;
// XML elements in all the parts read of one deck, a part read twice counted
// twice: reading costs by the element more than by the byte, and a small file
// can hold millions of empty elements. Real XML spends some 30 bytes on an
// element, so this is about what the limit on inflated bytes lets through.
inline constexpr std::uint64_t kMaxElements = 16'000'000;

// The two formats a zip package may hold (ReadZipPackage tells them apart).
Deck ReadOoxmlPackage(zip::Archive& archive, const Include& include);
Deck ReadOdpPackage(zip::Archive& archive, const Include& include);
// Whether an OpenDocument media type is a presentation's (or its template's).
bool IsOdpMimeType(std::string_view mime);
// Reads a flat OpenDocument presentation: one XML document, parsed as `read`
// gives it (it may be as large as a whole package, so it is never held
// whole). A document of another kind is "not a presentation".
Deck ReadFlatOdp(const xml::Source& read, const Include& include);

// Parses one part of the archive with `handler`; a part that is not acceptable
// XML makes the file "damaged" with the part and the problem named.
void ParsePart(zip::Archive& archive, xml::Parser& parser, std::string_view part,
               xml::Handler& handler);

// Parses a whole document held in memory with `handler`, its elements counted
// against the deck's limit. Returns false with the problem in `error` when it
// is not acceptable XML.
bool ParseDocument(xml::Parser& parser, char* data, std::size_t size, xml::Handler& handler,
                   xml::ParseError& error);
// The same for a document parsed as `read` gives it (xml::Parser::parseStream).
bool ParseDocument(xml::Parser& parser, const xml::Source& read, xml::Handler& handler,
                   xml::ParseError& error);

// Collects the shapes of a deck and the text of each as UTF-8, and keeps the
// deck within its limits of shapes and text.
class TextSink {
 public:
  void append(std::string_view s) {
    text_.append(s);
    if ((total_ += s.size()) > kMaxTextBytes) overflow();
  }
  void append(char c) {
    text_.push_back(c);
    if (++total_ > kMaxTextBytes) overflow();
  }
  bool empty() const { return text_.empty(); }
  char back() const { return text_.back(); }
  // Hands over the shape's text and starts the next one.
  QString take();
  // Adds a shape to `slide`, refusing more shapes than the limits allow.
  Shape& addShape(Slide& slide, bool hasTextFrame);
  // Adds a member to a group, or a cell to a table; each counts against the
  // deck's limit of shapes like a shape of its own.
  Shape& addMember(Shape& group, bool hasTextFrame);
  TableCell& addCell(Shape& table, int row, int column);
  // Counts `shapes` more shapes that are not a slide's own (group members,
  // table cells), and `textBytes` more bytes of text that were not appended
  // here (copies of a repeated table cell), against the deck's limits.
  void countShapes(std::size_t shapes, std::size_t textBytes = 0);

 private:
  [[noreturn]] void overflow() const;
  void countShape();
  std::string text_;
  std::size_t total_ = 0;
  std::size_t shapes_ = 0;
};

}  // namespace tabulon::package
