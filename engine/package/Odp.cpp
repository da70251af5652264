// OpenDocument presentations (.odp, and flat .fodp): the pages of content.xml
// (or of the flat document) are the slides, the drawing shapes of a page its
// shapes, and the paragraphs of a text box or shape its text, with white space
// collapsed as OpenDocument prescribes. When asked, groups give their members,
// tables their cells and each page's notes page its body text.
#include <algorithm>
#include <charconv>
#include <climits>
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

// Groups nested deeper than this make the file too large to read.
constexpr std::size_t kMaxGroupDepth = 64;

// A table's repeat count (rows or columns), at least 1. Counts past the
// deck's limit of shapes are cut there: the cells they stand for fail on that
// limit anyway.
std::int64_t RepeatCount(const Attributes& a, std::string_view local) {
  const char* value = a.get(Ns::Table, local);
  if (value == nullptr) return 1;
  const std::string_view s(value);
  std::int64_t count = 1;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), count);
  if (ec == std::errc::result_out_of_range) return static_cast<std::int64_t>(kMaxShapes) + 1;
  if (ec != std::errc() || ptr != s.data() + s.size()) return 1;
  return std::clamp<std::int64_t>(count, 1, static_cast<std::int64_t>(kMaxShapes) + 1);
}

// A row or column of a table's grid, from 1.
int GridIndex(std::int64_t index) {
  if (index > INT_MAX) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("a table has more than %1 rows or columns").arg(INT_MAX));
  }
  return static_cast<int>(index);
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
  ContentHandler(TextSink& sink, Deck& deck, const Include& include)
      : sink_(sink), deck_(deck), include_(include) {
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
          levels_.resize(1);
          levels_[0].shapes = &deck_.slides.back().shapes;
          levels_[0].zIndex.clear();
          levels_[0].anyZIndex = false;
          return push(Mode::Page);
        }
        break;
      case Mode::Page:
        if (include_.notes && name.is(Ns::Presentation, "notes")) {
          startNotes();
          return push(Mode::Notes);
        }
        if (startShape(name, a)) return;
        break;
      case Mode::Group:
      case Mode::Notes:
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
          if (name.is(Ns::Table, "table")) {
            frameDecided_ = true;
            currentShape().kind = Shape::Kind::Table;
            if (include_.tables && !inNotes_) {
              row_ = 0;
              return push(Mode::Table);
            }
          } else if (name.ns == Ns::Draw &&
                     OneOf(name.local, {"image", "object", "object-ole", "plugin", "applet",
                                        "floating-frame"})) {
            frameDecided_ = true;
          }
        }
        break;
      case Mode::Table:
        if (name.ns == Ns::Table) {
          if (name.local == "table-row") {
            startRow(a);
            return push(Mode::Row);
          }
          if (OneOf(name.local, {"table-rows", "table-header-rows", "table-row-group"})) {
            return push(Mode::Table);
          }
        }
        break;
      case Mode::Row:
        if (name.is(Ns::Table, "table-cell")) {
          startCell(a);
          return push(Mode::Cell);
        }
        if (name.is(Ns::Table, "covered-table-cell")) {
          // Covered by a merge: it gives nothing, but takes its columns.
          column_ += RepeatCount(a, "number-columns-repeated");
        }
        break;
      case Mode::TextShape:
      case Mode::Container:
      case Mode::Cell:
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
    switch (mode) {
      case Mode::Frame:
      case Mode::TextShape:
        currentShape().text = sink_.take();
        break;
      case Mode::Cell:
        finishCell();
        break;
      case Mode::Row:
        finishRow();
        break;
      case Mode::Group:
        SortByZIndex(levels_.back());
        levels_.pop_back();
        break;
      case Mode::Notes:
        finishNotes();
        break;
      case Mode::Page:
        SortByZIndex(levels_[0]);
        break;
      default:
        break;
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
    Group,      // draw:g whose members are read
    Notes,      // presentation:notes: the notes page of a page
    Frame,      // draw:frame, until its first known child decides
    TextShape,  // a drawing shape whose own paragraphs are its text
    Container,  // a text box, list, list item: holds paragraphs
    Table,      // table:table, or a group of its rows
    Row,
    Cell,  // holds paragraphs, as a text box does
    Paragraph,
    Inline,  // span, link, field and the like inside a paragraph
  };

  // A list of shapes being read: a slide's, a group's members, or a notes
  // page's; with the z-index of each shape, in the list's order.
  struct Level {
    std::vector<Shape>* shapes = nullptr;
    std::vector<std::int64_t> zIndex;
    bool anyZIndex = false;
  };

  void push(Mode mode) { stack_.push_back(mode); }

  // The shape being read: the last of the innermost list (no shape is added
  // to a list while one of its shapes is being read).
  Shape& currentShape() { return levels_.back().shapes->back(); }

  void put(std::string_view s) {
    if (pendingSpace_) {
      sink_.append(' ');
      pendingSpace_ = false;
    }
    sink_.append(s);
    emitted_ = true;
  }

  // A child of draw:page (or of a group or notes page whose shapes are read):
  // returns true when it was taken as a shape whose content is read.
  bool startShape(const Name& name, const Attributes& a) {
    bool textFrame = false;
    Mode mode = Mode::Frame;
    if (name.ns == Ns::Draw) {
      if (name.local == "frame") {
        frameDecided_ = false;
        if (inNotes_) {
          const char* kind = a.get(Ns::Presentation, "class");
          if (kind != nullptr && std::string_view(kind) == "notes") {
            notesBodies_.push_back(notesShapes_.size());
          }
        }
      } else if (name.local == "g") {
        Shape& group = addShape(a, false);
        group.kind = Shape::Kind::Group;
        if (!include_.groups || inNotes_) return false;
        if (levels_.size() > kMaxGroupDepth) {
          ThrowReadError(
              ReadProblem::TooLarge,
              QStringLiteral("it has groups nested more than %1 deep").arg(kMaxGroupDepth));
        }
        levels_.emplace_back().shapes = &group.members;
        push(Mode::Group);
        return true;
      } else if (OneOf(name.local, {"custom-shape", "rect", "ellipse", "circle", "polygon",
                                    "polyline", "regular-polygon", "path", "caption", "measure"})) {
        textFrame = true;
        mode = Mode::TextShape;
      } else if (OneOf(name.local, {"line", "connector", "control", "page-thumbnail"})) {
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

  Shape& addShape(const Attributes& a, bool textFrame) {
    Level& level = levels_.back();
    Shape* shape = nullptr;
    if (levels_.size() == 1) {
      shape = &sink_.addShape(deck_.slides.back(), textFrame);
    } else {
      sink_.countShapes(1);
      shape = &level.shapes->emplace_back();
      shape->hasTextFrame = textFrame;
    }
    std::int64_t z = static_cast<std::int64_t>(level.zIndex.size());
    if (const char* value = a.get(Ns::Draw, "z-index")) {
      const std::string_view s(value);
      std::int64_t parsed = 0;
      const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
      if (ec == std::errc() && ptr == s.data() + s.size()) {
        z = parsed;
        level.anyZIndex = true;
      }
    }
    level.zIndex.push_back(z);
    return *shape;
  }

  // The shapes' order by z-index (stable), or as they stand when none has one.
  static std::vector<std::size_t> ZOrder(const Level& level) {
    std::vector<std::size_t> order(level.zIndex.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (level.anyZIndex) {
      std::stable_sort(order.begin(), order.end(), [&level](std::size_t l, std::size_t r) {
        return level.zIndex[l] < level.zIndex[r];
      });
    }
    return order;
  }

  static void SortByZIndex(Level& level) {
    if (!level.anyZIndex) return;
    std::vector<Shape>& shapes = *level.shapes;
    std::vector<Shape> sorted;
    sorted.reserve(shapes.size());
    for (std::size_t i : ZOrder(level)) sorted.push_back(std::move(shapes[i]));
    shapes = std::move(sorted);
  }

  void startNotes() {
    inNotes_ = true;
    notesShapes_.clear();
    notesBodies_.clear();
    levels_.emplace_back().shapes = &notesShapes_;
  }

  // The body placeholders of the notes page give their text, each with its
  // position among the notes page's shapes.
  void finishNotes() {
    const std::vector<std::size_t> order = ZOrder(levels_.back());
    std::vector<bool> body(notesShapes_.size(), false);
    for (std::size_t i : notesBodies_) body[i] = true;
    std::vector<NotesText>& notes = deck_.slides.back().notes;
    for (std::size_t position = 0; position < order.size(); ++position) {
      Shape& shape = notesShapes_[order[position]];
      if (body[order[position]] && shape.hasTextFrame) {
        notes.push_back({static_cast<int>(position + 1), std::move(shape.text)});
      }
    }
    levels_.pop_back();
    inNotes_ = false;
  }

  void startRow(const Attributes& a) {
    ++row_;
    column_ = 0;
    rowRepeat_ = RepeatCount(a, "number-rows-repeated");
    rowFirstCell_ = currentShape().cells.size();
  }

  void startCell(const Attributes& a) {
    cellColumn_ = ++column_;
    cellRepeat_ = RepeatCount(a, "number-columns-repeated");
    column_ += cellRepeat_ - 1;
    paragraphs_ = 0;
  }

  // A cell gives its text once for each column it is repeated in.
  void finishCell() {
    const QString text = sink_.take();
    const auto copies = static_cast<std::size_t>(cellRepeat_);
    sink_.countShapes(copies, (copies - 1) * static_cast<std::size_t>(text.size()));
    std::vector<TableCell>& cells = currentShape().cells;
    const int row = GridIndex(row_);
    for (std::int64_t i = 0; i < cellRepeat_; ++i) {
      cells.push_back({row, GridIndex(cellColumn_ + i), text});
    }
  }

  // A repeated row gives its cells again in each row it is repeated in.
  void finishRow() {
    if (rowRepeat_ <= 1) return;
    std::vector<TableCell>& cells = currentShape().cells;
    const std::size_t count = cells.size() - rowFirstCell_;
    if (count > 0) {
      std::size_t textSize = 0;
      for (std::size_t k = rowFirstCell_; k < cells.size(); ++k) {
        textSize += static_cast<std::size_t>(cells[k].text.size());
      }
      const auto copies = static_cast<std::size_t>(rowRepeat_ - 1);
      sink_.countShapes(count * copies, textSize * copies);
      for (std::int64_t r = 1; r < rowRepeat_; ++r) {
        const int row = GridIndex(row_ + r);
        for (std::size_t k = 0; k < count; ++k) {
          TableCell cell = cells[rowFirstCell_ + k];
          cell.row = row;
          cells.push_back(std::move(cell));
        }
      }
    }
    row_ += rowRepeat_ - 1;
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

  TextSink& sink_;
  Deck& deck_;
  const Include include_;
  std::vector<Mode> stack_;
  int skip_ = 0;
  int paragraphs_ = 0;
  bool frameDecided_ = false;
  bool pendingSpace_ = false;  // a collapsed space owed before the next text
  bool emitted_ = false;       // the paragraph has text already
  std::vector<Level> levels_;  // the slide's shapes, then any group or notes page inside
  // The notes page being read, and which of its shapes are body placeholders.
  bool inNotes_ = false;
  std::vector<Shape> notesShapes_;
  std::vector<std::size_t> notesBodies_;
  // The table being read: the grid position of the current row and of the
  // last column taken, and how often the row and the cell repeat.
  std::int64_t row_ = 0;
  std::int64_t column_ = 0;
  std::int64_t rowRepeat_ = 1;
  std::size_t rowFirstCell_ = 0;
  std::int64_t cellColumn_ = 0;
  std::int64_t cellRepeat_ = 1;
};

// Passes a flat document on to the content's reader once its root says it is
// an OpenDocument presentation.
class FlatHandler : public xml::Handler {
 public:
  explicit FlatHandler(xml::Handler& content) : content_(content) {}

  bool sawRoot = false;

  void startElement(const Name& name, const Attributes& a) override {
    if (!sawRoot) {
      sawRoot = true;
      const char* type = a.get(Ns::Office, "mimetype");
      const std::string_view mime = type != nullptr ? type : "";
      if (!name.is(Ns::Office, "document") || !IsOdpMimeType(mime)) {
        if (name.is(Ns::Office, "document") &&
            mime.rfind("application/vnd.oasis.opendocument.", 0) == 0) {
          ThrowReadError(
              ReadProblem::NotAPresentation,
              QStringLiteral("it is a flat OpenDocument file of the type %1")
                  .arg(QString::fromUtf8(mime.data(), static_cast<qsizetype>(std::min<std::size_t>(
                                                          mime.size(), 200)))));
        }
        ThrowReadError(ReadProblem::NotAPresentation,
                       QStringLiteral("it is an XML file but not an OpenDocument presentation"));
      }
    }
    content_.startElement(name, a);
  }
  void endElement() override { content_.endElement(); }
  void characters(std::string_view text) override { content_.characters(text); }

 private:
  xml::Handler& content_;
};

}  // namespace

Deck ReadOdpPackage(zip::Archive& archive, const Include& include) {
  xml::Parser parser;
  if (archive.contains("META-INF/manifest.xml")) {
    ManifestHandler manifest;
    ParsePart(archive, parser, "META-INF/manifest.xml", manifest);
    if (manifest.contentEncrypted) ThrowReadError(ReadProblem::PasswordProtected);
  }
  Deck deck;
  TextSink sink;
  ContentHandler content(sink, deck, include);
  ParsePart(archive, parser, "content.xml", content);
  if (!content.sawContent) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part content.xml holds no document content"));
  }
  return deck;
}

Deck ReadFlatOdp(char* data, std::size_t size, const Include& include) {
  xml::Parser parser;
  Deck deck;
  TextSink sink;
  ContentHandler content(sink, deck, include);
  FlatHandler flat(content);
  xml::ParseError error;
  if (!ParseDocument(parser, data, size, flat, error)) {
    const QString detail =
        QStringLiteral("it is not readable XML (%1)").arg(QString::fromStdString(error.problem));
    // Before its root, the file is not yet known to be a presentation.
    ThrowReadError(flat.sawRoot ? ReadProblem::Damaged : ReadProblem::NotAPresentation, detail);
  }
  return deck;
}

}  // namespace tabulon::package
