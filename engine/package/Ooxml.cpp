// PresentationML packages (.pptx .pptm .ppsx .ppsm .potx .potm): the package
// relationships lead to the main part, its slide list gives the slides in
// presentation order, and each slide's shape tree gives the shapes back to
// front; on request also the members of groups, the cells of tables, the
// title and data of charts, the nodes of SmartArt diagrams and the notes of
// each slide.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/deck/LeftOut.h"
#include "engine/package/OoxmlGraphics.h"
#include "engine/package/Packages.h"

namespace tabulon::package {

namespace {

using xml::Attributes;
using xml::Name;
using xml::Ns;

constexpr std::string_view kOfficeDocumentTypes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
};

// Main-part content types of presentations, slide shows and templates, with
// and without macros; all of them read alike.
constexpr std::string_view kPresentationTypes[] = {
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
    "application/vnd.ms-powerpoint.presentation.macroenabled.main+xml",
    "application/vnd.ms-powerpoint.slideshow.macroenabled.main+xml",
    "application/vnd.ms-powerpoint.template.macroenabled.main+xml",
};

// The relationship from a slide to its notes page.
constexpr std::string_view kNotesSlideTypes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/notesSlide",
};

// Namespaces whose alternatives in mc:AlternateContent this reader understands.
constexpr std::string_view kUnderstoodExtensions[] = {
    "http://schemas.microsoft.com/office/powerpoint/2010/main",  // p14
    "http://schemas.microsoft.com/office/powerpoint/2012/main",  // p15
    "http://schemas.microsoft.com/office/drawing/2010/main",     // a14
    "urn:schemas-microsoft-com:vml",                             // v
};

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Resolves a relationship target against the folder of its source part and
// returns the zip entry name (no leading slash), or "" when it leaves the
// package.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
  std::string decoded;
  decoded.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      const int hi = HexValue(target[i + 1]);
      const int lo = HexValue(target[i + 2]);
      if (hi >= 0 && lo >= 0) {
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    if (target[i] == '#') break;  // a fragment names a place inside the part
    decoded.push_back(target[i] == '\\' ? '/' : target[i]);
  }
  std::vector<std::string_view> segments;
  std::string base;
  if (decoded.empty() || decoded.front() != '/') {
    const std::size_t slash = sourcePart.rfind('/');
    base =
        slash == std::string_view::npos ? std::string() : std::string(sourcePart.substr(0, slash));
    base += '/';
  }
  const std::string path = base + decoded;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment(path.data() + start, end - start);
    if (segment == "..") {
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (std::string_view segment : segments) {
    if (!out.empty()) out += '/';
    out.append(segment);
  }
  return out;
}

// The relationships part of a part: a/b.xml -> a/_rels/b.xml.rels.
std::string RelationshipsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

struct Relationship {
  std::string type;
  std::string target;
  bool external = false;
};

class RelationshipsHandler : public xml::Handler {
 public:
  std::unordered_map<std::string, Relationship> byId;
  std::vector<Relationship> all;

  void startElement(const Name& name, const Attributes& a) override {
    ++depth_;
    if (depth_ != 2 || !name.is(Ns::PackageRel, "Relationship")) return;
    const char* id = a.get(Ns::None, "Id");
    const char* type = a.get(Ns::None, "Type");
    const char* target = a.get(Ns::None, "Target");
    const char* mode = a.get(Ns::None, "TargetMode");
    if (target == nullptr) return;
    Relationship r{type ? type : "", target,
                   mode != nullptr && std::string_view(mode) == "External"};
    if (all.size() < 100000) all.push_back(r);
    if (id != nullptr) byId.emplace(id, std::move(r));
  }
  void endElement() override { --depth_; }
  void characters(std::string_view) override {}

 private:
  int depth_ = 0;
};

class ContentTypesHandler : public xml::Handler {
 public:
  std::unordered_map<std::string, std::string> defaults;   // lower-case extension
  std::unordered_map<std::string, std::string> overrides;  // lower-case part name, no slash

  void startElement(const Name& name, const Attributes& a) override {
    ++depth_;
    if (depth_ != 2 || name.ns != Ns::ContentTypes) return;
    const char* type = a.get(Ns::None, "ContentType");
    if (type == nullptr) return;
    if (name.local == "Default") {
      if (const char* ext = a.get(Ns::None, "Extension")) {
        defaults.emplace(zip::LowerAscii(ext), zip::LowerAscii(type));
      }
    } else if (name.local == "Override") {
      if (const char* part = a.get(Ns::None, "PartName")) {
        overrides.emplace(zip::LowerAscii(ResolveTarget("", part)), zip::LowerAscii(type));
      }
    }
  }
  void endElement() override { --depth_; }
  void characters(std::string_view) override {}

  std::string typeOf(const std::string& part) const {
    const auto o = overrides.find(zip::LowerAscii(part));
    if (o != overrides.end()) return o->second;
    const std::size_t dot = part.rfind('.');
    if (dot == std::string::npos || part.find('/', dot) != std::string::npos) return {};
    const auto d = defaults.find(zip::LowerAscii(part.substr(dot + 1)));
    return d == defaults.end() ? std::string() : d->second;
  }

 private:
  int depth_ = 0;
};

class PresentationHandler : public xml::Handler {
 public:
  bool isPresentation = false;
  std::int64_t firstSlideNumber = 1;
  std::vector<std::string> slideIds;  // r:id of each sldId, in document order
  bool tooManySlides = false;

  void startElement(const Name& name, const Attributes& a) override {
    ++depth_;
    if (depth_ == 1) {
      isPresentation = name.is(Ns::Pml, "presentation");
      if (const char* first = a.get(Ns::None, "firstSlideNum")) {
        std::int64_t value = 1;
        const std::string_view s(first);
        const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec == std::errc() && ptr == s.data() + s.size() && value >= 0 && value <= 1000000) {
          firstSlideNumber = value;
        }
      }
    } else if (depth_ == 2) {
      inList_ = isPresentation && name.is(Ns::Pml, "sldIdLst");
    } else if (depth_ == 3 && inList_ && name.is(Ns::Pml, "sldId")) {
      if (slideIds.size() >= kMaxSlides) {
        tooManySlides = true;
        return;
      }
      const char* id = a.get(Ns::OfficeRel, "id");
      slideIds.emplace_back(id ? id : "");
    }
  }
  void endElement() override {
    if (depth_ == 2) inList_ = false;
    --depth_;
  }
  void characters(std::string_view) override {}

 private:
  int depth_ = 0;
  bool inList_ = false;
};

// The role of a top-level placeholder of the type `type` (nullptr when the
// placeholder states none).
Shape::Placeholder PlaceholderRole(const char* type) {
  if (type == nullptr) return Shape::Placeholder::Body;
  const std::string_view t(type);
  if (t == "title" || t == "ctrTitle") return Shape::Placeholder::Title;
  if (t == "subTitle") return Shape::Placeholder::Subtitle;
  if (t == "body" || t == "obj") return Shape::Placeholder::Body;
  return Shape::Placeholder::Other;
}

// The shape tree of one slide, as the object model shows it; with `include`,
// also the members of groups and the cells of tables, and which parts hold
// the charts and diagrams to read. The same handler reads a notes page, and
// then notes which of its shapes hold the notes text.
class SlideHandler : public xml::Handler {
 public:
  enum class Page : unsigned char { Slide, Notes };

  SlideHandler(xml::Parser& parser, TextSink& sink, Slide& slide, std::int64_t slideNumber,
               const Include& include, Page page = Page::Slide)
      : parser_(parser),
        sink_(sink),
        slide_(slide),
        body_(sink, slideNumber),
        include_(include),
        page_(page) {
    stack_.push_back({Mode::Root, false, nullptr});
  }

  bool sawPage = false;  // the part's root is a slide (a notes page)
  // On a notes page: the positions (from 1) of its body placeholders.
  std::vector<int> bodyPlaceholders;
  // For every included chart and diagram of the slide, in the order the
  // shapes are (depth first through groups): the relationship id of its
  // chart part or data part, "" when the frame names none.
  std::vector<std::string> graphicParts;
  // Groups nested deeper than kMaxGroupDepth were met: their members are
  // left out.
  bool groupsTooDeep = false;

  void startElement(const Name& name, const Attributes& a) override {
    if (skip_ > 0) {
      ++skip_;
      return;
    }
    Frame& parent = stack_.back();
    switch (parent.mode) {
      case Mode::Root:
        if (name.is(Ns::Pml, page_ == Page::Slide ? "sld" : "notes")) {
          sawPage = true;
          if (const char* show = a.get(Ns::None, "show")) {
            slide_.hidden = std::string_view(show) == "0" || std::string_view(show) == "false";
          }
          return push(Mode::Slide);
        }
        break;
      case Mode::Slide:
        if (name.is(Ns::Pml, "cSld")) return push(Mode::CommonData);
        break;
      case Mode::CommonData:
        if (name.is(Ns::Pml, "spTree")) return push(Mode::ShapeTree);
        break;
      case Mode::ShapeTree:
      case Mode::Group:
        if (name.ns == Ns::Pml) {
          Shape* const group = parent.group;
          if (name.local == "sp") {
            addShape(group, true);
            return push(Mode::Shape, group);
          }
          if (name.local == "grpSp") {
            Shape& shape = addShape(group, false);
            shape.kind = Shape::Kind::Group;
            if (!include_.groups) break;
            // A group deeper than the limit stays a group without members.
            if (groupDepth_ >= kMaxGroupDepth) {
              groupsTooDeep = true;
              break;
            }
            ++groupDepth_;
            return push(Mode::Group, &shape);
          }
          if (name.local == "graphicFrame") {
            frame_ = &addShape(group, false);
            return push(Mode::GraphicFrame, group);
          }
          if (name.local == "pic") {
            addShape(group, false);
            // Only a top-level picture's placeholder role is of interest.
            if (group == nullptr) return push(Mode::Picture);
          } else if (name.local == "cxnSp" || name.local == "contentPart") {
            addShape(group, false);
          }
        } else if (name.is(Ns::Mc, "AlternateContent")) {
          return push(Mode::Alternatives, parent.group);
        }
        break;
      case Mode::Alternatives:
        if (!parent.chosen && name.ns == Ns::Mc &&
            ((name.local == "Choice" && understood(a.get(Ns::None, "Requires"))) ||
             name.local == "Fallback")) {
          parent.chosen = true;
          return push(Mode::ShapeTree, parent.group);
        }
        break;
      case Mode::Shape:
        if (name.is(Ns::Pml, "txBody")) {
          body_.begin();
          return push(Mode::TextBody);
        }
        if (parent.group == nullptr && name.is(Ns::Pml, "nvSpPr")) {
          return push(Mode::ShapeNonVisual);
        }
        break;
      case Mode::Picture:
        if (name.is(Ns::Pml, "nvPicPr")) return push(Mode::ShapeNonVisual);
        break;
      case Mode::ShapeNonVisual:
        if (name.is(Ns::Pml, "nvPr")) return push(Mode::ShapeProperties);
        break;
      case Mode::ShapeProperties:
        if (name.is(Ns::Pml, "ph")) {
          const char* type = a.get(Ns::None, "type");
          Shape& shape = slide_.shapes.back();
          if (shape.placeholder == Shape::Placeholder::None) {
            shape.placeholder = PlaceholderRole(type);
          }
          // On a notes page, a placeholder without a type is an object
          // placeholder, not the notes body.
          const int position = static_cast<int>(slide_.shapes.size());
          if (page_ == Page::Notes && shape.hasTextFrame && type != nullptr &&
              std::string_view(type) == "body" &&
              (bodyPlaceholders.empty() || bodyPlaceholders.back() != position)) {
            bodyPlaceholders.push_back(position);
          }
        }
        break;
      case Mode::GraphicFrame:
        if (name.is(Ns::Dml, "graphic")) return push(Mode::Graphic);
        if (parent.group == nullptr && name.is(Ns::Pml, "nvGraphicFramePr")) {
          return push(Mode::ShapeNonVisual);
        }
        break;
      case Mode::Graphic:
        if (name.is(Ns::Dml, "graphicData")) {
          const char* uri = a.get(Ns::None, "uri");
          if (uri == nullptr) break;
          const std::string_view kind(uri);
          if (IsOneOf(kind, kTableUris)) {
            frame_->kind = Shape::Kind::Table;
            if (include_.tables) return push(Mode::GraphicData);
          } else if (IsOneOf(kind, kChartUris)) {
            frame_->kind = Shape::Kind::Chart;
            if (include_.charts) return push(Mode::GraphicData);
          } else if (IsOneOf(kind, kDiagramUris)) {
            frame_->kind = Shape::Kind::SmartArt;
            if (include_.smartart) return push(Mode::GraphicData);
          }
        }
        break;
      case Mode::GraphicData:
        if (frame_->kind == Shape::Kind::Table) {
          if (name.is(Ns::Dml, "tbl")) {
            row_ = 0;
            columns_ = 0;
            gridColumns_ = 0;
            coveredToRow_.clear();
            return push(Mode::Table);
          }
        } else if (name.ns == Ns::Other) {
          // c:chart r:id names the chart part, dgm:relIds r:dm the data part.
          const bool chart = frame_->kind == Shape::Kind::Chart;
          if (name.local == (chart ? "chart" : "relIds")) {
            if (const char* id = a.get(Ns::OfficeRel, chart ? "id" : "dm")) graphicPart_ = id;
          }
        }
        break;
      case Mode::Table:
        if (name.is(Ns::Dml, "tr")) {
          ++row_;
          column_ = 0;
          spanEnd_ = 0;
          return push(Mode::TableRow);
        }
        if (name.is(Ns::Dml, "tblGrid")) return push(Mode::TableGrid);
        break;
      case Mode::TableGrid:
        if (name.is(Ns::Dml, "gridCol")) ++gridColumns_;
        break;
      case Mode::TableRow:
        if (name.is(Ns::Dml, "tc")) {
          if (!startCell(a)) break;
          return push(Mode::TableCell);
        }
        break;
      case Mode::TableCell:
        if (name.is(Ns::Dml, "txBody")) {
          body_.begin();
          return push(Mode::TextBody);
        }
        break;
      case Mode::TextBody:
        body_.start(name, a);
        return;
    }
    skip_ = 1;
  }

  void endElement() override {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    const Frame& frame = stack_.back();
    switch (frame.mode) {
      case Mode::TextBody:
        // Only the body's own end closes it.
        if (!body_.end()) return;
        break;
      case Mode::Shape:
        shapesOf(frame.group).back().text = sink_.take();
        break;
      case Mode::TableCell:
        frame_->cells.back().text = sink_.take();
        break;
      case Mode::TableRow:
        columns_ = std::max(columns_, column_);
        break;
      case Mode::Table:
        frame_->rows = row_;
        frame_->columns = std::max(gridColumns_, columns_);
        break;
      case Mode::GraphicFrame:
        if ((frame_->kind == Shape::Kind::Chart && include_.charts) ||
            (frame_->kind == Shape::Kind::SmartArt && include_.smartart)) {
          graphicParts.push_back(std::move(graphicPart_));
        }
        graphicPart_.clear();
        break;
      case Mode::Group:
        --groupDepth_;
        break;
      default:
        break;
    }
    stack_.pop_back();
  }

  void characters(std::string_view text) override {
    if (skip_ == 0 && stack_.back().mode == Mode::TextBody) body_.characters(text);
  }

 private:
  enum class Mode : unsigned char {
    Root,
    Slide,  // the slide, or the notes page
    CommonData,
    ShapeTree,     // the shape tree, or a chosen alternative standing in it
    Group,         // a group whose members are read
    Alternatives,  // mc:AlternateContent among the shapes
    Shape,
    Picture,          // a top-level picture
    ShapeNonVisual,   // a top-level shape's non-visual properties
    ShapeProperties,  // their application properties, where the placeholder is
    GraphicFrame,
    Graphic,
    GraphicData,  // a table's, chart's or diagram's graphic data, when included
    Table,
    TableGrid,
    TableRow,
    TableCell,
    TextBody,  // a text frame's or a table cell's text, read by body_
  };
  struct Frame {
    Mode mode;
    bool chosen;   // Alternatives: an alternative was taken already
    Shape* group;  // shape trees and shapes: the group they stand in, or none
  };

  // Graphic data of these kinds holds a table, a chart or a SmartArt
  // diagram (transitional and strict).
  static constexpr std::string_view kTableUris[] = {
      "http://schemas.openxmlformats.org/drawingml/2006/table",
      "http://purl.oclc.org/ooxml/drawingml/table",
  };
  static constexpr std::string_view kChartUris[] = {
      "http://schemas.openxmlformats.org/drawingml/2006/chart",
      "http://purl.oclc.org/ooxml/drawingml/chart",
  };
  static constexpr std::string_view kDiagramUris[] = {
      "http://schemas.openxmlformats.org/drawingml/2006/diagram",
      "http://purl.oclc.org/ooxml/drawingml/diagram",
  };
  template <std::size_t N>
  static bool IsOneOf(std::string_view uri, const std::string_view (&uris)[N]) {
    return std::find(std::begin(uris), std::end(uris), uri) != std::end(uris);
  }
  void push(Mode mode, Shape* group = nullptr) { stack_.push_back({mode, false, group}); }

  std::vector<Shape>& shapesOf(Shape* group) { return group ? group->members : slide_.shapes; }

  Shape& addShape(Shape* group, bool hasTextFrame) {
    return group ? sink_.addMember(*group, hasTextFrame) : sink_.addShape(slide_, hasTextFrame);
  }

  // Places the next cell of the row in the table's grid. A cell that a merge
  // covers (marked as covered, or within the span of an earlier cell) gives
  // nothing and returns false; any other cell is added to the table.
  bool startCell(const Attributes& a) {
    ++column_;
    if (coveredToRow_.size() < static_cast<std::size_t>(column_)) coveredToRow_.push_back(0);
    std::int64_t& fromAbove = coveredToRow_[static_cast<std::size_t>(column_ - 1)];
    bool covered =
        IsTrue(a.get(Ns::None, "hMerge")) || IsTrue(a.get(Ns::None, "vMerge")) || fromAbove >= row_;
    if (column_ <= spanEnd_) {
      // Within a wider cell of this row: the rows that cell spans are
      // covered below this column too.
      covered = true;
      fromAbove = std::max(fromAbove, spanLastRow_);
    }
    if (covered) return false;
    spanEnd_ = column_ + SpanOf(a.get(Ns::None, "gridSpan")) - 1;
    spanLastRow_ = row_ + SpanOf(a.get(Ns::None, "rowSpan")) - 1;
    fromAbove = spanLastRow_;
    sink_.addCell(*frame_, row_, column_);
    return true;
  }

  static bool IsTrue(const char* value) {
    return value != nullptr &&
           (std::string_view(value) == "1" || std::string_view(value) == "true");
  }

  // A cell's span in rows or columns: at least one.
  static std::int64_t SpanOf(const char* value) {
    if (value == nullptr) return 1;
    std::int64_t span = 1;
    const std::string_view s(value);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), span);
    if (ec != std::errc() || ptr != s.data() + s.size() || span < 1) return 1;
    return std::min<std::int64_t>(span, 1 << 30);
  }

  // True when every prefix that a Choice requiredPrefixes is bound to a namespace
  // this reader understands.
  bool understood(const char* requiredPrefixes) const {
    if (requiredPrefixes == nullptr) return false;
    std::string_view rest(requiredPrefixes);
    while (!rest.empty()) {
      const std::size_t start = rest.find_first_not_of(" \t\r\n");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
      const std::string_view uri = parser_.uriForPrefix(rest.substr(0, end));
      rest.remove_prefix(end);
      const Ns ns = xml::NamespaceOf(uri);
      if (ns == Ns::Pml || ns == Ns::Dml || ns == Ns::OfficeRel) continue;
      if (std::find(std::begin(kUnderstoodExtensions), std::end(kUnderstoodExtensions), uri) ==
          std::end(kUnderstoodExtensions)) {
        return false;
      }
    }
    return true;
  }

  xml::Parser& parser_;
  TextSink& sink_;
  Slide& slide_;
  TextBodyReader body_;  // reads text bodies; it knows the slide's number
  Include include_;
  Page page_;
  std::vector<Frame> stack_;
  int skip_ = 0;  // depth inside an element whose content does not matter
  int groupDepth_ = 0;
  // The graphic frame being read (it stays in place until it ends), and the
  // relationship id of the chart or data part it names.
  Shape* frame_ = nullptr;
  std::string graphicPart_;
  // The table being read: the grid position of the current cell, the last
  // column and row that the last cell with text of this row spans, and per
  // column the last row that a cell above spans.
  int row_ = 0;
  int column_ = 0;
  int columns_ = 0;      // the most cells a row of the table has had
  int gridColumns_ = 0;  // the columns of the table's grid
  std::int64_t spanEnd_ = 0;
  std::int64_t spanLastRow_ = 0;
  std::vector<std::int64_t> coveredToRow_;
};

RelationshipsHandler ReadRelationships(zip::Archive& archive, xml::Parser& parser,
                                       const std::string& part, bool required) {
  RelationshipsHandler handler;
  const std::string rels = RelationshipsPartOf(part);
  if (!required && !archive.contains(rels)) return handler;
  ParsePart(archive, parser, rels, handler);
  return handler;
}

// Why what a part gave was left out, from the reason its reading failed.
LeftOut::Why WhyOf(const ReadError& error) {
  return error.problem == ReadProblem::TooLarge ? LeftOut::Why::TooLarge : LeftOut::Why::Unreadable;
}

// Adds the notes of the slide at `slidePart` to `slide`: the text of each body
// placeholder of the notes page that the slide's relationships `rels` name. A
// slide without a notes page has no notes. A notes page that is missing or
// cannot be read gives no notes and is listed in the deck as left out (slide
// `position` of the deck); the rest of the deck is read all the same.
void ReadNotes(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
               const std::string& slidePart, const RelationshipsHandler& rels,
               std::int64_t slideNumber, int position, Slide& slide, Deck& deck) {
  const auto notes = std::find_if(rels.all.begin(), rels.all.end(), [](const Relationship& r) {
    return !r.external && std::find(std::begin(kNotesSlideTypes), std::end(kNotesSlideTypes),
                                    r.type) != std::end(kNotesSlideTypes);
  });
  if (notes == rels.all.end()) return;
  const std::string part = ResolveTarget(slidePart, notes->target);
  if (part.empty() || !archive.contains(part)) {
    AddLeftOut(deck, position, LeftOut::What::Notes, LeftOut::Why::Missing);
    return;
  }
  Slide page;
  SlideHandler handler(parser, sink, page, slideNumber, Include{}, SlideHandler::Page::Notes);
  try {
    ParsePart(archive, parser, part, handler);
  } catch (const ReadError& error) {
    sink.take();  // what the notes page gave so far is no shape's text
    AddLeftOut(deck, position, LeftOut::What::Notes, WhyOf(error));
    return;
  }
  if (!handler.sawPage) {
    AddLeftOut(deck, position, LeftOut::What::Notes, LeftOut::Why::Unreadable);
    return;
  }
  for (const int body : handler.bodyPlaceholders) {
    slide.notes.push_back({body, std::move(page.shapes[static_cast<std::size_t>(body - 1)].text)});
  }
}

// The included charts and diagrams among `shapes`, depth first through the
// members of groups: the order in which the slide's frames named their parts.
void CollectGraphics(std::vector<Shape>& shapes, const Include& include,
                     std::vector<Shape*>& graphics) {
  for (Shape& shape : shapes) {
    if ((shape.kind == Shape::Kind::Chart && include.charts) ||
        (shape.kind == Shape::Kind::SmartArt && include.smartart)) {
      graphics.push_back(&shape);
    } else if (!shape.members.empty()) {
      CollectGraphics(shape.members, include, graphics);
    }
  }
}

// Reads the chart part or diagram data part of each included chart and
// diagram of the slide at `slidePart`, `parts` naming them by relationship id
// in the order of CollectGraphics; `rels` is null when the slide's
// relationships could not be read. A part that is missing, damaged or larger
// than a chart or diagram may be leaves its shape without contents and is
// listed in the deck as left out (slide `position`): the rest of the deck is
// read all the same.
void ReadGraphics(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
                  const std::string& slidePart, const RelationshipsHandler* rels,
                  const std::vector<std::string>& parts, std::int64_t slideNumber,
                  const Include& include, int position, Slide& slide, Deck& deck) {
  std::vector<Shape*> graphics;
  graphics.reserve(parts.size());
  CollectGraphics(slide.shapes, include, graphics);
  const std::size_t count = std::min(graphics.size(), parts.size());
  for (std::size_t i = 0; i < count; ++i) {
    Shape& shape = *graphics[i];
    const LeftOut::What what =
        shape.kind == Shape::Kind::Chart ? LeftOut::What::Chart : LeftOut::What::SmartArt;
    if (rels == nullptr) {
      AddLeftOut(deck, position, what, LeftOut::Why::Unreadable);
      continue;
    }
    const auto r = rels->byId.find(parts[i]);
    const std::string part = r == rels->byId.end() || r->second.external
                                 ? std::string()
                                 : ResolveTarget(slidePart, r->second.target);
    if (part.empty() || !archive.contains(part)) {
      AddLeftOut(deck, position, what, LeftOut::Why::Missing);
      continue;
    }
    try {
      if (shape.kind == Shape::Kind::Chart) {
        ReadChartPart(archive, parser, sink, part, slideNumber, shape);
      } else {
        ReadDiagramDataPart(archive, parser, sink, part, slideNumber, shape);
      }
    } catch (const ReadError& error) {
      // Nothing of it is given; the deck's own text still is.
      AddLeftOut(deck, position, what, WhyOf(error));
    }
  }
}

}  // namespace

Deck ReadOoxmlPackage(zip::Archive& archive, const Include& include) {
  xml::Parser parser;

  // The main part: the officeDocument relationship of the package.
  RelationshipsHandler packageRels;
  ParsePart(archive, parser, "_rels/.rels", packageRels);
  std::string mainPart;
  for (const Relationship& r : packageRels.all) {
    if (r.external) continue;
    if (std::find(std::begin(kOfficeDocumentTypes), std::end(kOfficeDocumentTypes), r.type) !=
        std::end(kOfficeDocumentTypes)) {
      mainPart = ResolveTarget("", r.target);
      break;
    }
  }
  if (mainPart.empty()) {
    ThrowReadError(ReadProblem::NotAPresentation,
                   QStringLiteral("its package names no main document"));
  }

  ContentTypesHandler contentTypes;
  ParsePart(archive, parser, "[Content_Types].xml", contentTypes);
  const std::string type = contentTypes.typeOf(mainPart);
  if (std::find(std::begin(kPresentationTypes), std::end(kPresentationTypes), type) ==
      std::end(kPresentationTypes)) {
    ThrowReadError(ReadProblem::NotAPresentation,
                   type.empty() ? QStringLiteral("its main document has no "
                                                 "content type")
                                : QStringLiteral("its main document is of "
                                                 "the type %1")
                                      .arg(Q(std::string_view(type).substr(0, 200))));
  }

  PresentationHandler presentation;
  ParsePart(archive, parser, mainPart, presentation);
  if (!presentation.isPresentation) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("its main part %1 holds no presentation").arg(Q(mainPart)));
  }
  if (presentation.tooManySlides) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("it has more than %1 slides").arg(kMaxSlides));
  }

  Deck deck;
  if (presentation.slideIds.empty()) return deck;
  const RelationshipsHandler slideRels = ReadRelationships(archive, parser, mainPart, true);
  const std::string mainKey = zip::LowerAscii(mainPart);
  TextSink sink;
  deck.slides.reserve(presentation.slideIds.size());
  for (std::size_t i = 0; i < presentation.slideIds.size(); ++i) {
    const QString which = QStringLiteral("slide %1").arg(i + 1);
    const auto r = slideRels.byId.find(presentation.slideIds[i]);
    if (r == slideRels.byId.end() || r->second.external) {
      ThrowReadError(ReadProblem::Damaged,
                     QStringLiteral("%1 has no relationship to its part").arg(which));
    }
    const std::string part = ResolveTarget(mainPart, r->second.target);
    if (part.empty() || !archive.contains(part)) {
      ThrowReadError(ReadProblem::Damaged,
                     QStringLiteral("the part %1 of %2 is missing")
                         .arg(Q(part.empty() ? r->second.target : part), which));
    }
    if (zip::LowerAscii(part) == mainKey) {
      ThrowReadError(ReadProblem::Damaged,
                     QStringLiteral("%1 refers back to the presentation itself").arg(which));
    }
    Slide& slide = deck.slides.emplace_back();
    const std::int64_t number = presentation.firstSlideNumber + static_cast<std::int64_t>(i);
    SlideHandler handler(parser, sink, slide, number, include);
    ParsePart(archive, parser, part, handler);
    if (!handler.sawPage) {
      ThrowReadError(ReadProblem::Damaged,
                     QStringLiteral("the part %1 of %2 is not a slide").arg(Q(part), which));
    }
    const int position = static_cast<int>(i) + 1;
    if (handler.groupsTooDeep) {
      AddLeftOut(deck, position, LeftOut::What::DeepGroups, LeftOut::Why::TooDeep);
    }
    if (!include.notes && handler.graphicParts.empty()) continue;
    // Notes, charts and diagrams need the slide's relationships: when they
    // cannot be read, those are left out, and the slide's own text stays.
    std::optional<RelationshipsHandler> rels;
    try {
      rels = ReadRelationships(archive, parser, part, false);
    } catch (const ReadError& error) {
      if (include.notes) AddLeftOut(deck, position, LeftOut::What::Notes, WhyOf(error));
    }
    if (!handler.graphicParts.empty()) {
      ReadGraphics(archive, parser, sink, part, rels ? &*rels : nullptr, handler.graphicParts,
                   number, include, position, slide, deck);
    }
    if (include.notes && rels)
      ReadNotes(archive, parser, sink, part, *rels, number, position, slide, deck);
  }
  return deck;
}

}  // namespace tabulon::package
