#include "engine/deck/LeftOut.h"

#include <QStringList>
#include <algorithm>
#include <cstddef>

namespace tabulon {

namespace {

// A deck lists at most this many things left out.
constexpr std::size_t kMaxLeftOut = 100'000;
// A description lists at most this many runs of slides for one reason.
constexpr qsizetype kMaxRuns = 10;

// "A", "A and B", "A, B and C".
QString JoinAnd(const QStringList& items) {
  if (items.size() <= 1) return items.value(0);
  return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
         items.last();
}

// "slide 3", "slides 1-4, 7 and 9"; slides in ascending order, each once.
QString SlidesWords(const std::vector<int>& slides) {
  QStringList runs;
  qsizetype more = 0;
  for (std::size_t i = 0; i < slides.size();) {
    std::size_t j = i;
    while (j + 1 < slides.size() && slides[j + 1] == slides[j] + 1) ++j;
    if (runs.size() < kMaxRuns) {
      runs << (j == i ? QString::number(slides[i])
                      : QStringLiteral("%1-%2").arg(slides[i]).arg(slides[j]));
    } else {
      more += static_cast<qsizetype>(j - i + 1);
    }
    i = j + 1;
  }
  if (more > 0) runs << QStringLiteral("%1 more").arg(more);
  const bool one = slides.size() == 1;
  return (one ? QStringLiteral("slide ") : QStringLiteral("slides ")) + JoinAnd(runs);
}

// Why something was left out: of one thing ("its notes page is missing") or
// of several ("their notes pages are missing").
QString WhyWords(LeftOut::What what, LeftOut::Why why, bool one) {
  const bool notes = what == LeftOut::What::Notes;
  const QString subject =
      notes ? (one ? QStringLiteral("its notes page") : QStringLiteral("their notes pages"))
            : (one ? QStringLiteral("its contents") : QStringLiteral("their contents"));
  // "contents" is plural whatever the number of things.
  const bool plural = !one || !notes;
  switch (why) {
    case LeftOut::Why::Missing:
      return subject + (plural ? QStringLiteral(" are missing") : QStringLiteral(" is missing"));
    case LeftOut::Why::Unreadable:
      return subject + QStringLiteral(" cannot be read");
    case LeftOut::Why::TooLarge:
      return subject +
             (plural ? QStringLiteral(" are too large") : QStringLiteral(" is too large"));
    case LeftOut::Why::TooDeep:
      break;
  }
  return {};
}

// One thing left out, or several of one kind for one reason, on `slides`
// (ascending, each once); `count` things in all.
QString ItemWords(LeftOut::What what, LeftOut::Why why, const std::vector<int>& slides,
                  std::size_t count) {
  const bool one = count == 1;
  const QString where = SlidesWords(slides);
  switch (what) {
    case LeftOut::What::Notes:
      return QStringLiteral("the notes of %1 (%2)").arg(where, WhyWords(what, why, one));
    case LeftOut::What::DeepGroups:
      return QStringLiteral("the members of groups nested more than %1 deep on %2")
          .arg(kMaxGroupDepth)
          .arg(where);
    case LeftOut::What::Chart:
      return QStringLiteral("%1 on %2 (%3)")
          .arg(one ? QStringLiteral("a chart") : QStringLiteral("%1 charts").arg(count), where,
               WhyWords(what, why, one));
    case LeftOut::What::SmartArt:
      return QStringLiteral("%1 on %2 (%3)")
          .arg(one ? QStringLiteral("a SmartArt diagram")
                   : QStringLiteral("%1 SmartArt diagrams").arg(count),
               where, WhyWords(what, why, one));
  }
  return {};
}

}  // namespace

void AddLeftOut(Deck& deck, int slide, LeftOut::What what, LeftOut::Why why) {
  if (deck.leftOut.size() >= kMaxLeftOut) return;
  deck.leftOut.push_back({slide, what, why});
}

QString DescribeLeftOut(const QString& file, const std::vector<LeftOut>& leftOut) {
  if (leftOut.empty()) return {};
  // Each kind and reason once, in the order first met, with its slides.
  struct Group {
    LeftOut::What what;
    LeftOut::Why why;
    std::vector<int> slides;
    std::size_t count = 0;
  };
  std::vector<Group> groups;
  for (const LeftOut& item : leftOut) {
    Group* group = nullptr;
    for (Group& g : groups) {
      if (g.what == item.what && g.why == item.why) group = &g;
    }
    if (group == nullptr) group = &groups.emplace_back(Group{item.what, item.why, {}, 0});
    ++group->count;
    group->slides.push_back(item.slide);
  }
  QStringList items;
  for (Group& g : groups) {
    std::sort(g.slides.begin(), g.slides.end());
    g.slides.erase(std::unique(g.slides.begin(), g.slides.end()), g.slides.end());
    items << ItemWords(g.what, g.why, g.slides, g.count);
  }
  return QStringLiteral("%1: left out %2").arg(file, items.join(QStringLiteral("; ")));
}

}  // namespace tabulon
