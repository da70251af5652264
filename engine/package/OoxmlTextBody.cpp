// DrawingML text bodies: a shape's text frame, a table cell, a chart's rich
// text and the text of a SmartArt diagram's points, all read alike.
#include <string>

#include "engine/package/OoxmlGraphics.h"

namespace tabulon::package {

using xml::Ns;

// Resetting the stack to Body lets end() report the body's own end once that entry is popped, and
// clearing the counters lets one reader serve body after body.
void TextBodyReader::begin() {
  stack_.assign(1, Mode::Body);
  skip_ = 0;
  paragraphs_ = 0;
}

void TextBodyReader::start(const xml::Name& name, const xml::Attributes& attributes) {
  // Within a skipped element, each nested start only deepens the count, so its whole subtree is
  // passed over.
  if (skip_ > 0) {
    ++skip_;
    return;
  }
  switch (stack_.back()) {
    case Mode::Body:
      if (name.is(Ns::Dml, "p")) {
        // CR goes before every paragraph but the first: paragraphs "a" and "b" give "a\rb", with
        // no trailing CR.
        if (paragraphs_++ > 0) sink_.append('\r');
        stack_.push_back(Mode::Paragraph);
        return;
      }
      break;
    case Mode::Paragraph:
      if (name.ns == Ns::Dml) {
        if (name.local == "r") {
          stack_.push_back(Mode::Run);
          return;
        }
        if (name.local == "br") {
          sink_.append('\v');
        } else if (name.local == "fld") {
          const char* type = attributes.get(Ns::None, "type");
          if (type == nullptr || std::string_view(type) != "slidenum") {
            stack_.push_back(Mode::Run);
            return;
          }
          // Once the slide's number is appended, the field falls through to be skipped, so its
          // stored text is not added as well.
          sink_.append(std::to_string(slideNumber_));
        }
      }
      break;
    case Mode::Run:
      if (name.is(Ns::Dml, "t")) {
        stack_.push_back(Mode::Text);
        return;
      }
      break;
    case Mode::Text:
      break;
  }
  // Any element not taken above is skipped with all it holds, a line break and a slide number
  // field included.
  skip_ = 1;
}

bool TextBodyReader::end() {
  if (skip_ > 0) {
    --skip_;
    return false;
  }
  stack_.pop_back();
  return stack_.empty();
}

void TextBodyReader::characters(std::string_view text) {
  if (skip_ == 0 && stack_.back() == Mode::Text) sink_.append(text);
}

}  // namespace tabulon::package
