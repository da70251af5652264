#include "engine/deck/TextRecords.h"

#include "base/FileName.h"

namespace tabulon {

TextRecordFile::TextRecordFile(const QString& file) : name(DisplayName(file)) {
  // A name that is not UTF-8 is given exactly as well.
  if (HoldsRawBytes(file)) bytes64 = FileNameBytes(file).toBase64();
}

const char* TextRecordKind(DeckTextItem::Kind kind) {
  switch (kind) {
    case DeckTextItem::Kind::Shape:
      break;
    case DeckTextItem::Kind::Group:
      return "group";
    case DeckTextItem::Kind::Table:
      return "table";
    case DeckTextItem::Kind::Notes:
      return "notes";
  }
  return nullptr;
}

}  // namespace tabulon
