#include "engine/deck/DeckTexts.h"

namespace tabulon {

namespace {

// The texts of one shape (a top-level one, or a group member below `item`'s
// path) at its place.
void VisitShape(const Shape& shape, const Include& include, DeckTextItem& item,
                const std::function<void(const DeckTextItem&)>& visit) {
  if (shape.hasTextFrame) {
    item.text = &shape.text;
    visit(item);
    return;
  }
  if (shape.kind == Shape::Kind::Table && include.tables) {
    const DeckTextItem::Kind kind = item.kind;
    item.kind = DeckTextItem::Kind::Table;
    for (const TableCell& cell : shape.cells) {
      item.row = cell.row;
      item.column = cell.column;
      item.text = &cell.text;
      visit(item);
    }
    item.row = item.column = 0;
    item.kind = kind;
  } else if (shape.kind == Shape::Kind::Group && include.groups) {
    const DeckTextItem::Kind kind = item.kind;
    item.kind = DeckTextItem::Kind::Group;
    if (item.path.empty()) item.path.push_back(item.shape);
    int position = 0;
    for (const Shape& member : shape.members) {
      item.path.push_back(++position);
      VisitShape(member, include, item, visit);
      item.path.pop_back();
    }
    if (item.path.size() == 1) item.path.clear();
    item.kind = kind;
  }
}

}  // namespace

void ForEachText(const Deck& deck, const Include& include,
                 const std::function<void(const DeckTextItem&)>& visit) {
  DeckTextItem item;
  for (const Slide& slide : deck.slides) {
    ++item.slide;
    item.shape = 0;
    for (const Shape& shape : slide.shapes) {
      ++item.shape;
      item.kind = DeckTextItem::Kind::Shape;
      VisitShape(shape, include, item, visit);
    }
    if (!include.notes) continue;
    item.kind = DeckTextItem::Kind::Notes;
    for (const NotesText& notes : slide.notes) {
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
  } else if (kind == u"all") {
    include = {true, true, true};
  } else {
    return false;
  }
  return true;
}

}  // namespace tabulon
