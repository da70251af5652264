// The records of the "PowerPoint Document" stream: the edit chain, the persist
// directory, the document's slide list and each slide's drawing, down to the
// top-level shapes and their text, each slide's place in the slide show and
// each placeholder's role; when asked, the members of groups, the cells of
// tables and the body text of each slide's notes page.

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/deck/LeftOut.h"
#include "engine/deck/ReadError.h"
#include "engine/ppt/PowerPoint.h"

namespace tabulon::ppt {

namespace {

// Record types.
constexpr uint16_t kDocument = 0x03E8;
constexpr uint16_t kDocumentAtom = 0x03E9;
constexpr uint16_t kSlide = 0x03EE;
constexpr uint16_t kSlideAtom = 0x03EF;
constexpr uint16_t kNotes = 0x03F0;
constexpr uint16_t kSlidePersistAtom = 0x03F3;
constexpr uint16_t kSlideShowSlideInfoAtom = 0x03F9;
constexpr uint16_t kDrawing = 0x040C;
constexpr uint16_t kPlaceholderAtom = 0x0BC3;
constexpr uint16_t kOutlineTextRefAtom = 0x0F9E;
constexpr uint16_t kTextHeaderAtom = 0x0F9F;
constexpr uint16_t kTextCharsAtom = 0x0FA0;
constexpr uint16_t kTextBytesAtom = 0x0FA8;
constexpr uint16_t kSlideNumberMCAtom = 0x0FD8;
constexpr uint16_t kSlideListWithText = 0x0FF0;
constexpr uint16_t kUserEditAtom = 0x0FF5;
constexpr uint16_t kCurrentUserAtom = 0x0FF6;
constexpr uint16_t kDateTimeMCAtom = 0x0FF7;
constexpr uint16_t kGenericDateMCAtom = 0x0FF8;
constexpr uint16_t kRtfDateTimeMCAtom = 0x1015;
constexpr uint16_t kPersistDirectoryAtom = 0x1772;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kShapeOptions = 0xF00B;
constexpr uint16_t kClientTextbox = 0xF00D;
constexpr uint16_t kChildAnchor = 0xF00F;
constexpr uint16_t kClientAnchor = 0xF010;
constexpr uint16_t kClientData = 0xF011;
constexpr uint16_t kTertiaryShapeOptions = 0xF122;

constexpr uint32_t kHeaderTokenEncrypted = 0xF3D1C4DF;

// Shape flags and types of the drawing layer.
constexpr uint32_t kFlagOleShape = 0x10;
constexpr uint32_t kFlagConnector = 0x100;
constexpr uint16_t kTypeLine = 20;
constexpr uint16_t kTypePictureFrame = 75;
constexpr uint16_t kTypeHostControl = 201;
// The shape option that marks a group as a table (bit 0 of its value).
constexpr uint16_t kOptionTableProperties = 0x039F;
// The placeholder kind of a notes page's body text.
constexpr uint8_t kPlacementNotesBody = 0x0C;
// The bit of a slide's slide-show flags that hides it in the show.
constexpr uint16_t kSlideShowHidden = 0x0004;

// Limits on what the members of groups, the cells of tables and the notes
// add to a reading: groups give their members down to kMaxGroupDepth (Deck.h),
// and a deck holds no more shapes than this, every member, cell and notes
// text counted as one.
constexpr uint64_t kMaxShapes = 1000000;

uint16_t U16(const char* p) {
  return qFromLittleEndian<uint16_t>(p);
}
uint32_t U32(const char* p) {
  return qFromLittleEndian<uint32_t>(p);
}

QString At(uint32_t offset) {
  return QStringLiteral("offset %1").arg(offset);
}

struct Record {
  uint16_t instance = 0;
  uint16_t type = 0;
  uint32_t offset = 0;  // of the header
  uint32_t length = 0;
  uint32_t body() const { return offset + 8; }
  uint32_t end() const { return offset + 8 + length; }
};

// A field whose placeholder character the reader replaces in the text.
struct Field {
  uint16_t type;
  uint32_t position;
};

struct Text {
  QString text;
  std::vector<Field> fields;
};

class Document {
 public:
  explicit Document(QByteArrayView bytes) : d_(bytes) {
    if (d_.size() > qsizetype{0xFFFFFFF0})
      Damaged(QStringLiteral("the document stream is too large"));
  }

  uint32_t size() const { return static_cast<uint32_t>(d_.size()); }
  const char* at(uint32_t offset) const { return d_.data() + offset; }

  // The record whose header is at `offset`, which must end by `limit`.
  Record record(uint32_t offset, uint32_t limit, const char* context) const {
    if (limit > size() || offset > limit || limit - offset < 8) {
      Damaged(QStringLiteral("the %1 at %2 of the PowerPoint Document stream is cut short")
                  .arg(QLatin1StringView(context), At(offset)));
    }
    Record r;
    const char* p = at(offset);
    r.instance = static_cast<uint16_t>(U16(p) >> 4);
    r.type = U16(p + 2);
    r.length = U32(p + 4);
    r.offset = offset;
    if (r.length > limit - offset - 8) {
      Damaged(QStringLiteral("the record 0x%1 at %2 of the PowerPoint Document stream is longer "
                             "than the space that holds it")
                  .arg(r.type, 0, 16)
                  .arg(At(offset)));
    }
    return r;
  }

  // Calls f(child) for each record inside `parent`. A tail shorter than a
  // record header is padding.
  template <typename F>
  void children(const Record& parent, F&& f) const {
    uint32_t offset = parent.body();
    while (parent.end() - offset >= 8) {
      const Record child = record(offset, parent.end(), "record");
      if (!f(child)) return;
      offset = child.end();
    }
  }

  // The record whose header is at `offset`, if it lies whole before `limit`;
  // never fails, for looks at records that a plain reading does not need.
  bool peek(uint32_t offset, uint32_t limit, Record* found) const {
    if (limit > size() || offset > limit || limit - offset < 8) return false;
    const char* p = at(offset);
    const uint32_t length = U32(p + 4);
    if (length > limit - offset - 8) return false;
    *found = {static_cast<uint16_t>(U16(p) >> 4), U16(p + 2), offset, length};
    return true;
  }

  // The first child of `parent` of the given type, if any.
  bool firstChild(const Record& parent, uint16_t type, Record* found) const {
    bool ok = false;
    children(parent, [&](const Record& r) {
      if (r.type != type) return true;
      *found = r;
      ok = true;
      return false;
    });
    return ok;
  }

 private:
  QByteArrayView d_;
};

// The first child of `parent` of the given type that lies whole inside it,
// looked for without failing: for what a plain reading takes beyond the
// records it needs.
bool PeekChild(const Document& doc, const Record& parent, uint16_t type, Record* found) {
  for (uint32_t at = parent.body(); parent.end() - at >= 8;) {
    Record r;
    if (!doc.peek(at, parent.end(), &r)) return false;
    if (r.type == type) {
      *found = r;
      return true;
    }
    at = r.end();
  }
  return false;
}

// The placeholder kind that a shape's client data gives, or -1 when it names
// none (or is damaged: the kind is only a label).
int PlacementOf(const Document& doc, const Record& clientData) {
  Record atom;
  if (!PeekChild(doc, clientData, kPlaceholderAtom, &atom) || atom.length < 8) return -1;
  // position (4 bytes), then the kind (1 byte) and the size (1 byte)
  return static_cast<unsigned char>(*doc.at(atom.body() + 4));
}

// The role on the slide of a placeholder of the given kind. Titles of every
// sort are titles; body text, notes text and object placeholders are bodies;
// dates, slide numbers, footers, headers, slide images and placeholders for
// pictures, charts, tables, clip art, organisation charts and media are
// others.
Shape::Placeholder RoleOf(int placement) {
  switch (placement) {
    case -1:
    case 0x00:  // no placeholder
      return Shape::Placeholder::None;
    case 0x01:  // master title
    case 0x03:  // master centred title
    case 0x0D:  // title
    case 0x0F:  // centred title
    case 0x11:  // vertical title
      return Shape::Placeholder::Title;
    case 0x04:  // master subtitle
    case 0x10:  // subtitle
      return Shape::Placeholder::Subtitle;
    case 0x02:  // master body
    case 0x06:  // master notes body
    case 0x0C:  // notes body
    case 0x0E:  // body
    case 0x12:  // vertical body
    case 0x13:  // object
    case 0x19:  // vertical object
      return Shape::Placeholder::Body;
    default:
      return Shape::Placeholder::Other;
  }
}

// Whether a slide is hidden in the slide show: the hidden bit of its
// slide-show atom (slide time 4 bytes, sound 4, effect direction 1, effect
// type 1, then the flags). Without the atom the slide is shown.
bool IsHidden(const Document& doc, const Record& slide) {
  Record info;
  return PeekChild(doc, slide, kSlideShowSlideInfoAtom, &info) && info.length >= 12 &&
         (U16(doc.at(info.body() + 10)) & kSlideShowHidden) != 0;
}

QString DecodeChars(const Document& doc, const Record& r) {
  const auto count = static_cast<qsizetype>(r.length / 2);
  QString text(count, Qt::Uninitialized);
  const char* p = doc.at(r.body());
  for (qsizetype i = 0; i < count; ++i) text[i] = QChar(U16(p + 2 * i));
  return text;
}

// Adds the meaning of one text atom to `texts`: a TextHeaderAtom starts an
// item, the characters and the field markers that follow belong to it.
void CollectText(const Document& doc, const Record& r, std::vector<Text>& texts) {
  switch (r.type) {
    case kTextHeaderAtom:
      texts.emplace_back();
      return;
    case kTextCharsAtom:
    case kTextBytesAtom:
      if (texts.empty()) texts.emplace_back();
      texts.back().text =
          r.type == kTextCharsAtom
              ? DecodeChars(doc, r)
              : QString::fromLatin1(doc.at(r.body()), static_cast<qsizetype>(r.length));
      return;
    case kSlideNumberMCAtom:
    case kDateTimeMCAtom:
    case kGenericDateMCAtom:
    case kRtfDateTimeMCAtom:
      if (!texts.empty() && r.length >= 4) {
        texts.back().fields.push_back({r.type, U32(doc.at(r.body()))});
      }
      return;
    default:
      return;
  }
}

// The text with each field's placeholder character replaced by its value.
QString Resolve(const Text& item, int slideNumber, const QString& today) {
  if (item.fields.empty()) return item.text;
  std::vector<Field> fields = item.fields;
  std::sort(fields.begin(), fields.end(),
            [](const Field& a, const Field& b) { return a.position < b.position; });
  QString text;
  qsizetype from = 0;
  for (const Field& field : fields) {
    if (field.position >= static_cast<uint32_t>(item.text.size())) break;
    const auto at = static_cast<qsizetype>(field.position);
    if (at < from) continue;  // a second field on the same character
    text += QStringView(item.text).mid(from, at - from);
    text += field.type == kSlideNumberMCAtom ? QString::number(slideNumber) : today;
    from = at + 1;
  }
  text += QStringView(item.text).mid(from);
  return text;
}

bool IsLegacyWordArt(uint16_t type) {
  return (type >= 24 && type <= 31) || (type >= 136 && type <= 175);
}

// The offset of the last edit record among the top-level records that lie
// before `limit`, or 0.
uint32_t EditBefore(const Document& doc, uint32_t limit) {
  uint32_t found = 0;
  for (uint32_t offset = 0; offset < limit && doc.size() - offset >= 8;) {
    const char* p = doc.at(offset);
    const uint32_t length = U32(p + 4);
    if (length > doc.size() - offset - 8) break;
    if (U16(p + 2) == kUserEditAtom && (length == 0x1C || length == 0x20)) found = offset;
    offset += 8 + length;
  }
  return found;
}

struct Edit {
  uint32_t offset;
  uint32_t persistDirectory;
  uint32_t documentRef;
};

struct SlideEntry {
  uint32_t persistRef;
  std::vector<Text> texts;
};

struct NotesEntry {
  uint32_t persistRef;
  std::vector<Text> texts;
};

// What one shape container (OfficeArtSpContainer) says of its shape.
struct ShapeParts {
  uint16_t type = 0;
  uint32_t flags = 0;
  bool haveTextbox = false;
  Record textbox;
  bool haveAnchor = false;
  bool childAnchor = false;
  int32_t left = 0;
  int32_t top = 0;
  bool haveClientData = false;
  Record clientData;  // where the placeholder kind is, if the shape is a placeholder
};

bool HasTextFrame(const ShapeParts& parts) {
  const bool connector = (parts.flags & kFlagConnector) || (parts.type >= 32 && parts.type <= 40);
  return parts.type == kTypeLine ||
         !(connector || parts.type == kTypePictureFrame || parts.type == kTypeHostControl ||
           (parts.flags & kFlagOleShape) || IsLegacyWordArt(parts.type));
}

int32_t I32(const char* p) {
  return qFromLittleEndian<int32_t>(p);
}
int16_t I16(const char* p) {
  return qFromLittleEndian<int16_t>(p);
}

// Reads the shapes of one drawing (a slide's or a notes page's): each shape's
// kind and text, and, as `include` asks, the members of groups and the cells
// of tables. Keeps the deck within its limits of shapes and text.
class ShapeReader {
 public:
  // The drawing has groups nested deeper than kMaxGroupDepth: their members
  // are left out.
  bool groupsTooDeep = false;

  ShapeReader(const Document& doc, const Include& include, const QString& today,
              uint64_t textBudget)
      : doc_(doc), include_(include), today_(today), textBudget_(textBudget) {}

  // The drawing whose shapes follow: its slide (from 0) and the outline texts
  // its placeholders refer to.
  void startDrawing(size_t slide, int slideNumber, const std::vector<Text>& outline) {
    groupsTooDeep = false;
    slide_ = slide;
    slideNumber_ = slideNumber;
    outline_ = &outline;
  }

  // Adds one shape of the drawing to `shapes`: `r` is a shape or group
  // container, at nesting `depth` (1 for the drawing's own shapes, which
  // alone are given their role as placeholders). The shape is made in its
  // place: a plain reading moves no shapes about.
  void read(const Record& r, int depth, std::vector<Shape>& shapes) {
    Shape& shape = shapes.emplace_back();
    if (r.type == kSpgrContainer) {
      Record own;
      const bool haveOwn = doc_.peek(r.body(), r.end(), &own) && own.type == kSpContainer;
      shape.kind = haveOwn && isTable(own) ? Shape::Kind::Table : Shape::Kind::Group;
      Record clientData;
      if (depth == 1 && haveOwn && PeekChild(doc_, own, kClientData, &clientData)) {
        shape.placeholder = RoleOf(PlacementOf(doc_, clientData));
      }
      if (shape.kind == Shape::Kind::Table && include_.tables) {
        readCells(r, shape);
      } else if (shape.kind == Shape::Kind::Group && include_.groups) {
        // A group deeper than the limit stays a group without members.
        if (depth > kMaxGroupDepth) {
          groupsTooDeep = true;
          return;
        }
        forEachMember(r, [&](const Record& member) {
          count();
          read(member, depth + 1, shape.members);
        });
      }
      return;
    }
    const ShapeParts parts = partsOf<Look::Plain>(r);
    if (depth == 1 && parts.haveClientData) {
      shape.placeholder = RoleOf(PlacementOf(doc_, parts.clientData));
    }
    shape.hasTextFrame = HasTextFrame(parts);
    if (shape.hasTextFrame && parts.haveTextbox) shape.text = textOf(parts);
  }

  // Calls f(shape) for each shape or group container of a group, after the
  // first, which describes the group itself.
  template <typename F>
  void forEachMember(const Record& group, F&& f) const {
    bool first = true;
    doc_.children(group, [&](const Record& child) {
      if (first) {
        first = false;
      } else if (child.type == kSpContainer || child.type == kSpgrContainer) {
        f(child);
      }
      return true;
    });
  }

  // What partsOf looks for beyond the shape's kind, text box and client data:
  // a table cell's place.
  enum class Look { Plain, Anchor };

  template <Look look>
  ShapeParts partsOf(const Record& sp) const {
    ShapeParts parts;
    doc_.children(sp, [&](const Record& r) {
      if (r.type == kFsp) {
        parts.type = r.instance;
        if (r.length >= 8) parts.flags = U32(doc_.at(r.body() + 4));
      } else if (r.type == kClientTextbox && !parts.haveTextbox) {
        parts.haveTextbox = true;
        parts.textbox = r;
      } else if (r.type == kClientData && !parts.haveClientData) {
        parts.haveClientData = true;
        parts.clientData = r;
      } else if constexpr (look == Look::Plain) {
        // a plain reading needs nothing more
      } else if (r.type == kChildAnchor && r.length >= 16 && !parts.childAnchor) {
        // left, top, right, bottom
        parts.haveAnchor = parts.childAnchor = true;
        parts.left = I32(doc_.at(r.body()));
        parts.top = I32(doc_.at(r.body() + 4));
      } else if (r.type == kClientAnchor && r.length >= 8 && !parts.haveAnchor) {
        // top, left, right, bottom: 32-bit values, or 16-bit ones in 8 bytes
        parts.haveAnchor = true;
        const char* b = doc_.at(r.body());
        parts.top = r.length >= 16 ? I32(b) : I16(b);
        parts.left = r.length >= 16 ? I32(b + 4) : I16(b + 2);
      }
      return true;
    });
    return parts;
  }

  // The text of a shape with a text frame: its own text, or the outline text
  // its text box refers to.
  QString textOf(const ShapeParts& parts) {
    std::vector<Text> own;
    bool outline = false;
    uint32_t index = 0;
    doc_.children(parts.textbox, [&](const Record& r) {
      if (r.type == kOutlineTextRefAtom && r.length >= 4) {
        outline = true;
        index = U32(doc_.at(r.body()));
        return false;
      }
      CollectText(doc_, r, own);
      return true;
    });
    const std::vector<Text>& texts = outline ? *outline_ : own;
    if (outline && index >= texts.size()) {
      Damaged(QStringLiteral("a shape on slide %1 refers to outline text %2, which the slide "
                             "list does not hold")
                  .arg(slide_ + 1)
                  .arg(index));
    }
    const size_t item = outline ? index : 0;
    QString text;
    if (item < texts.size()) text = Resolve(texts[item], slideNumber_, today_);
    textSize_ += static_cast<uint64_t>(text.size());
    if (textSize_ > textBudget_) {
      Damaged(QStringLiteral("the shapes on slide %1 repeat the same text beyond measure")
                  .arg(slide_ + 1));
    }
    return text;
  }

  // Counts one shape more (a member, a cell or a notes text) against the
  // deck's limit.
  void count() {
    if (++shapes_ > kMaxShapes) {
      ThrowReadError(ReadProblem::TooLarge,
                     QStringLiteral("it has more than %1 shapes").arg(kMaxShapes));
    }
  }
  // Counts a top-level shape, which a plain reading takes without limit.
  void countTopLevel() { ++shapes_; }

 private:
  // Whether a group is a table: the table bit in the shape options of the
  // group's own description (`own`, its first child). Looked at without
  // failing, since a plain reading takes no more of a group than its place.
  bool isTable(const Record& own) const {
    for (uint32_t at = own.body(); own.end() - at >= 8;) {
      Record r;
      if (!doc_.peek(at, own.end(), &r)) return false;
      if ((r.type == kShapeOptions || r.type == kTertiaryShapeOptions) &&
          uint64_t{r.instance} * 6 <= r.length) {
        // One 6-byte entry per option: the option's id (low 14 bits), its value.
        for (uint32_t i = 0; i < r.instance; ++i) {
          const char* e = doc_.at(r.body() + 6 * i);
          if ((U16(e) & 0x3FFF) == kOptionTableProperties && (U16(e) & 0xC000) == 0) {
            return (U32(e + 2) & 1) != 0;
          }
        }
      }
      at = r.end();
    }
    return false;
  }

  // The cells of a table: its member shapes with a text frame, except the
  // lines that draw its borders. Their positions make the grid: each distinct
  // top a row, each distinct left a column; a merged cell is one shape,
  // placed where its top-left corner is. The grid's size is the number of
  // rows and columns so found.
  void readCells(const Record& table, Shape& shape) {
    std::vector<TableCell>& out = shape.cells;
    struct Cell {
      int32_t top;
      int32_t left;
      QString text;
    };
    std::vector<Cell> cells;
    forEachMember(table, [&](const Record& member) {
      if (member.type != kSpContainer) return;
      const ShapeParts parts = partsOf<Look::Anchor>(member);
      if (!HasTextFrame(parts) || parts.type == kTypeLine) return;
      if (!parts.haveAnchor) {
        Damaged(QStringLiteral("a table cell on slide %1 has no position").arg(slide_ + 1));
      }
      count();
      cells.push_back({parts.top, parts.left, parts.haveTextbox ? textOf(parts) : QString()});
    });
    std::vector<int32_t> tops, lefts;
    for (const Cell& cell : cells) {
      tops.push_back(cell.top);
      lefts.push_back(cell.left);
    }
    auto distinct = [](std::vector<int32_t>& v) {
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    distinct(tops);
    distinct(lefts);
    shape.rows = static_cast<int>(tops.size());
    shape.columns = static_cast<int>(lefts.size());
    auto place = [](const std::vector<int32_t>& v, int32_t x) {
      return static_cast<int>(std::lower_bound(v.begin(), v.end(), x) - v.begin()) + 1;
    };
    out.reserve(cells.size());
    for (Cell& cell : cells) {
      out.push_back({place(tops, cell.top), place(lefts, cell.left), std::move(cell.text)});
    }
    std::stable_sort(out.begin(), out.end(), [](const TableCell& a, const TableCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
  }

  const Document doc_;  // a view of the stream: copied, it stays at hand
  const Include include_;
  const QString& today_;
  const uint64_t textBudget_;
  uint64_t textSize_ = 0;
  uint64_t shapes_ = 0;
  size_t slide_ = 0;
  int slideNumber_ = 0;
  const std::vector<Text>* outline_ = nullptr;
};

}  // namespace

Deck ReadPowerPointStreams(QByteArrayView currentUser, QByteArrayView documentBytes, QDate today,
                           const Include& include) {
  // Current User: where the newest edit is, and whether the file is encrypted.
  if (currentUser.size() < 28) {
    if (currentUser.size() >= 4 && qsizetype{U32(currentUser.data())} + 4 == currentUser.size()) {
      ThrowReadError(ReadProblem::PowerPoint95);
    }
    Damaged(QStringLiteral("the Current User stream is cut short"));
  }
  if (U16(currentUser.data() + 2) != kCurrentUserAtom) {
    Damaged(QStringLiteral("the Current User stream holds no current-user record"));
  }
  if (U32(currentUser.data() + 12) == kHeaderTokenEncrypted) {
    ThrowReadError(ReadProblem::PasswordProtected);
  }
  const Document doc(documentBytes);

  // The edit chain, newest first.
  std::vector<Edit> edits;
  std::unordered_set<uint32_t> visited;
  for (uint32_t offset = U32(currentUser.data() + 16);;) {
    if (!visited.insert(offset).second) {
      // Some writers left an edit pointing to itself or to a newer one. The
      // older edits still sit in the stream before every edit seen so far:
      // carry on with the nearest one, if there is one.
      offset = EditBefore(doc, *std::min_element(visited.begin(), visited.end()));
      if (offset == 0 || !visited.insert(offset).second) {
        Damaged(QStringLiteral("the chain of saved edits loops"));
      }
    }
    if (offset >= doc.size()) {
      Damaged(
          QStringLiteral("a saved edit lies beyond the end of the PowerPoint Document stream (%1)")
              .arg(At(offset)));
    }
    const Record r = doc.record(offset, doc.size(), "saved edit");
    if (r.type != kUserEditAtom || r.length < 0x1C) {
      Damaged(
          QStringLiteral("the saved edit at %1 of the PowerPoint Document stream is not an edit "
                         "record")
              .arg(At(offset)));
    }
    const char* b = doc.at(r.body());
    if (r.length >= 0x20) ThrowReadError(ReadProblem::PasswordProtected);
    edits.push_back({offset, U32(b + 12), U32(b + 16)});
    const uint32_t previous = U32(b + 8);
    if (previous == 0) break;
    offset = previous;
  }

  // The persist directory: the newest edit's entry for an object wins. Each
  // directory is applied once however many edits name it, and all of them
  // together cannot list more entries than the stream has room for, so a
  // crafted chain cannot make this quadratic.
  std::unordered_map<uint32_t, uint32_t> persist;
  std::unordered_set<uint32_t> applied;
  uint64_t entries = 0;
  for (const Edit& edit : edits) {
    if (!applied.insert(edit.persistDirectory).second) continue;
    const Record r = doc.record(edit.persistDirectory, doc.size(), "persist directory");
    if (r.type != kPersistDirectoryAtom) {
      Damaged(QStringLiteral("the persist directory at %1 of the PowerPoint Document stream is "
                             "missing")
                  .arg(At(edit.persistDirectory)));
    }
    uint32_t at = r.body();
    while (r.end() - at >= 4) {
      const uint32_t head = U32(doc.at(at));
      const uint32_t first = head & 0xFFFFF;
      const uint32_t count = head >> 20;
      at += 4;
      if ((r.end() - at) / 4 < count) {
        Damaged(QStringLiteral("the persist directory at %1 of the PowerPoint Document stream is "
                               "cut short")
                    .arg(At(r.offset)));
      }
      entries += count;
      if (entries > doc.size() / 4) {
        Damaged(QStringLiteral("the persist directories overlap one another"));
      }
      for (uint32_t i = 0; i < count; ++i, at += 4) persist.try_emplace(first + i, U32(doc.at(at)));
    }
  }
  auto persistRecord = [&](uint32_t id, uint16_t type, const char* what) {
    const auto found = persist.find(id);
    if (found == persist.end()) {
      Damaged(QStringLiteral("the %1 (persist object %2) is missing")
                  .arg(QLatin1StringView(what))
                  .arg(id));
    }
    const Record r = doc.record(found->second, doc.size(), what);
    if (r.type != type) {
      Damaged(QStringLiteral("the %1 (persist object %2) at %3 of the PowerPoint Document stream "
                             "is not what it should be")
                  .arg(QLatin1StringView(what))
                  .arg(id)
                  .arg(At(r.offset)));
    }
    return r;
  };

  // The document: the first slide number and the slide list.
  const Record document = persistRecord(edits.front().documentRef, kDocument, "document record");
  int firstSlideNumber = 1;
  std::vector<SlideEntry> slides;
  bool haveList = false;
  // The notes pages, when asked for: by their id, which slides refer to.
  std::vector<NotesEntry> notesList;
  std::unordered_map<uint32_t, size_t> notesById;
  bool haveNotes = false;
  // The notes list cannot be read: the slides that have notes pages are read
  // without them.
  bool notesListBroken = false;
  doc.children(document, [&](const Record& r) {
    if (r.type == kDocumentAtom && r.length >= 34) {
      firstSlideNumber = U16(doc.at(r.body() + 32));
    } else if (r.type == kSlideListWithText && r.instance == 0 && !haveList) {
      haveList = true;
      doc.children(r, [&](const Record& item) {
        if (item.type == kSlidePersistAtom) {
          if (item.length < 4) {
            Damaged(QStringLiteral("the slide reference at %1 of the PowerPoint Document stream is "
                                   "cut short")
                        .arg(At(item.offset)));
          }
          slides.push_back({U32(doc.at(item.body())), {}});
        } else if (!slides.empty()) {
          CollectText(doc, item, slides.back().texts);
        }
        return true;
      });
    } else if (r.type == kSlideListWithText && r.instance == 2 && include.notes && !haveNotes) {
      haveNotes = true;
      try {
        doc.children(r, [&](const Record& item) {
          if (item.type == kSlidePersistAtom) {
            if (item.length < 16) {
              Damaged(QStringLiteral("the notes reference at %1 of the PowerPoint Document stream "
                                     "is cut short")
                          .arg(At(item.offset)));
            }
            notesById.try_emplace(U32(doc.at(item.body() + 12)), notesList.size());
            notesList.push_back({U32(doc.at(item.body())), {}});
          } else if (!notesList.empty()) {
            CollectText(doc, item, notesList.back().texts);
          }
          return true;
        });
      } catch (const ReadError&) {
        notesListBroken = true;
      }
    }
    return true;
  });

  const QString todayText = today.toString(QStringLiteral("M/d/yyyy"));
  Deck deck;
  deck.slides.resize(slides.size());
  uint64_t walked = 0;
  uint64_t notesWalked = 0;
  // Text grows from its records by fields at most; shapes that all refer to
  // one long outline text must not multiply it without limit.
  ShapeReader reader(doc, include, todayText, 2 * uint64_t{doc.size()} + 4096);
  auto drawingOf = [&](const Record& sheet, Record* group) {
    Record drawing, dg;
    return doc.firstChild(sheet, kDrawing, &drawing) &&
           doc.firstChild(drawing, kDgContainer, &dg) && doc.firstChild(dg, kSpgrContainer, group);
  };
  for (size_t s = 0; s < slides.size(); ++s) {
    const int slideNumber = firstSlideNumber + static_cast<int>(s);
    const Record slide = persistRecord(slides[s].persistRef, kSlide, "slide record");
    deck.slides[s].hidden = IsHidden(doc, slide);
    // Slides listed more than once would make the work grow with the square
    // of the file's size: the slide records read may not add up to more than
    // the stream holds.
    walked += slide.length;
    if (walked > doc.size()) Damaged(QStringLiteral("the slide list repeats its slides"));
    reader.startDrawing(s, slideNumber, slides[s].texts);
    Record group;
    if (drawingOf(slide, &group)) {
      std::vector<Shape>& shapes = deck.slides[s].shapes;
      reader.forEachMember(group, [&](const Record& child) {
        reader.countTopLevel();
        reader.read(child, 1, shapes);
      });
    }
    const int position = static_cast<int>(s) + 1;
    if (reader.groupsTooDeep) {
      AddLeftOut(deck, position, LeftOut::What::DeepGroups, LeftOut::Why::TooDeep);
    }
    if (!include.notes) continue;

    // The notes page: the text of its body placeholders, each at its place
    // among the page's shapes. A notes page that is missing or cannot be read
    // gives no notes, and the deck lists it as left out.
    Record atom;
    if (!doc.firstChild(slide, kSlideAtom, &atom) || atom.length < 20) continue;
    const uint32_t notesId = U32(doc.at(atom.body() + 16));
    if (notesId == 0) continue;
    const auto entry = notesById.find(notesId);
    if (entry == notesById.end() ||
        persist.find(notesList[entry->second].persistRef) == persist.end()) {
      AddLeftOut(deck, position, LeftOut::What::Notes,
                 notesListBroken ? LeftOut::Why::Unreadable : LeftOut::Why::Missing);
      continue;
    }
    const NotesEntry& notesEntry = notesList[entry->second];
    std::vector<NotesText> texts;
    try {
      const Record notes = persistRecord(notesEntry.persistRef, kNotes, "notes record");
      // Slides that share their notes pages would make the work grow with
      // the square of the file's size.
      notesWalked += notes.length;
      if (notesWalked > doc.size()) Damaged(QStringLiteral("the slides repeat their notes"));
      if (!drawingOf(notes, &group)) continue;
      reader.startDrawing(s, slideNumber, notesEntry.texts);
      int place = 0;
      reader.forEachMember(group, [&](const Record& child) {
        ++place;
        if (child.type != kSpContainer) return;
        const ShapeParts parts = reader.partsOf<ShapeReader::Look::Plain>(child);
        if (!parts.haveClientData || PlacementOf(doc, parts.clientData) != kPlacementNotesBody ||
            !HasTextFrame(parts)) {
          return;
        }
        reader.count();
        texts.push_back({place, parts.haveTextbox ? reader.textOf(parts) : QString()});
      });
    } catch (const ReadError& error) {
      AddLeftOut(deck, position, LeftOut::What::Notes,
                 error.problem == ReadProblem::TooLarge ? LeftOut::Why::TooLarge
                                                        : LeftOut::Why::Unreadable);
      continue;
    }
    deck.slides[s].notes = std::move(texts);
  }
  return deck;
}

}  // namespace tabulon::ppt
