// OpenDocument presentations (.odp, and flat .fodp): the pages of content.xml
// (or of the flat document) are the slides, the drawing shapes of a page its
// shapes, and the paragraphs of a text box or shape its text, with white space
// collapsed as OpenDocument prescribes. A page whose drawing-page style hides
// it is a hidden slide; a frame's presentation class gives its placeholder
// role. When asked, groups give their members, tables their cells, charts
// their title and data table, and each page's notes page its body text.
//
// A chart is an embedded chart document: in a package, a sub-document folder
// ("Object 1/content.xml") that draw:object names; in a flat document, an
// office:document inside draw:object. Its title is chart:title, its data the
// chart's own table (header row: series names; first column: category labels).
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/deck/LeftOut.h"
#include "engine/package/Packages.h"

namespace tabulon::package {

namespace {

using xml::Attributes;
using xml::Name;
using xml::Ns;

bool OneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The grid of a table or of a chart's data spans at most this many cells
// (rows times columns): a sheet gets a cell for each.
constexpr std::int64_t kMaxGridCells = 1'000'000;
// A chart stores at most this many cells of data; a larger one gives nothing.
constexpr std::size_t kMaxChartCells = 100'000;
// A reference to an embedded object longer than this is not followed.
constexpr std::size_t kMaxObjectPath = 1024;

constexpr std::string_view kChartMimeType = "application/vnd.oasis.opendocument.chart";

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

// The folder of an embedded object as a path inside the package, from a
// reference that may start with "./", end with "/" and (when `encoded`) hold
// percent-encoded bytes: "./Object%201/" gives "Object 1". Empty when the
// reference is absolute, names a scheme, climbs out with "..", or is empty.
std::string ObjectFolder(std::string_view reference, bool encoded) {
  if (reference.size() > kMaxObjectPath) return {};
  std::string decoded;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    char c = reference[i];
    if (encoded && c == '%') {
      unsigned value = 0;
      if (i + 2 >= reference.size()) return {};
      const auto [ptr, ec] =
          std::from_chars(reference.data() + i + 1, reference.data() + i + 3, value, 16);
      if (ec != std::errc() || ptr != reference.data() + i + 3) return {};
      c = static_cast<char>(value);
      i += 2;
    }
    if (c == '\0' || c == '\\' || c == ':') return {};
    decoded.push_back(c);
  }
  if (decoded.empty() || decoded.front() == '/') return {};
  std::string folder;
  std::size_t start = 0;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view segment(decoded.data() + start, end - start);
    if (segment == "..") return {};
    if (!segment.empty() && segment != ".") {
      if (!folder.empty()) folder.push_back('/');
      folder.append(segment);
    }
    start = end + 1;
  }
  return folder;
}

// What the manifest says about embedded objects: for each sub-document
// folder, whether it is a chart.
using ObjectTypes = std::map<std::string, bool, std::less<>>;

// Finds out whether the document is encrypted (the package has a password),
// and which sub-documents are charts. A package encrypted file by file has
// encryption data on content.xml; a package encrypted whole holds the real
// package as the one encrypted entry "encrypted-package", next to at most a
// stub content.xml (an empty document) left in the clear.
class ManifestHandler : public xml::Handler {
 public:
  bool contentEncrypted = false;
  ObjectTypes objects;

  void startElement(const Name& name, const Attributes& a) override {
    ++depth_;
    if (depth_ == 2 && name.is(Ns::Manifest, "file-entry")) {
      const char* path = a.get(Ns::Manifest, "full-path");
      inDocument_ = path != nullptr && (std::string_view(path) == "content.xml" ||
                                        std::string_view(path) == "encrypted-package");
      // A folder entry ("Object 1/") is a sub-document of the given type.
      const std::string_view full = path != nullptr ? path : "";
      if (full.size() > 1 && full.back() == '/') {
        std::string folder = ObjectFolder(full, false);
        const char* type = a.get(Ns::Manifest, "media-type");
        if (!folder.empty()) {
          objects[std::move(folder)] = type != nullptr && std::string_view(type) == kChartMimeType;
        }
      }
    } else if (depth_ == 3 && inDocument_ && name.is(Ns::Manifest, "encryption-data")) {
      contentEncrypted = true;
    }
  }
  void endElement() override {
    if (depth_ == 2) inDocument_ = false;
    --depth_;
  }
  void characters(std::string_view) override {}

 private:
  int depth_ = 0;
  bool inDocument_ = false;
};

// The role a presentation class gives a top-level shape.
Shape::Placeholder PlaceholderRole(const char* kind) {
  if (kind == nullptr) return Shape::Placeholder::None;
  const std::string_view k(kind);
  if (k == "title") return Shape::Placeholder::Title;
  if (k == "subtitle") return Shape::Placeholder::Subtitle;
  if (k == "outline") return Shape::Placeholder::Body;
  return Shape::Placeholder::Other;
}

// Whether a grid of `rows` by `columns` stays within kMaxGridCells.
bool GridFits(std::int64_t rows, std::int64_t columns) {
  return rows <= 0 || columns <= 0 || rows <= kMaxGridCells / columns;
}

// Drawing-page styles that hide their pages are kept up to this count.
constexpr std::size_t kMaxHiddenStyles = 100000;

// An embedded object held in a folder of the package, read once content.xml
// is: the shape it belongs to and the folder.
struct EmbeddedObject {
  Shape* shape = nullptr;
  std::string folder;
  int slide = 0;  // the slide's position in the deck, from 1
};

class ContentHandler : public xml::Handler {
 public:
  // Reads a presentation's content. `objectTypes` is what a package's
  // manifest says of its sub-documents; nullptr for a flat document, which
  // holds its objects inline.
  ContentHandler(TextSink& sink, Deck& deck, const Include& include,
                 const ObjectTypes* objectTypes = nullptr)
      : sink_(sink), deck_(deck), include_(include), objectTypes_(objectTypes) {
    stack_.push_back(Mode::Root);
  }

  // Reads the content of an embedded object into `chart`, when it is a chart.
  ContentHandler(TextSink& sink, Deck& deck, const Include& include, Shape& chart)
      : sink_(sink), deck_(deck), include_(include), chart_(&chart), embedded_(true) {
    stack_.push_back(Mode::ObjectRoot);
  }

  // An embedded object's chart proved too large to take, and gives nothing.
  bool chartLeftOut = false;

  bool sawContent = false;
  // With charts included, the objects in folders of the package that may be
  // charts, each with its shape, to be read after the content.
  std::vector<EmbeddedObject> objects;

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
        if (name.is(Ns::Office, "automatic-styles") || name.is(Ns::Office, "styles")) {
          return push(Mode::Styles);
        }
        break;
      case Mode::Styles:
        if (name.is(Ns::Style, "style")) {
          const char* family = a.get(Ns::Style, "family");
          const char* style = a.get(Ns::Style, "name");
          if (family != nullptr && std::string_view(family) == "drawing-page" && style != nullptr) {
            pageStyle_ = style;
            return push(Mode::PageStyle);
          }
        }
        break;
      case Mode::PageStyle:
        if (name.is(Ns::Style, "drawing-page-properties")) {
          const char* visibility = a.get(Ns::Presentation, "visibility");
          if (visibility != nullptr && std::string_view(visibility) == "hidden" &&
              hiddenStyles_.size() < kMaxHiddenStyles) {
            hiddenStyles_.insert(pageStyle_);
          }
        }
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
          Slide& slide = deck_.slides.emplace_back();
          if (const char* style = a.get(Ns::Draw, "style-name")) {
            slide.hidden = hiddenStyles_.find(std::string_view(style)) != hiddenStyles_.end();
          }
          levels_.resize(1);
          levels_[0] = Level{};
          levels_[0].shapes = &slide.shapes;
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
              startGrid(currentShape(), false);
              return push(Mode::Table);
            }
          } else if (name.is(Ns::Draw, "object")) {
            frameDecided_ = true;
            if (startObject(a)) return;
          } else if (name.ns == Ns::Draw && OneOf(name.local, {"image", "object-ole", "plugin",
                                                               "applet", "floating-frame"})) {
            frameDecided_ = true;
          }
        }
        break;
      case Mode::Object:
        // An embedded document held inline (a flat document's way).
        if (name.is(Ns::Office, "document")) {
          const char* type = a.get(Ns::Office, "mimetype");
          if (type != nullptr && std::string_view(type) == kChartMimeType) {
            currentShape().kind = Shape::Kind::Chart;
          }
          if (include_.charts) {
            chart_ = &currentShape();
            return push(Mode::ObjectDocument);
          }
        }
        break;
      case Mode::ObjectRoot:
        if (name.is(Ns::Office, "document-content") || name.is(Ns::Office, "document")) {
          return push(Mode::ObjectDocument);
        }
        break;
      case Mode::ObjectDocument:
        if (name.is(Ns::Office, "body")) return push(Mode::ObjectBody);
        break;
      case Mode::ObjectBody:
        if (name.is(Ns::Office, "chart")) {
          chart_->kind = Shape::Kind::Chart;
          return push(Mode::ChartBody);
        }
        break;
      case Mode::ChartBody:
        if (name.is(Ns::Chart, "chart")) {
          startChart();
          return push(Mode::Chart);
        }
        break;
      case Mode::Chart:
        if (name.is(Ns::Chart, "title")) {
          paragraphs_ = 0;
          return push(Mode::ChartTitle);
        }
        if (name.is(Ns::Table, "table") && !chartTable_) {
          chartTable_ = true;
          startGrid(*chart_, true);
          return push(Mode::Table);
        }
        break;
      case Mode::Table:
      case Mode::TableGroup:
        if (name.ns == Ns::Table) {
          if (name.local == "table-row") {
            startRow(a);
            return push(Mode::Row);
          }
          if (name.local == "table-column") {
            declaredColumns_ += RepeatCount(a, "number-columns-repeated");
          } else if (OneOf(name.local,
                           {"table-rows", "table-header-rows", "table-row-group", "table-columns",
                            "table-header-columns", "table-column-group"})) {
            return push(Mode::TableGroup);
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
      case Mode::ChartTitle:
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
        if (chartGrid_) {
          finishChartCell();
        } else {
          finishCell();
        }
        break;
      case Mode::Row:
        finishRow();
        break;
      case Mode::Table:
        finishGrid();
        break;
      case Mode::ChartTitle: {
        QString title = sink_.take();
        if (paragraphs_ > 0) {
          sink_.countShapes(1);
          chart_->chartTitle = std::move(title);
        }
        break;
      }
      case Mode::Chart:
        finishChart();
        break;
      case Mode::Group:
        finishLevel(levels_.back());
        levels_.pop_back();
        break;
      case Mode::Notes:
        finishNotes();
        break;
      case Mode::Page:
        finishLevel(levels_[0]);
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
    Styles,     // office:automatic-styles or office:styles
    PageStyle,  // a drawing-page style
    Body,
    Presentation,
    Page,
    Group,       // draw:g whose members are read
    Notes,       // presentation:notes: the notes page of a page
    Frame,       // draw:frame, until its first known child decides
    Object,      // draw:object whose embedded document may be inline
    TextShape,   // a drawing shape whose own paragraphs are its text
    Container,   // a text box, list, list item: holds paragraphs
    Table,       // table:table of a slide or of a chart's data
    TableGroup,  // a group of a table's rows or columns
    Row,
    Cell,  // holds paragraphs, as a text box does
    Paragraph,
    Inline,          // span, link, field and the like inside a paragraph
    ObjectRoot,      // an embedded object's own content.xml, before its root
    ObjectDocument,  // an embedded document
    ObjectBody,      // its office:body
    ChartBody,       // office:chart
    Chart,           // chart:chart
    ChartTitle,      // chart:title: holds paragraphs
  };

  // A list of shapes being read: a slide's, a group's members, or a notes
  // page's; with the z-index of each shape, in the list's order, and the
  // embedded objects in package folders that its shapes hold (their position
  // in the list and their folder).
  struct Level {
    std::vector<Shape>* shapes = nullptr;
    std::vector<std::int64_t> zIndex;
    bool anyZIndex = false;
    std::vector<std::pair<std::size_t, std::string>> objects;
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
        // A group deeper than the limit stays a group without members.
        if (levels_.size() > static_cast<std::size_t>(kMaxGroupDepth)) {
          const LeftOut deep{static_cast<int>(deck_.slides.size()), LeftOut::What::DeepGroups,
                             LeftOut::Why::TooDeep};
          if (deck_.leftOut.empty() || !(deck_.leftOut.back() == deep)) {
            AddLeftOut(deck_, deep.slide, deep.what, deep.why);
          }
          return false;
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
      shape->placeholder = PlaceholderRole(a.get(Ns::Presentation, "class"));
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

  // Puts a finished list of shapes in z-order. Its shapes stay where they are
  // from now on (moving the list keeps them in place), so that the embedded
  // objects they hold can be read into them once the content is read.
  void finishLevel(Level& level) {
    std::vector<std::size_t> position;  // each shape's place in z-order
    if (level.anyZIndex) {
      const std::vector<std::size_t> order = ZOrder(level);
      std::vector<Shape>& shapes = *level.shapes;
      std::vector<Shape> sorted;
      sorted.reserve(shapes.size());
      for (std::size_t i : order) sorted.push_back(std::move(shapes[i]));
      shapes = std::move(sorted);
      if (!level.objects.empty()) {
        position.resize(order.size());
        for (std::size_t k = 0; k < order.size(); ++k) position[order[k]] = k;
      }
    }
    for (auto& [index, folder] : level.objects) {
      const std::size_t at = position.empty() ? index : position[index];
      objects.push_back(
          {&(*level.shapes)[at], std::move(folder), static_cast<int>(deck_.slides.size())});
    }
    level.objects.clear();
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

  // draw:object, the frame's first known child. An object in a folder of the
  // package is a chart when the manifest says so; with charts included, it
  // is read after the content unless the manifest gives it another type.
  // Returns true when the object's own children are to be read (an inline
  // embedded document).
  bool startObject(const Attributes& a) {
    if (inNotes_) return false;
    const char* href = a.get(Ns::Xlink, "href");
    if (objectTypes_ != nullptr && href != nullptr && *href != '\0') {
      std::string folder = ObjectFolder(href, true);
      if (folder.empty()) return false;
      const auto known = objectTypes_->find(folder);
      const bool chart = known != objectTypes_->end() && known->second;
      if (chart) currentShape().kind = Shape::Kind::Chart;
      if (include_.charts && (chart || known == objectTypes_->end())) {
        Level& level = levels_.back();
        level.objects.emplace_back(level.shapes->size() - 1, std::move(folder));
      }
      return false;
    }
    push(Mode::Object);
    return true;
  }

  // chart:chart: what an earlier chart:chart gave is replaced.
  void startChart() {
    Shape& chart = *chart_;
    chart.cells.clear();
    chart.chartTitle.reset();
    chart.rows = 0;
    chart.columns = 0;
    chartTable_ = false;
    chartTooLarge_ = false;
  }

  // A chart too large to take gives nothing.
  void finishChart() {
    if (!chartTooLarge_) return;
    if (embedded_) {
      chartLeftOut = true;
    } else {
      AddLeftOut(deck_, static_cast<int>(deck_.slides.size()), LeftOut::What::Chart,
                 LeftOut::Why::TooLarge);
    }
    Shape& chart = *chart_;
    chart.cells.clear();
    chart.chartTitle.reset();
    chart.rows = 0;
    chart.columns = 0;
  }

  // A table starts: a slide's, or a chart's data.
  void startGrid(Shape& shape, bool chart) {
    grid_ = &shape;
    chartGrid_ = chart;
    row_ = 0;
    column_ = 0;
    declaredColumns_ = 0;
    widestRow_ = 0;
  }

  // The table's grid: its rows (repeats counted) and its declared columns or
  // its widest row. A grid larger than a sheet may take is cut to the rows
  // and columns that hold cells; a chart's larger even then gives nothing,
  // a slide's table keeps its cells where they stand (the sheet takes what
  // fits and says what it left out).
  void finishGrid() {
    Shape& shape = *grid_;
    std::int64_t rows = row_;
    std::int64_t columns = std::max(declaredColumns_, widestRow_);
    if (!GridFits(rows, columns)) {
      rows = 0;
      columns = 0;
      for (const TableCell& cell : shape.cells) {
        rows = std::max<std::int64_t>(rows, cell.row);
        columns = std::max<std::int64_t>(columns, cell.column);
      }
    }
    if (!GridFits(rows, columns) && chartGrid_) {
      chartTooLarge_ = true;
      return;
    }
    shape.rows = static_cast<int>(std::min<std::int64_t>(rows, INT_MAX));
    shape.columns = static_cast<int>(std::min<std::int64_t>(columns, INT_MAX));
  }

  void startRow(const Attributes& a) {
    ++row_;
    column_ = 0;
    rowRepeat_ = RepeatCount(a, "number-rows-repeated");
    rowFirstCell_ = grid_->cells.size();
  }

  void startCell(const Attributes& a) {
    cellColumn_ = ++column_;
    cellRepeat_ = RepeatCount(a, "number-columns-repeated");
    column_ += cellRepeat_ - 1;
    paragraphs_ = 0;
    if (chartGrid_) {
      const char* value = a.get(Ns::Office, "value");
      cellValue_ = value != nullptr ? value : "";
    }
  }

  // A cell gives its text once for each column it is repeated in.
  void finishCell() {
    const QString text = sink_.take();
    const auto copies = static_cast<std::size_t>(cellRepeat_);
    sink_.countShapes(copies, (copies - 1) * static_cast<std::size_t>(text.size()));
    std::vector<TableCell>& cells = grid_->cells;
    const int row = GridIndex(row_);
    for (std::int64_t i = 0; i < cellRepeat_; ++i) {
      cells.push_back({row, GridIndex(cellColumn_ + i), text});
    }
  }

  // A cell of a chart's data gives its value as the file states it, or else
  // its text; an empty cell (a missing point) and the corner give nothing.
  void finishChartCell() {
    QString text = sink_.take();
    if (!cellValue_.empty()) text = QString::fromStdString(cellValue_);
    if (text.isEmpty() || chartTooLarge_) return;
    std::int64_t first = cellColumn_;
    std::int64_t copies = cellRepeat_;
    if (row_ == 1 && first == 1) {
      ++first;
      --copies;
    }
    if (copies <= 0) return;
    std::vector<TableCell>& cells = grid_->cells;
    if (row_ > kMaxGridCells || first + copies - 1 > kMaxGridCells ||
        cells.size() + static_cast<std::size_t>(copies) > kMaxChartCells) {
      chartTooLarge_ = true;
      return;
    }
    sink_.countShapes(static_cast<std::size_t>(copies),
                      static_cast<std::size_t>(copies) * static_cast<std::size_t>(text.size()));
    for (std::int64_t i = 0; i < copies; ++i) {
      cells.push_back({static_cast<int>(row_), static_cast<int>(first + i), text});
    }
  }

  // A repeated row gives its cells again in each row it is repeated in.
  void finishRow() {
    widestRow_ = std::max(widestRow_, column_);
    if (rowRepeat_ <= 1) return;
    std::vector<TableCell>& cells = grid_->cells;
    const std::size_t count = cells.size() - rowFirstCell_;
    const auto copies = static_cast<std::size_t>(rowRepeat_ - 1);
    if (count > 0 && chartGrid_ &&
        (chartTooLarge_ || row_ + rowRepeat_ - 1 > kMaxGridCells ||
         cells.size() + count * copies > kMaxChartCells)) {
      chartTooLarge_ = true;
    } else if (count > 0) {
      std::size_t textSize = 0;
      for (std::size_t k = rowFirstCell_; k < cells.size(); ++k) {
        textSize += static_cast<std::size_t>(cells[k].text.size());
      }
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
  const ObjectTypes* objectTypes_ = nullptr;
  std::vector<Mode> stack_;
  int skip_ = 0;
  int paragraphs_ = 0;
  bool frameDecided_ = false;
  bool pendingSpace_ = false;  // a collapsed space owed before the next text
  bool emitted_ = false;       // the paragraph has text already
  std::vector<Level> levels_;  // the slide's shapes, then any group or notes page inside
  // The drawing-page styles that hide their pages, and the one being read.
  std::set<std::string, std::less<>> hiddenStyles_;
  std::string pageStyle_;
  // The notes page being read, and which of its shapes are body placeholders.
  bool inNotes_ = false;
  std::vector<Shape> notesShapes_;
  std::vector<std::size_t> notesBodies_;
  // The chart being read: its shape, whether its data table was read, and
  // whether it proved too large to take.
  Shape* chart_ = nullptr;
  bool embedded_ = false;  // the handler reads an embedded object's content
  bool chartTable_ = false;
  bool chartTooLarge_ = false;
  // The table being read (a slide's or a chart's data): its shape; the grid
  // position of the current row and of the last column taken; how often the
  // row and the cell repeat; the columns it declares and its widest row so
  // far; and a chart cell's stated value.
  Shape* grid_ = nullptr;
  bool chartGrid_ = false;
  std::int64_t row_ = 0;
  std::int64_t column_ = 0;
  std::int64_t rowRepeat_ = 1;
  std::size_t rowFirstCell_ = 0;
  std::int64_t cellColumn_ = 0;
  std::int64_t cellRepeat_ = 1;
  std::int64_t declaredColumns_ = 0;
  std::int64_t widestRow_ = 0;
  std::string cellValue_;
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

// Reads the chart an embedded object of the package holds into its shape. An
// object that is missing, damaged or too large gives nothing, and when the
// manifest calls it a chart, the deck lists it as left out; the deck reads
// on. (An object the manifest does not list may be no chart at all.)
void ReadEmbeddedChart(zip::Archive& archive, xml::Parser& parser, TextSink& sink, Deck& deck,
                       const Include& include, const EmbeddedObject& object) {
  const std::string part = object.folder + "/content.xml";
  Shape& shape = *object.shape;
  const auto leaveOut = [&](LeftOut::Why why) {
    if (shape.kind == Shape::Kind::Chart) AddLeftOut(deck, object.slide, LeftOut::What::Chart, why);
  };
  if (!archive.contains(part)) return leaveOut(LeftOut::Why::Missing);
  try {
    ContentHandler chart(sink, deck, include, shape);
    ParsePart(archive, parser, part, chart);
    if (chart.chartLeftOut) leaveOut(LeftOut::Why::TooLarge);
  } catch (const ReadError& error) {
    sink.take();  // what the object's last text had begun
    shape.cells.clear();
    shape.chartTitle.reset();
    shape.rows = 0;
    shape.columns = 0;
    leaveOut(error.problem == ReadProblem::TooLarge ? LeftOut::Why::TooLarge
                                                    : LeftOut::Why::Unreadable);
  }
}

}  // namespace

Deck ReadOdpPackage(zip::Archive& archive, const Include& include) {
  xml::Parser parser;
  ObjectTypes objectTypes;
  if (archive.contains("META-INF/manifest.xml")) {
    ManifestHandler manifest;
    ParsePart(archive, parser, "META-INF/manifest.xml", manifest);
    if (manifest.contentEncrypted) ThrowReadError(ReadProblem::PasswordProtected);
    objectTypes = std::move(manifest.objects);
  }
  Deck deck;
  TextSink sink;
  ContentHandler content(sink, deck, include, &objectTypes);
  ParsePart(archive, parser, "content.xml", content);
  if (!content.sawContent) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part content.xml holds no document content"));
  }
  for (const EmbeddedObject& object : content.objects) {
    ReadEmbeddedChart(archive, parser, sink, deck, include, object);
  }
  return deck;
}

Deck ReadFlatOdp(const xml::Source& read, const Include& include) {
  xml::Parser parser;
  Deck deck;
  TextSink sink;
  ContentHandler content(sink, deck, include);
  FlatHandler flat(content);
  xml::ParseError error;
  if (!ParseDocument(parser, read, flat, error)) {
    const QString problem = QString::fromStdString(error.problem);
    if (error.tooLarge) ThrowReadError(ReadProblem::TooLarge, problem);
    const QString detail = QStringLiteral("it is not readable XML (%1)").arg(problem);
    // Before its root, the file is not yet known to be a presentation.
    ThrowReadError(flat.sawRoot ? ReadProblem::Damaged : ReadProblem::NotAPresentation, detail);
  }
  return deck;
}

}  // namespace tabulon::package
