// The data part of a SmartArt diagram (dgm:dataModel): its points, and the
// connections that make them an outline under the document point. The nodes
// (and assistants) give their text in outline order, each with its depth.
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/package/OoxmlGraphics.h"

namespace tabulon::package {

namespace {

using xml::Attributes;
using xml::Name;
using xml::Ns;

// Past these a diagram gives nothing: its points and connections. Nodes
// deeper in the outline than kMaxLevel are not read.
constexpr std::size_t kMaxPoints = 100000;
constexpr std::size_t kMaxConnections = 200000;
constexpr int kMaxLevel = 64;

// The diagram namespace is not one the parser names; see IsChart in
// OoxmlChart.cpp.
bool IsDiagram(const Name& name, std::string_view local) {
  return name.ns == Ns::Other && name.local == local;
}

struct Point {
  enum class Type : unsigned char { Node, Assistant, Document, Other };
  Type type = Type::Node;
  QString text;
  bool gives() const { return type == Type::Node || type == Type::Assistant; }
};

// A parent-of connection: `child` is the `order`th child of `parent`.
struct Connection {
  std::string parent;
  std::string child;
  std::int64_t order = 0;
};

Point::Type TypeOf(const char* type) {
  if (type == nullptr) return Point::Type::Node;
  const std::string_view t(type);
  if (t == "node") return Point::Type::Node;
  if (t == "asst") return Point::Type::Assistant;
  if (t == "doc") return Point::Type::Document;
  return Point::Type::Other;
}

std::int64_t OrderOf(const char* value) {
  if (value == nullptr) return 0;
  const std::string_view s(value);
  std::int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && ptr == s.data() + s.size() ? n : 0;
}

[[noreturn]] void TooLarge(const QString& what) {
  ThrowReadError(ReadProblem::TooLarge, QStringLiteral("a diagram has more than %1").arg(what));
}

class DiagramHandler : public xml::Handler {
 public:
  DiagramHandler(TextSink& sink, std::int64_t slideNumber) : sink_(sink), body_(sink, slideNumber) {
    stack_.push_back(Mode::Root);
  }

  bool sawModel = false;  // the part's root is a data model
  std::vector<Point> points;
  std::unordered_map<std::string, std::size_t> byId;  // the first point of each id
  std::vector<Connection> connections;

  void startElement(const Name& name, const Attributes& a) override {
    if (skip_ > 0) {
      ++skip_;
      return;
    }
    switch (stack_.back()) {
      case Mode::Root:
        if (IsDiagram(name, "dataModel")) {
          sawModel = true;
          return push(Mode::Model);
        }
        break;
      case Mode::Model:
        if (IsDiagram(name, "ptLst")) return push(Mode::Points);
        if (IsDiagram(name, "cxnLst")) return push(Mode::Connections);
        break;
      case Mode::Points:
        if (IsDiagram(name, "pt")) {
          if (points.size() >= kMaxPoints) TooLarge(QStringLiteral("%1 points").arg(kMaxPoints));
          Point& point = points.emplace_back();
          point.type = TypeOf(a.get(Ns::None, "type"));
          const char* id = a.get(Ns::None, "modelId");
          if (id != nullptr) byId.emplace(id, points.size() - 1);
          // Only nodes and assistants give their text.
          if (point.gives()) return push(Mode::Point);
        }
        break;
      case Mode::Point:
        if (IsDiagram(name, "t")) {
          body_.begin();
          return push(Mode::Text);
        }
        break;
      case Mode::Text:
        body_.start(name, a);
        return;
      case Mode::Connections:
        if (IsDiagram(name, "cxn")) {
          const char* type = a.get(Ns::None, "type");
          const char* source = a.get(Ns::None, "srcId");
          const char* destination = a.get(Ns::None, "destId");
          if ((type == nullptr || std::string_view(type) == "parOf") && source != nullptr &&
              destination != nullptr) {
            if (connections.size() >= kMaxConnections) {
              TooLarge(QStringLiteral("%1 connections").arg(kMaxConnections));
            }
            connections.push_back({source, destination, OrderOf(a.get(Ns::None, "srcOrd"))});
          }
        }
        break;
    }
    skip_ = 1;
  }

  void endElement() override {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (stack_.back() == Mode::Text) {
      if (!body_.end()) return;
      points.back().text = sink_.take();
    }
    stack_.pop_back();
  }

  void characters(std::string_view text) override {
    if (skip_ == 0 && stack_.back() == Mode::Text) body_.characters(text);
  }

 private:
  enum class Mode : unsigned char { Root, Model, Points, Point, Text, Connections };

  void push(Mode mode) { stack_.push_back(mode); }

  TextSink& sink_;
  TextBodyReader body_;
  std::vector<Mode> stack_;
  int skip_ = 0;
};

// The diagram's outline: depth first from the document point, each point's
// children in their order (connections of the same order as they are
// listed). A point is visited once, so a connection back up the outline
// gives nothing; only nodes and assistants give text and have children
// followed.
std::vector<DiagramNode> Outline(DiagramHandler& model) {
  std::vector<DiagramNode> nodes;
  const auto document = std::find_if(model.points.begin(), model.points.end(), [](const Point& p) {
    return p.type == Point::Type::Document;
  });
  if (document == model.points.end()) return nodes;

  struct Child {
    std::int64_t order;
    std::size_t point;
  };
  std::vector<std::vector<Child>> children(model.points.size());
  for (const Connection& c : model.connections) {
    const auto parent = model.byId.find(c.parent);
    const auto child = model.byId.find(c.child);
    if (parent == model.byId.end() || child == model.byId.end()) continue;
    children[parent->second].push_back({c.order, child->second});
  }
  for (std::vector<Child>& list : children) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Child& x, const Child& y) { return x.order < y.order; });
  }

  std::vector<bool> visited(model.points.size(), false);
  const auto root = static_cast<std::size_t>(document - model.points.begin());
  visited[root] = true;
  // The points whose children are being walked, with the next child's place.
  struct Step {
    std::size_t point;
    std::size_t next;
  };
  std::vector<Step> path{{root, 0}};
  while (!path.empty()) {
    Step& step = path.back();
    const std::vector<Child>& list = children[step.point];
    if (step.next == list.size()) {
      path.pop_back();
      continue;
    }
    const std::size_t child = list[step.next++].point;
    if (visited[child]) continue;
    visited[child] = true;
    Point& point = model.points[child];
    if (!point.gives()) continue;
    const int level = static_cast<int>(path.size());
    nodes.push_back({level, std::move(point.text)});
    if (level < kMaxLevel) path.push_back({child, 0});
  }
  return nodes;
}

}  // namespace

void ReadDiagramDataPart(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
                         std::string_view part, std::int64_t slideNumber, Shape& diagram) {
  DiagramHandler handler(sink, slideNumber);
  try {
    ParsePart(archive, parser, part, handler);
  } catch (const ReadError&) {
    sink.take();  // what the part gave so far is no shape's text
    throw;
  }
  if (!handler.sawModel) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part %1 is not a diagram's data")
                       .arg(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()))));
  }
  std::vector<DiagramNode> nodes = Outline(handler);
  sink.countShapes(nodes.size());
  diagram.nodes = std::move(nodes);
}

}  // namespace tabulon::package
