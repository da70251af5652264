// Realistic decks for the benchmarks, drawn from a seeded generator: 5 to 60
// slides (most 10 to 30) of title and body placeholders with bullet lists
// (nested levels, bold runs, soft line breaks), free text boxes, tables,
// grouped shapes (some nested), speaker notes and embedded pictures sized so
// that most decks weigh 50 KB to 3 MB. The text is mostly Latin, with decks
// and passages in accented Latin, Cyrillic, CJK and Arabic, and holds commas,
// tabs, semicolons, pipes and other separators. Deck i is the same whatever
// the count; the same seed gives byte-identical files.
//
// The rich decks are the same decks with, past the cover, a chart on about
// one slide in four and a SmartArt diagram on about one in eight, drawn from
// a generator of their own so that the rest of each deck keeps its bytes.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BenchDecks.h"
#include "DeckWriter.h"

namespace deck {
namespace {

// A small generator with a fixed definition, so that every machine draws the
// same decks.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
  }
  double unit() { return next() / 4294967296.0; }
  int between(int lo, int hi) { return lo + int(unit() * (hi - lo + 1)); }
  bool chance(double p) { return unit() < p; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[size_t(unit() * double(items.size()))];
  }

 private:
  std::uint64_t state_;
};

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

const std::vector<std::string> kLatin = Words(
    "revenue growth quarter target customer market strategy pipeline review budget forecast "
    "margin product launch roadmap team hiring risk mitigation compliance audit delivery "
    "milestone release quality support onboarding retention churn pricing partner channel "
    "region sales operations finance legal security platform cloud migration analytics "
    "dashboard metric baseline objective initiative program portfolio stakeholder sponsor owner "
    "timeline dependency scope estimate capacity throughput latency availability incident "
    "postmortem action item follow-up decision approval the a of and to in for with on by from "
    "at as is are will be our their this next new key total annual monthly weekly current "
    "previous planned actual expected");
const std::vector<std::string> kAccented = Words(
    "Qualitätssicherung Überblick Geschäftsjahr Umsatzplanung Zürich München résumé stratégie "
    "équipe réunion prévisions élève São Paulo año señal añadir coöperation naïve façade Ærø "
    "Øresund Łódź Kraków Čeština Šibenik Ñandú Göteborg Malmö Århus crème brûlée déjà-vu façon à "
    "côté über fußball");
const std::vector<std::string> kCyrillic = Words(
    "Отчёт продажи квартал выручка рост клиенты стратегия план бюджет команда прогноз маржа "
    "продукт запуск риски аудит поставка качество поддержка регион финансы безопасность "
    "платформа миграция аналитика цель проект сроки решение");
const std::vector<std::string> kCjk = Words(
    "市场 销售 季度 报告 增长 客户 战略 预算 团队 产品 发布 风险 审计 质量 支持 地区 财务 安全 "
    "平台 迁移 分析 目标 项目 决策 戦略 会議 予算 売上 顧客 品質 계획 매출 고객 프로젝트 전략 "
    "분기");
const std::vector<std::string> kArabic = Words(
    "المبيعات التقرير الربع النمو العملاء الاستراتيجية الميزانية الفريق المنتج الإطلاق المخاطر "
    "التدقيق الجودة الدعم المنطقة المالية الأمن المنصة التحليلات الهدف المشروع");
const std::vector<std::string> kSeparators = {", ", ", ",   ", ",  "; ",  " | ", " - ",
                                              "\t", " :: ", " / ", " – ", " ; "};
const std::vector<std::string> kEndings = {".", ".", ".", "!", "?", ":", ""};

enum class Script { Latin, Accented, Cyrillic, Cjk, Arabic };

class DeckMaker {
 public:
  explicit DeckMaker(std::uint64_t seed) : random_(seed) {}
  // A maker of charts and diagrams for a deck whose text is in `script`.
  DeckMaker(std::uint64_t seed, Script script) : random_(seed), script_(script) {}

  Script script() const { return script_; }

  struct Graphics {
    int charts = 0;
    int diagrams = 0;
  };

  // Adds a chart to about one slide in four and a SmartArt diagram to about
  // one in eight, past the cover: the chart on the right of the slide, the
  // diagram on the left, over what the slide holds there already.
  Graphics enrich(std::vector<Slide>& deck) {
    Graphics added;
    for (size_t s = 1; s < deck.size(); ++s) {
      if (random_.chance(0.25)) {
        Shape frame = MakeShape(Shape::ChartFrame, {},
                                {73 * kInch / 10, 3 * kInch / 2, 56 * kInch / 10, 36 * kInch / 10});
        frame.chart = chart();
        deck[s].shapes.push_back(std::move(frame));
        ++added.charts;
      }
      if (random_.chance(0.125)) {
        Shape frame = MakeShape(Shape::SmartArt, {},
                                {kInch / 2, 3 * kInch / 2, 65 * kInch / 10, 36 * kInch / 10});
        frame.nodes = diagram();
        deck[s].shapes.push_back(std::move(frame));
        ++added.diagrams;
      }
    }
    return added;
  }

  std::vector<Slide> make() {
    const double r = random_.unit();
    script_ = r < 0.70   ? Script::Latin
              : r < 0.80 ? Script::Accented
              : r < 0.87 ? Script::Cyrillic
              : r < 0.94 ? Script::Cjk
                         : Script::Arabic;
    const int slides =
        std::min(60, std::max(5, int(std::lround(5 + 55 * std::pow(random_.unit(), 1.6)))));
    // About one deck in twelve holds text only; the others share a picture
    // budget between 20 KB and 2.8 MB, drawn evenly on a log scale.
    const double budget =
        random_.chance(0.08)
            ? 0
            : std::exp(std::log(20e3) + random_.unit() * (std::log(2.8e6) - std::log(20e3)));
    const int pictures = budget == 0 ? 0 : random_.between(1, 6);
    std::vector<int> picturesOn(size_t(slides) + 1, 0);
    for (int i = 0; i < pictures; ++i) ++picturesOn[size_t(random_.between(1, slides))];
    std::vector<Slide> deck;
    for (int s = 1; s <= slides; ++s) {
      deck.push_back(slide(s == 1, picturesOn[size_t(s)], pictures ? budget / pictures : 0));
    }
    return deck;
  }

 private:
  static constexpr long kInch = 914400;

  std::string number() {
    auto pad = [](int value, size_t width) {
      std::string text = std::to_string(value);
      return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
    };
    switch (random_.between(0, 6)) {
      case 0:
        return std::to_string(random_.between(1, 999)) + "," + pad(random_.between(0, 999), 3);
      case 1:
        return std::to_string(random_.between(1, 99)) + "." +
               std::to_string(random_.between(0, 9)) + "%";
      case 2:
        return std::string("$").append(std::to_string(random_.between(1, 999))) + "." +
               pad(random_.between(0, 99), 2) + "M";
      case 3:
        return "€" + std::to_string(random_.between(1, 9)) + "." + pad(random_.between(0, 999), 3) +
               "," + pad(random_.between(0, 99), 2);
      case 4:
        return "2024-" + pad(random_.between(1, 12), 2) + "-" + pad(random_.between(1, 28), 2);
      case 5:
        return std::string("Q").append(std::to_string(random_.between(1, 4))) + " FY" +
               std::to_string(random_.between(22, 26));
      default:
        return std::string("#").append(std::to_string(random_.between(100, 9999)));
    }
  }

  const std::string& word() {
    const double r = random_.unit();
    if (script_ == Script::Latin) {
      if (r < 0.04) return random_.pick(kAccented);
      if (r < 0.05) return random_.pick(kCyrillic);
      if (r < 0.06) return random_.pick(kCjk);
      if (r < 0.065) return random_.pick(kArabic);
      return random_.pick(kLatin);
    }
    if (r >= 0.55) return random_.pick(kLatin);
    switch (script_) {
      case Script::Accented:
        return random_.pick(kAccented);
      case Script::Cyrillic:
        return random_.pick(kCyrillic);
      case Script::Cjk:
        return random_.pick(kCjk);
      default:
        return random_.pick(kArabic);
    }
  }

  std::string phrase(int minWords, int maxWords) {
    const int words = random_.between(minWords, maxWords);
    std::string text;
    for (int i = 0; i < words; ++i) {
      std::string w = random_.chance(0.08) ? number() : word();
      if (i == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
      if (i > 0) {
        if (random_.chance(0.12)) {
          text += random_.pick(kSeparators);
        } else if (!(script_ == Script::Cjk && random_.chance(0.5))) {
          text += ' ';
        }
      }
      text += w;
    }
    return text;
  }

  std::string sentence() { return phrase(4, 16) + random_.pick(kEndings); }

  // A value as a chart's cache stores it: whole numbers, one or two
  // decimals, now and then the long form a computed value takes.
  std::string value(double scale) {
    char text[48];
    const double v = scale * (0.05 + random_.unit() * 0.95);
    // One in ten in the long form, whole numbers only from 100 up.
    const int form = random_.between(0, 9);
    if (form == 0) {
      std::snprintf(text, sizeof text, "%.17g", v);
    } else if (form <= 3 && scale >= 100) {
      std::snprintf(text, sizeof text, "%.0f", v);
    } else if (form <= 5) {
      std::snprintf(text, sizeof text, "%.1f", v);
    } else {
      std::snprintf(text, sizeof text, "%.2f", v);
    }
    return text;
  }

  // A chart: bars, lines, a pie or a scatter of 2 to 6 series over 4 to 24
  // categories (a pie one series of 4 to 8); the title written out, taken
  // from a cell or left out; now and then a series without a name or a
  // missing point.
  Chart chart() {
    Chart chart;
    const double r = random_.unit();
    chart.type = r < 0.40   ? Chart::Bar
                 : r < 0.65 ? Chart::Line
                 : r < 0.80 ? Chart::Pie
                            : Chart::Scatter;
    const bool pie = chart.type == Chart::Pie;
    const int series = pie ? 1 : random_.between(2, 6);
    const int categories = pie ? random_.between(4, 8) : random_.between(4, 24);
    const double t = random_.unit();
    if (t < 0.5) {
      chart.title = phrase(2, 6);
    } else if (t < 0.7) {
      chart.title = phrase(1, 4);
      chart.titleFromCell = true;
    }
    static const std::vector<std::string> months =
        Words("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec");
    const int labels = chart.type == Chart::Scatter ? -1 : random_.between(0, 3);
    const int year = random_.between(2015, 2024);
    double x = random_.between(0, 50);
    for (int c = 0; c < categories; ++c) {
      char label[32];
      switch (labels) {
        case -1:  // a scatter chart's x values, rising
          x += 0.5 + random_.unit() * 10;
          std::snprintf(label, sizeof label, "%.*f", random_.chance(0.5) ? 0 : 1, x);
          break;
        case 0:
          if (categories > 12) {
            std::snprintf(label, sizeof label, "%s %d", months[size_t(c % 12)].c_str(),
                          year + c / 12);
          } else {
            std::snprintf(label, sizeof label, "%s", months[size_t(c)].c_str());
          }
          break;
        case 1:
          std::snprintf(label, sizeof label, "Q%d %d", c % 4 + 1, year + c / 4);
          break;
        case 2:
          std::snprintf(label, sizeof label, "%d", year - categories + 1 + c);
          break;
        default:
          chart.categories.push_back(phrase(1, 3));
          continue;
      }
      chart.categories.push_back(label);
    }
    chart.numericCategories = labels == -1 || labels == 2;
    static const std::vector<double> scales = {1, 10, 100, 1000, 25000, 1e6};
    const double scale = random_.pick(scales);
    for (int s = 0; s < series; ++s) {
      chart.series.push_back(random_.chance(0.95) ? phrase(1, 3) : std::string());
      std::vector<std::string> values;
      for (int c = 0; c < categories; ++c) {
        values.push_back(random_.chance(0.03) ? std::string() : value(scale));
      }
      chart.values.push_back(std::move(values));
    }
    return chart;
  }

  // A SmartArt outline of 5 to 30 nodes over two or three levels.
  std::vector<DiagramNode> diagram() {
    const int count = random_.between(5, 30);
    const int depth = random_.between(2, 3);
    std::vector<DiagramNode> nodes;
    int level = 1;
    for (int i = 0; i < count; ++i) {
      if (i == 1) {
        level = 2;
      } else if (i > 1) {
        const double r = random_.unit();
        if (r < 0.35 && level < depth) {
          ++level;
        } else if (r < 0.65) {
          level = random_.between(1, level);
        }
      }
      DiagramNode node;
      node.level = level;
      node.text = level == 1 ? phrase(1, 3) : phrase(2, 7);
      nodes.push_back(std::move(node));
    }
    return nodes;
  }

  // A bullet: a third of them end in a bold run, some break their line.
  Paragraph bullet(int level) {
    Paragraph p = MakeParagraph(level, phrase(3, 18));
    if (random_.chance(0.3) && p.text.size() > 2) {
      size_t cut = size_t(random_.between(1, int(p.text.size()) - 1));
      while (cut < p.text.size() && (p.text[cut] & 0xC0) == 0x80) ++cut;  // whole characters
      p.bold = p.text.substr(cut);
      p.text.resize(cut);
    }
    if (random_.chance(0.08)) {
      if (p.bold.empty()) {
        p.text += '\v';
        p.text += sentence();
      } else {
        p.bold += '\v';
        p.bold += sentence();
      }
    }
    return p;
  }

  std::vector<Paragraph> sentences(int lo, int hi) {
    std::vector<Paragraph> out;
    for (int i = random_.between(lo, hi); i > 0; --i) out.push_back(MakeParagraph(0, sentence()));
    return out;
  }

  Slide slide(bool cover, int pictures, double pictureBytes) {
    Slide slide;
    slide.shapes.push_back(MakeShape(Shape::Title, {MakeParagraph(0, phrase(2, 8))}));
    if (cover) {
      slide.shapes.push_back(MakeShape(Shape::Box,
                                       {MakeParagraph(0, phrase(3, 8)), MakeParagraph(0, number())},
                                       {kInch / 2, 2 * kInch, 12 * kInch, 3 * kInch / 2}));
    } else {
      static const std::vector<std::string> kinds = {"bullets", "bullets", "bullets",
                                                     "table",   "boxes",   "mixed"};
      const std::string& kind = random_.pick(kinds);
      const bool mixed = kind == "mixed";
      if (kind == "bullets" || mixed) {
        Shape body =
            MakeShape(Shape::Body, {}, {kInch / 2, 3 * kInch / 2, 15 * kInch / 2, 53 * kInch / 10});
        for (int p = random_.between(3, 9) - 1; p >= 0; --p) {
          body.paragraphs.push_back(
              bullet(!body.paragraphs.empty() && random_.chance(0.25) ? random_.between(1, 2) : 0));
        }
        slide.shapes.push_back(body);
      }
      if (kind == "table" || (mixed && random_.chance(0.4))) {
        Shape table = MakeShape(Shape::Table, {},
                                {mixed ? 83 * kInch / 10 : 6 * kInch / 10, 16 * kInch / 10,
                                 mixed ? 9 * kInch / 2 : 12 * kInch, 3 * kInch});
        const int columns = random_.between(2, 5);
        for (int r = random_.between(3, 8) - 1, row = 0; r >= 0; --r, ++row) {
          std::vector<std::string> cells;
          for (int c = 0; c < columns; ++c) {
            cells.push_back(row == 0                         ? phrase(1, 3)
                            : (c > 0 && random_.chance(0.5)) ? number()
                                                             : phrase(1, 6));
          }
          table.cells.push_back(cells);
        }
        slide.shapes.push_back(table);
      }
      if (kind == "boxes" || mixed || random_.chance(0.3)) {
        for (int b = 0, boxes = random_.between(1, 3); b < boxes; ++b) {
          slide.shapes.push_back(MakeShape(Shape::Box, sentences(1, 3),
                                           {6 * kInch / 10 + b * 41 * kInch / 10, 52 * kInch / 10,
                                            39 * kInch / 10, 12 * kInch / 10}));
        }
      }
      // Grouped shapes on about one slide in seven; half of the groups of
      // three hold a group of two.
      if (random_.chance(0.15)) {
        const int members = random_.between(2, 3);
        const bool nested = members == 3 && random_.chance(0.5);
        std::vector<Shape> boxes;
        for (int m = 0; m < members; ++m) {
          boxes.push_back(MakeShape(
              Shape::Box, {MakeParagraph(0, phrase(1, 5))},
              {85 * kInch / 10 + m * 3 * kInch / 2, 4 * kInch, 14 * kInch / 10, 8 * kInch / 10}));
        }
        const Place all{85 * kInch / 10, 4 * kInch, 44 * kInch / 10, 8 * kInch / 10};
        Shape group = MakeShape(Shape::Group, {}, all);
        if (nested) {
          Shape inner = MakeShape(Shape::Group, {}, {all.x, all.y, 29 * kInch / 10, all.cy});
          inner.children = {boxes[0], boxes[1]};
          group.children = {inner, boxes[2]};
        } else {
          group.children = boxes;
        }
        slide.shapes.push_back(group);
      }
    }
    for (int i = 0; i < pictures; ++i) addPicture(slide, pictureBytes, long(i));
    if (random_.chance(0.1)) addPicture(slide, random_.between(800, 4000), -1);
    if (random_.chance(0.6)) slide.notes = sentences(1, 4);
    return slide;
  }

  // A picture of about `bytes` bytes: a gradient under random noise, which
  // compresses as little as a photograph does. `offset` -1 is a small icon in
  // the corner.
  void addPicture(Slide& slide, double bytes, long offset) {
    const int bits = random_.between(6, 8);
    const double pixels = std::max(16.0, bytes / (3 * bits / 8.0));
    static const std::vector<double> aspects = {1.0, 4.0 / 3, 16.0 / 9, 3.0 / 4};
    const double aspect = random_.pick(aspects);
    const int width = std::max(8, int(std::lround(std::sqrt(pixels * aspect))));
    const int height = std::max(8, int(std::lround(pixels / width)));
    slide.pictures.push_back(Png(width, height, bits));
    Shape picture = MakeShape(Shape::Picture);
    picture.picture = slide.pictures.size() - 1;
    if (offset < 0) {
      picture.place = {12 * kInch, 3 * kInch / 10, 7 * kInch / 10, 7 * kInch / 10};
    } else {
      const long h = 2 * kInch;
      const long w = std::min(9 * kInch / 2, long(double(h) * width / height));
      picture.place = {13 * kInch - w - offset * 3 * kInch / 10,
                       16 * kInch / 10 + offset * 3 * kInch / 10, w, h};
    }
    slide.shapes.push_back(picture);
  }

  std::string Png(int width, int height, int noiseBits) {
    std::string raw;
    raw.reserve(size_t(width * 3 + 1) * size_t(height));
    const unsigned mask = (1u << noiseBits) - 1;
    const int base[3] = {random_.between(0, 255), random_.between(0, 255), random_.between(0, 255)};
    for (int y = 0; y < height; ++y) {
      raw += '\0';  // no filter
      for (int x = 0; x < width; ++x) {
        const int gradient = (x * 255 / width + y * 255 / height) / 2;
        const std::uint32_t noise = random_.next();
        for (int c = 0; c < 3; ++c)
          raw += char((base[c] + gradient + int((noise >> (8 * c)) & mask)) & 0xFF);
      }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
    packed.resize(size);
    auto be32 = [](std::uint32_t v) {
      return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
      const std::string body = type + data;
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
      return be32(std::uint32_t(data.size())) + body + be32(std::uint32_t(crc));
    };
    const std::string header =
        be32(std::uint32_t(width)) + be32(std::uint32_t(height)) + std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", {});
  }

  Random random_;
  Script script_ = Script::Latin;
};

}  // namespace

void WriteBenchDecks(int count, const std::string& folder, unsigned long seed, bool rich) {
  std::filesystem::create_directories(folder);
  const size_t width = std::max<size_t>(3, std::to_string(count).size());
  std::uintmax_t total = 0;
  DeckMaker::Graphics graphics;
  for (int i = 1; i <= count; ++i) {
    std::string name = std::to_string(i);
    name = "deck-" + std::string(width - name.size(), '0') + name + ".pptx";
    const std::string path = folder + "/" + name;
    const std::uint64_t deckSeed = std::uint64_t(seed) * 1000003u + std::uint64_t(i);
    DeckMaker maker(deckSeed);
    std::vector<Slide> slides = maker.make();
    if (rich) {
      // The charts' generator starts from the deck's seed well mixed: seeds
      // one apart would give two decks the same draws one step apart.
      std::uint64_t charts = deckSeed ^ 0x5EEDC4A27ull;
      charts = (charts ^ (charts >> 33)) * 0xFF51AFD7ED558CCDull;
      charts = (charts ^ (charts >> 33)) * 0xC4CEB9FE1A85EC53ull;
      charts ^= charts >> 33;
      const DeckMaker::Graphics added = DeckMaker(charts, maker.script()).enrich(slides);
      graphics.charts += added.charts;
      graphics.diagrams += added.diagrams;
    }
    WritePptx(slides, path);
    total += std::filesystem::file_size(path);
  }
  std::cout << "wrote " << count << " decks, " << total / 1000000 << " MB, ";
  if (rich) {
    std::cout << "with " << graphics.charts << " charts and " << graphics.diagrams
              << " SmartArt diagrams, ";
  }
  std::cout << "into " << folder << "\n";
}

}  // namespace deck
