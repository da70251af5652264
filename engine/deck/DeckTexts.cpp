/*
 * Walks a deck's slides and shapes in output order and hands each text to a visitor, with where it
 * stands. It also turns the user's words for included kinds into Include flags. ForEachText keeps
 * one DeckTextItem for the whole walk, and VisitShape changes its fields in place before each
 * call. It puts kind, placeholder, grid and path back on the way out. A visitor therefore sees an
 * item only during its call and must copy what it keeps.
 */
#include "engine/deck/DeckTexts.h"

namespace tabulon {

namespace {

// The texts of one shape (a top-level one, or a group member below `item`'s
// path) at its place.
void VisitShape(const Shape& shape, const Include& include, DeckTextItem& item,
                const std::function<void(const DeckTextItem&)>& visit) {
  // A text frame comes before the kind: such a shape gives its frame's text and nothing else.
  if (shape.hasTextFrame) {
    item.text = &shape.text;
    visit(item);
    return;
  }
  // The caller's kind is saved and put back after a table, chart, diagram or group, so that the
  // shapes that follow keep it.
  const DeckTextItem::Kind kind = item.kind;
  if ((shape.kind == Shape::Kind::Table && include.tables) ||
      (shape.kind == Shape::Kind::Chart && include.charts)) {
    const bool chart = shape.kind == Shape::Kind::Chart;
    item.kind = chart ? DeckTextItem::Kind::Chart : DeckTextItem::Kind::Table;
    item.grid = &shape;
    if (chart && shape.chartTitle) {
      item.text = &*shape.chartTitle;
      visit(item);
    }
    for (const TableCell& cell : shape.cells) {
      item.row = cell.row;
      item.column = cell.column;
      item.text = &cell.text;
      visit(item);
    }
    // Cleared so that later texts carry no row, column or grid; DeckSheetText tells grid texts
    // from plain ones by a null grid.
    item.row = item.column = 0;
    item.grid = nullptr;
    item.kind = kind;
  } else if (shape.kind == Shape::Kind::SmartArt && include.smartart) {
    item.kind = DeckTextItem::Kind::SmartArt;
    for (const DiagramNode& node : shape.nodes) {
      item.level = node.level;
      item.text = &node.text;
      visit(item);
    }
    item.level = 0;
    item.kind = kind;
  } else if (shape.kind == Shape::Kind::Group && include.groups) {
    // Members are no placeholders of the slide, whatever the group is.
    const Shape::Placeholder placeholder = item.placeholder;
    item.placeholder = Shape::Placeholder::None;
    item.kind = DeckTextItem::Kind::Group;
    // The top-level group's position heads the path once: member 2 of group 3 gives {3, 2}, and
    // its nested member 1 gives {3, 2, 1}.
    if (item.path.empty()) item.path.push_back(item.shape);
    int position = 0;
    for (const Shape& member : shape.members) {
      item.path.push_back(++position);
      VisitShape(member, include, item, visit);
      item.path.pop_back();
    }
    // Back at the top level, the path is cleared so that texts outside groups have an empty path.
    if (item.path.size() == 1) item.path.clear();
    item.kind = kind;
    item.placeholder = placeholder;
  }
}

}  // namespace

void ForEachText(const Deck& deck, const Include& include,
                 const std::function<void(const DeckTextItem&)>& visit) {
  DeckTextItem item;
  for (const Slide& slide : deck.slides) {
    ++item.slide;
    // A slide left out still counts: the numbers stay those of the deck.
    if (slide.hidden && include.skipHidden) continue;
    item.hidden = slide.hidden;
    // Shape positions start again from 1 on every slide.
    item.shape = 0;
    for (const Shape& shape : slide.shapes) {
      ++item.shape;
      item.kind = DeckTextItem::Kind::Shape;
      item.placeholder = shape.placeholder;
      VisitShape(shape, include, item, visit);
    }
    item.placeholder = Shape::Placeholder::None;
    if (!include.notes) continue;
    item.kind = DeckTextItem::Kind::Notes;
    for (const NotesText& notes : slide.notes) {
      // Here `shape` is the placeholder's position on the notes page, not a count of the slide's
      // shapes.
      item.shape = notes.shape;
      item.text = &notes.text;
      visit(item);
    }
  }
}

bool AddIncludeKind(QStringView kind, Include& include) {
  if (kind == u"tables") {
    include.tables = true;
  } else if (kind == u"groups") {
    include.groups = true;
  } else if (kind == u"notes") {
    include.notes = true;
  } else if (kind == u"charts") {
    include.charts = true;
  } else if (kind == u"smartart") {
    include.smartart = true;
  } else if (kind == u"all") {
    // "all" sets every kind but leaves skipHidden as it was.
    include.tables = include.groups = include.notes = include.charts = include.smartart = true;
  } else {
    return false;
  }
  return true;
}

const char* IncludeKindList() {
  return "tables, groups, notes, charts, smartart or all";
}

}  // namespace tabulon
