// OpenDocument presentations (.odp): the pages of content.xml are the slides,
// the drawing shapes of a page its shapes, and the paragraphs of a text box or
// shape its text, with white space collapsed as OpenDocument prescribes.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "engine/package/Packages.h"

namespace tabulon::package {

namespace {

using xml::Attributes;
using xml::Name;
using xml::Ns;

bool OneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Finds out whether content.xml is encrypted (the package has a password).
class ManifestHandler : public xml::Handler {
 public:
  bool contentEncrypted = false;

  void startElement(const Name& name, const Attributes& a) override {
    ++depth_;
    if (depth_ == 2 && name.is(Ns::Manifest, "file-entry")) {
      const char* path = a.get(Ns::Manifest, "full-path");
      inContent_ = path != nullptr && std::string_view(path) == "content.xml";
    } else if (depth_ == 3 && inContent_ && name.is(Ns::Manifest, "encryption-data")) {
      contentEncrypted = true;
    }
  }
  void endElement() override {
    if (depth_ == 2) inContent_ = false;
    --depth_;
  }
  void characters(std::string_view) override {}

 private:
  int depth_ = 0;
  bool inContent_ = false;
};

class ContentHandler : public xml::Handler {
 public:
  ContentHandler(TextSink& sink, Deck& deck) : sink_(sink), deck_(deck) {
    stack_.push_back(Mode::Root);
  }

  bool sawContent = false;

  void startElement(const Name& name, const Attributes& a) override {
    if (skip_ > 0) {
      ++skip_;
      return;
    }
    switch (stack_.back()) {
      case Mode::Root:
        if (name.is(Ns::Office, "document-content") || name.is(Ns::Office, "document")) {
          sawContent = true;
          return push(Mode::Document);
        }
        break;
      case Mode::Document:
        if (name.is(Ns::Office, "body")) return push(Mode::Body);
        break;
      case Mode::Body:
        if (name.is(Ns::Office, "presentation")) return push(Mode::Presentation);
        break;
      case Mode::Presentation:
        if (name.is(Ns::Draw, "page")) {
          if (deck_.slides.size() >= kMaxSlides) {
            ThrowReadError(ReadProblem::TooLarge,
                           QStringLiteral("it has more than %1 slides").arg(kMaxSlides));
          }
          deck_.slides.emplace_back();
          zIndex_.clear();
          anyZIndex_ = false;
          return push(Mode::Page);
        }
        break;
      case Mode::Page:
        if (startShape(name, a)) return;
        break;
      case Mode::Frame:
        // The first child that the reader knows decides what the frame is.
        if (!frameDecided_) {
          if (name.is(Ns::Draw, "text-box")) {
            frameDecided_ = true;
            currentShape().hasTextFrame = true;
            return push(Mode::Container);
          }
          if ((name.ns == Ns::Draw && OneOf(name.local, {"image", "object", "object-ole", "plugin",
                                                         "applet", "floating-frame"})) ||
              name.is(Ns::Table, "table")) {
            frameDecided_ = true;
          }
        }
        break;
      case Mode::TextShape:
      case Mode::Container:
        if (name.ns == Ns::Text) {
          if (name.local == "p" || name.local == "h") {
            if (paragraphs_++ > 0) sink_.append('\r');
            pendingSpace_ = false;
            emitted_ = false;
            return push(Mode::Paragraph);
          }
          if (OneOf(name.local, {"list", "list-item", "list-header", "section"})) {
            return push(Mode::Container);
          }
        }
        break;
      case Mode::Paragraph:
      case Mode::Inline:
        if (inlineElement(name, a)) return;
        break;
    }
    skip_ = 1;
  }

  void endElement() override {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    const Mode mode = stack_.back();
    stack_.pop_back();
    if (mode == Mode::Frame || mode == Mode::TextShape) {
      currentShape().text = sink_.take();
    } else if (mode == Mode::Page) {
      finishPage();
    }
  }

  void characters(std::string_view text) override {
    if (skip_ > 0) return;
    const Mode mode = stack_.back();
    if (mode != Mode::Paragraph && mode != Mode::Inline) return;
    // White space in character data collapses to one space; leading and
    // trailing spaces of the paragraph go.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (i > start) put(text.substr(start, i - start));
        start = i + 1;
        if (emitted_) pendingSpace_ = true;
      }
    }
    if (start < text.size()) put(text.substr(start));
  }

 private:
  enum class Mode : unsigned char {
    Root,
    Document,
    Body,
    Presentation,
    Page,
    Frame,      // draw:frame, until its first known child decides
    TextShape,  // a drawing shape whose own paragraphs are its text
    Container,  // a text box, list, list item: holds paragraphs
    Paragraph,
    Inline,  // span, link, field and the like inside a paragraph
  };

  void push(Mode mode) { stack_.push_back(mode); }

  Shape& currentShape() { return deck_.slides.back().shapes.back(); }

  void put(std::string_view s) {
    if (pendingSpace_) {
      sink_.append(' ');
      pendingSpace_ = false;
    }
    sink_.append(s);
    emitted_ = true;
  }

  // A child of draw:page: returns true when it was taken as a shape.
  bool startShape(const Name& name, const Attributes& a) {
    bool textFrame = false;
    Mode mode = Mode::Frame;
    if (name.ns == Ns::Draw) {
      if (name.local == "frame") {
        frameDecided_ = false;
      } else if (OneOf(name.local, {"custom-shape", "rect", "ellipse", "circle", "polygon",
                                    "polyline", "regular-polygon", "path", "caption", "measure"})) {
        textFrame = true;
        mode = Mode::TextShape;
      } else if (OneOf(name.local, {"line", "connector", "g", "control", "page-thumbnail"})) {
        addShape(a, false);
        return false;  // no text frame: its content is skipped
      } else {
        return false;  // draw:a and anything unknown are not shapes
      }
    } else if (name.is(Ns::Dr3d, "scene")) {
      addShape(a, false);
      return false;
    } else {
      return false;
    }
    addShape(a, textFrame);
    paragraphs_ = 0;
    push(mode);
    return true;
  }

  void addShape(const Attributes& a, bool textFrame) {
    sink_.addShape(deck_.slides.back(), textFrame);
    std::int64_t z = static_cast<std::int64_t>(zIndex_.size());
    if (const char* value = a.get(Ns::Draw, "z-index")) {
      const std::string_view s(value);
      std::int64_t parsed = 0;
      const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
      if (ec == std::errc() && ptr == s.data() + s.size()) {
        z = parsed;
        anyZIndex_ = true;
      }
    }
    zIndex_.push_back(z);
  }

  // Inside a paragraph: returns true when the element's content counts.
  bool inlineElement(const Name& name, const Attributes& a) {
    if (name.ns == Ns::Text) {
      if (name.local == "s") {
        std::int64_t count = 1;
        if (const char* c = a.get(Ns::Text, "c")) {
          const std::string_view s(c);
          std::from_chars(s.data(), s.data() + s.size(), count);
          count = std::clamp<std::int64_t>(count, 1, 1 << 16);
        }
        put(std::string(static_cast<std::size_t>(count), ' '));
        return false;
      }
      if (name.local == "tab") {
        put("\t");
        return false;
      }
      if (name.local == "line-break") {
        put("\v");
        return false;
      }
      if (name.local == "page-number") {
        put(std::to_string(deck_.slides.size()));
        return false;
      }
      if (OneOf(name.local, {"note", "note-body", "ruby-text", "number", "tracked-changes"})) {
        return false;
      }
      push(Mode::Inline);
      return true;
    }
    // Annotations and nested drawing shapes or frames are not the paragraph's
    // text; presentation fields (date, footer) and other inline elements give
    // their content.
    if (name.ns == Ns::Office || name.ns == Ns::Draw || name.ns == Ns::Dr3d ||
        name.ns == Ns::Table) {
      return false;
    }
    push(Mode::Inline);
    return true;
  }

  void finishPage() {
    if (!anyZIndex_) return;
    std::vector<Shape>& shapes = deck_.slides.back().shapes;
    std::vector<std::size_t> order(shapes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t l, std::size_t r) { return zIndex_[l] < zIndex_[r]; });
    std::vector<Shape> sorted;
    sorted.reserve(shapes.size());
    for (std::size_t i : order) sorted.push_back(std::move(shapes[i]));
    shapes = std::move(sorted);
  }

  TextSink& sink_;
  Deck& deck_;
  std::vector<Mode> stack_;
  int skip_ = 0;
  int paragraphs_ = 0;
  bool frameDecided_ = false;
  bool pendingSpace_ = false;  // a collapsed space owed before the next text
  bool emitted_ = false;       // the paragraph has text already
  std::vector<std::int64_t> zIndex_;
  bool anyZIndex_ = false;
};

}  // namespace

Deck ReadOdpPackage(zip::Archive& archive, const Include& include) {
  (void)include;
  xml::Parser parser;
  if (archive.contains("META-INF/manifest.xml")) {
    ManifestHandler manifest;
    ParsePart(archive, parser, "META-INF/manifest.xml", manifest);
    if (manifest.contentEncrypted) ThrowReadError(ReadProblem::PasswordProtected);
  }
  Deck deck;
  TextSink sink;
  ContentHandler content(sink, deck);
  ParsePart(archive, parser, "content.xml", content);
  if (!content.sawContent) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part content.xml holds no document content"));
  }
  return deck;
}

}  // namespace tabulon::package
