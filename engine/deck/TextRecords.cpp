/*
 * Gives the words a text record's "kind" and "placeholder" fields carry, and the file fields
 * shared by every record of a deck. A nullptr result makes WriteTextRecords leave that field out.
 */
#include "engine/deck/TextRecords.h"

#include "base/FileName.h"

namespace tabulon {

// bytes64 stays empty unless HoldsRawBytes says the name needs its exact bytes.
TextRecordFile::TextRecordFile(const QString& file) : name(DisplayName(file)) {
  // A name that is not UTF-8 is given exactly as well.
  if (HoldsRawBytes(file)) bytes64 = FileNameBytes(file).toBase64();
}

const char* TextRecordKind(DeckTextItem::Kind kind) {
  switch (kind) {
    case DeckTextItem::Kind::Shape:
      // A plain shape's text has no "kind", so it takes the nullptr below.
      break;
    case DeckTextItem::Kind::Group:
      return "group";
    case DeckTextItem::Kind::Table:
      return "table";
    case DeckTextItem::Kind::Notes:
      return "notes";
    case DeckTextItem::Kind::Chart:
      return "chart";
    case DeckTextItem::Kind::SmartArt:
      return "smartart";
  }
  return nullptr;
}

const char* TextRecordPlaceholder(Shape::Placeholder role) {
  switch (role) {
    case Shape::Placeholder::None:
      break;
    case Shape::Placeholder::Title:
      return "title";
    case Shape::Placeholder::Subtitle:
      return "subtitle";
    case Shape::Placeholder::Body:
      return "body";
    case Shape::Placeholder::Other:
      return "other";
  }
  return nullptr;
}

}  // namespace tabulon
