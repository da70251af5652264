#pragma once

#include <QByteArray>
#include <QString>

#include "engine/deck/Deck.h"
#include "engine/deck/DeckTexts.h"

namespace tabulon {

// The records of a deck: one for every text that ForEachText gives, in its
// order. The driver's jsonl output writes them as JSON objects, the Python
// module returns them as dicts; both take the fields from here, so that they
// agree. A record's fields, in this order:
//
//   file        the file's name as a file manager shows it (DisplayName)
//   file_bytes  only when the name is not UTF-8: the name's exact bytes, base64
//   slide       the slide, from 1
//   hidden      true, only on a slide hidden in the show
//   shape       the top-level shape's position on the slide, from 1, every
//               shape counted; for notes, the placeholder's position on the
//               notes page
//   placeholder only for a top-level placeholder's texts: "title",
//               "subtitle", "body" or "other"
//   kind        "group", "table", "notes", "chart" or "smartart"; none for a
//               top-level shape's text
//   path        inside a group only: the positions from the top-level group
//               (its "shape") down to the member, each from 1
//   level       a SmartArt node only: its depth in the outline, from 1
//   row, column a table cell or a chart's data cell only, from 1 (a chart's
//               title has neither)
//   text        the text, each paragraph break (CR in the deck) as LF, soft
//               line breaks as U+000B
//
// A writer takes a record through these calls, in the order above:
//   begin()                                  a record starts
//   file(const TextRecordFile&)              "file" and "file_bytes" (the same
//                                            object for every record of a deck,
//                                            so a writer may keep what it makes
//                                            of it)
//   number(const char* name, int)            "slide", "shape", "level", "row",
//                                            "column"
//   flag(const char* name)                   "hidden" (always true)
//   word(const char* name, const char*)      "placeholder", "kind"
//   numbers(const char* name, const std::vector<int>&)   "path"
//   text(const char* name, const QString&)   "text", as the deck holds it: the
//                                            writer gives each CR as LF
//   end()                                    the record is whole

// The fields that name the file, the same in every record of a deck.
struct TextRecordFile {
  explicit TextRecordFile(const QString& file);
  QString name;        // "file"
  QByteArray bytes64;  // "file_bytes", base64; empty when the name is UTF-8
};

// The value of "kind" for a text of `kind`; nullptr for a top-level shape.
const char* TextRecordKind(DeckTextItem::Kind kind);

// The value of "placeholder" for `role`; nullptr for a shape that is none.
const char* TextRecordPlaceholder(Shape::Placeholder role);

template <class Writer>
void WriteTextRecords(const QString& file, const Deck& deck, const Include& include,
                      Writer& writer) {
  const TextRecordFile head(file);
  ForEachText(deck, include, [&](const DeckTextItem& item) {
    writer.begin();
    writer.file(head);
    writer.number("slide", item.slide);
    if (item.hidden) writer.flag("hidden");
    writer.number("shape", item.shape);
    if (const char* role = TextRecordPlaceholder(item.placeholder)) {
      writer.word("placeholder", role);
    }
    if (const char* kind = TextRecordKind(item.kind)) writer.word("kind", kind);
    if (!item.path.empty()) writer.numbers("path", item.path);
    if (item.kind == DeckTextItem::Kind::SmartArt) writer.number("level", item.level);
    if (item.row > 0) {
      writer.number("row", item.row);
      writer.number("column", item.column);
    }
    writer.text("text", *item.text);
    writer.end();
  });
}

}  // namespace tabulon
