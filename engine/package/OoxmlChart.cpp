// A chart part of a PresentationML package (c:chartSpace): the chart's title
// and the data it stores, as a grid of series (columns) and categories (rows).
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/package/OoxmlGraphics.h"

namespace tabulon::package {

namespace {

using xml::Attributes;
using xml::Name;
using xml::Ns;

// Past these a chart gives nothing: the series of one chart, its categories
// (and so the index of a point), and the cells its data fills.
constexpr std::size_t kMaxSeries = 1000;
constexpr std::int64_t kMaxCategories = 100000;
constexpr std::size_t kMaxCells = 1000000;

// The chart namespace is not one the parser names, so a chart element is one
// of another namespace with the chart's local name; where it stands in the
// part tells it from an extension's.
bool IsChart(const Name& name, std::string_view local) {
  return name.ns == Ns::Other && name.local == local;
}

// A count or index: a whole number from 0; -1 when it is none.
std::int64_t WholeNumber(const char* value) {
  if (value == nullptr) return -1;
  const std::string_view s(value);
  std::int64_t n = -1;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc::result_out_of_range) return INT64_MAX;
  if (ec != std::errc() || ptr != s.data() + s.size() || n < 0) return -1;
  return n;
}

[[noreturn]] void TooLarge(const QString& what) {
  ThrowReadError(ReadProblem::TooLarge, QStringLiteral("a chart has more than %1").arg(what));
}

class ChartHandler : public xml::Handler {
 public:
  ChartHandler(TextSink& sink, std::int64_t slideNumber) : sink_(sink), body_(sink, slideNumber) {
    stack_.push_back(Mode::Root);
  }

  bool sawChart = false;  // the part's root is a chart space

  void startElement(const Name& name, const Attributes& a) override {
    if (skip_ > 0) {
      ++skip_;
      return;
    }
    switch (stack_.back()) {
      case Mode::Root:
        if (IsChart(name, "chartSpace")) {
          sawChart = true;
          return push(Mode::ChartSpace);
        }
        break;
      case Mode::ChartSpace:
        if (IsChart(name, "chart")) return push(Mode::Chart);
        break;
      case Mode::Chart:
        if (IsChart(name, "title")) return push(Mode::Title);
        if (IsChart(name, "plotArea")) return push(Mode::PlotArea);
        break;
      case Mode::Title:
        if (IsChart(name, "tx")) {
          target_ = Target::Title;
          return push(Mode::TitleText);
        }
        break;
      case Mode::TitleText:
        if (IsChart(name, "rich")) {
          body_.begin();
          return push(Mode::Rich);
        }
        if (IsChart(name, "strRef")) return push(Mode::TitleReference);
        break;
      case Mode::TitleReference:
        if (IsChart(name, "strCache")) {
          title_ = QString();
          return push(Mode::Cache);
        }
        break;
      case Mode::PlotArea:
        // Every chart type of the plot area holds its series; the rest
        // (layout, axes) holds none, so it costs nothing to look.
        if (name.ns == Ns::Other && name.local != "extLst") return push(Mode::Plot);
        break;
      case Mode::Plot:
        if (IsChart(name, "ser")) {
          if (names_.size() >= kMaxSeries) TooLarge(QStringLiteral("%1 series").arg(kMaxSeries));
          names_.emplace_back();
          return push(Mode::Series);
        }
        break;
      case Mode::Series:
        if (IsChart(name, "tx")) {
          target_ = Target::Name;
          return push(Mode::SeriesName);
        }
        if (IsChart(name, "cat") || IsChart(name, "xVal")) {
          // The first series that stores categories gives them to the chart.
          target_ = categoriesTaken_ ? Target::None : Target::Categories;
          return push(Mode::Data);
        }
        if (IsChart(name, "val") || IsChart(name, "yVal")) {
          target_ = Target::Values;
          return push(Mode::Data);
        }
        break;
      case Mode::SeriesName:
        if (IsChart(name, "strRef")) return push(Mode::SeriesNameReference);
        if (IsChart(name, "v")) {
          index_ = 0;
          return push(Mode::Value);
        }
        break;
      case Mode::SeriesNameReference:
        if (IsChart(name, "strCache")) return push(Mode::Cache);
        break;
      case Mode::Data:
        if (IsChart(name, "strRef") || IsChart(name, "numRef") || IsChart(name, "multiLvlStrRef")) {
          return push(Mode::DataReference);
        }
        if (IsChart(name, "strLit") || IsChart(name, "numLit")) return push(Mode::Cache);
        break;
      case Mode::DataReference:
        if (IsChart(name, "strCache") || IsChart(name, "numCache")) return push(Mode::Cache);
        if (IsChart(name, "multiLvlStrCache")) {
          firstLevel_ = true;
          return push(Mode::LevelCache);
        }
        break;
      case Mode::LevelCache:
        if (IsChart(name, "ptCount")) {
          count(a);
        } else if (IsChart(name, "lvl") && firstLevel_) {
          // The first level holds the labels next to the data; the further
          // levels group them.
          firstLevel_ = false;
          return push(Mode::Cache);
        }
        break;
      case Mode::Cache:
        if (IsChart(name, "ptCount")) {
          count(a);
        } else if (IsChart(name, "pt")) {
          index_ = WholeNumber(a.get(Ns::None, "idx"));
          if (index_ >= kMaxCategories &&
              (target_ == Target::Categories || target_ == Target::Values)) {
            TooLarge(QStringLiteral("%1 categories").arg(kMaxCategories));
          }
          return push(Mode::Point);
        }
        break;
      case Mode::Point:
        if (IsChart(name, "v")) return push(Mode::Value);
        break;
      case Mode::Rich:
        body_.start(name, a);
        return;
      case Mode::Value:
        break;
    }
    skip_ = 1;
  }

  void endElement() override {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (stack_.back()) {
      case Mode::Rich:
        if (!body_.end()) return;
        title_ = sink_.take();
        break;
      case Mode::Value:
        endValue();
        break;
      case Mode::Cache:
        // A cache that stores no label leaves the categories to the next
        // series that has them.
        if (target_ == Target::Categories && labelStored_) categoriesTaken_ = true;
        break;
      default:
        break;
    }
    stack_.pop_back();
  }

  void characters(std::string_view text) override {
    if (skip_ > 0) return;
    if (stack_.back() == Mode::Value) {
      if (target_ != Target::None) sink_.append(text);
    } else if (stack_.back() == Mode::Rich) {
      body_.characters(text);
    }
  }

  // Hands the chart's title and data to `chart`.
  void finish(Shape& chart) {
    chart.chartTitle = std::move(title_);
    chart.cells.clear();
    chart.rows = chart.columns = 0;
    if (names_.empty()) return;
    std::vector<TableCell> cells;
    cells.reserve(cells_.size() + names_.size());
    int column = 1;
    for (std::optional<QString>& name : names_) {
      ++column;
      if (name) cells.push_back({1, column, std::move(*name)});
    }
    // Points are stored series by series; the grid lists them row by row.
    // A point stored twice keeps its first value.
    std::stable_sort(cells_.begin(), cells_.end(), [](const TableCell& x, const TableCell& y) {
      return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    const std::size_t first = cells.size();
    for (TableCell& cell : cells_) {
      if (cells.size() > first && cells.back().row == cell.row &&
          cells.back().column == cell.column) {
        continue;
      }
      cells.push_back(std::move(cell));
    }
    chart.cells = std::move(cells);
    chart.rows = static_cast<int>(1 + categories_);
    chart.columns = static_cast<int>(1 + names_.size());
  }

 private:
  enum class Mode : unsigned char {
    Root,
    ChartSpace,
    Chart,
    Title,
    TitleText,       // the title's own text (c:tx)
    TitleReference,  // a title taken from a cell
    PlotArea,
    Plot,  // a chart type of the plot area (bar, line, pie, scatter...)
    Series,
    SeriesName,
    SeriesNameReference,
    Data,           // a series' categories or values
    DataReference,  // ... taken from cells, with their stored copy
    LevelCache,     // categories of several levels
    Cache,          // the stored points of a reference, or literal points
    Point,
    Value,
    Rich,  // a text body: the title's rich text
  };
  // What the points being read are.
  enum class Target : unsigned char { None, Title, Name, Categories, Values };

  void push(Mode mode) { stack_.push_back(mode); }

  void count(const Attributes& a) {
    if (target_ != Target::Categories && target_ != Target::Values) return;
    const std::int64_t n = WholeNumber(a.get(Ns::None, "val"));
    if (n > kMaxCategories) TooLarge(QStringLiteral("%1 categories").arg(kMaxCategories));
    categories_ = std::max(categories_, n);
  }

  void endValue() {
    switch (target_) {
      case Target::None:
        return;
      case Target::Title:
        title_->append(sink_.take());
        return;
      case Target::Name:
        if (index_ == 0 && !names_.back()) {
          sink_.countShapes(1);
          names_.back() = sink_.take();
        } else {
          sink_.take();
        }
        return;
      case Target::Categories:
      case Target::Values:
        break;
    }
    QString text = sink_.take();
    if (index_ < 0) return;  // a point without its place is no point
    if (cells_.size() >= kMaxCells) TooLarge(QStringLiteral("%1 data points").arg(kMaxCells));
    // Each cell counts against the deck's shapes as a table's does.
    sink_.countShapes(1);
    categories_ = std::max(categories_, index_ + 1);
    if (target_ == Target::Categories) labelStored_ = true;
    const int column = target_ == Target::Categories ? 1 : static_cast<int>(names_.size()) + 1;
    cells_.push_back({static_cast<int>(index_ + 2), column, std::move(text)});
  }

  TextSink& sink_;
  TextBodyReader body_;
  std::vector<Mode> stack_;
  int skip_ = 0;
  Target target_ = Target::None;
  std::int64_t index_ = -1;  // the point being read
  bool firstLevel_ = false;  // the next level of a level cache is its first
  bool categoriesTaken_ = false;
  bool labelStored_ = false;  // a category's label has been taken
  std::optional<QString> title_;
  std::vector<std::optional<QString>> names_;  // each series' name, when stored
  std::vector<TableCell> cells_;               // categories and values, as stored
  std::int64_t categories_ = 0;
};

}  // namespace

void ReadChartPart(zip::Archive& archive, xml::Parser& parser, TextSink& sink,
                   std::string_view part, std::int64_t slideNumber, Shape& chart) {
  ChartHandler handler(sink, slideNumber);
  try {
    ParsePart(archive, parser, part, handler);
  } catch (const ReadError&) {
    sink.take();  // what the part gave so far is no shape's text
    throw;
  }
  if (!handler.sawChart) {
    ThrowReadError(ReadProblem::Damaged,
                   QStringLiteral("the part %1 is not a chart")
                       .arg(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()))));
  }
  handler.finish(chart);
}

}  // namespace tabulon::package
