// The records of the "PowerPoint Document" stream: the edit chain, the persist
// directory, the document's slide list and each slide's drawing, down to the
// top-level shapes and their text.

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/deck/ReadError.h"
#include "engine/ppt/PowerPoint.h"

namespace tabulon::ppt {

namespace {

// Record types.
constexpr uint16_t kDocument = 0x03E8;
constexpr uint16_t kDocumentAtom = 0x03E9;
constexpr uint16_t kSlide = 0x03EE;
constexpr uint16_t kSlidePersistAtom = 0x03F3;
constexpr uint16_t kDrawing = 0x040C;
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
constexpr uint16_t kClientTextbox = 0xF00D;

constexpr uint32_t kHeaderTokenEncrypted = 0xF3D1C4DF;

// Shape flags and types of the drawing layer.
constexpr uint32_t kFlagOleShape = 0x10;
constexpr uint32_t kFlagConnector = 0x100;
constexpr uint16_t kTypeLine = 20;
constexpr uint16_t kTypePictureFrame = 75;
constexpr uint16_t kTypeHostControl = 201;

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

}  // namespace

Deck ReadPowerPointStreams(QByteArrayView currentUser, QByteArrayView documentBytes, QDate today,
                           const Include& include) {
  (void)include;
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
    }
    return true;
  });

  const QString todayText = today.toString(QStringLiteral("M/d/yyyy"));
  Deck deck;
  deck.slides.resize(slides.size());
  uint64_t walked = 0;
  // Text grows from its records by fields at most; shapes that all refer to
  // one long outline text must not multiply it without limit.
  const uint64_t textBudget = 2 * uint64_t{doc.size()} + 4096;
  uint64_t textSize = 0;
  for (size_t s = 0; s < slides.size(); ++s) {
    const int slideNumber = firstSlideNumber + static_cast<int>(s);
    const Record slide = persistRecord(slides[s].persistRef, kSlide, "slide record");
    // Slides listed more than once would make the work grow with the square
    // of the file's size: the slide records read may not add up to more than
    // the stream holds.
    walked += slide.length;
    if (walked > doc.size()) Damaged(QStringLiteral("the slide list repeats its slides"));
    Record drawing, dg, group;
    if (!doc.firstChild(slide, kDrawing, &drawing) || !doc.firstChild(drawing, kDgContainer, &dg) ||
        !doc.firstChild(dg, kSpgrContainer, &group)) {
      continue;
    }
    std::vector<Shape>& shapes = deck.slides[s].shapes;
    bool first = true;
    doc.children(group, [&](const Record& child) {
      if (first) {  // the group's own description
        first = false;
        return true;
      }
      if (child.type == kSpgrContainer) {
        shapes.emplace_back().kind = Shape::Kind::Group;
        return true;
      }
      if (child.type != kSpContainer) return true;
      uint16_t shapeType = 0;
      uint32_t flags = 0;
      bool haveTextbox = false;
      Record textbox;
      doc.children(child, [&](const Record& r) {
        if (r.type == kFsp) {
          shapeType = r.instance;
          if (r.length >= 8) flags = U32(doc.at(r.body() + 4));
        } else if (r.type == kClientTextbox && !haveTextbox) {
          haveTextbox = true;
          textbox = r;
        }
        return true;
      });
      const bool connector = (flags & kFlagConnector) || (shapeType >= 32 && shapeType <= 40);
      const bool textFrame =
          shapeType == kTypeLine ||
          !(connector || shapeType == kTypePictureFrame || shapeType == kTypeHostControl ||
            (flags & kFlagOleShape) || IsLegacyWordArt(shapeType));
      Shape shape;
      shape.hasTextFrame = textFrame;
      if (textFrame && haveTextbox) {
        std::vector<Text> own;
        bool outline = false;
        uint32_t index = 0;
        doc.children(textbox, [&](const Record& r) {
          if (r.type == kOutlineTextRefAtom && r.length >= 4) {
            outline = true;
            index = U32(doc.at(r.body()));
            return false;
          }
          CollectText(doc, r, own);
          return true;
        });
        const std::vector<Text>& texts = outline ? slides[s].texts : own;
        if (outline && index >= texts.size()) {
          Damaged(QStringLiteral("a shape on slide %1 refers to outline text %2, which the slide "
                                 "list does not hold")
                      .arg(s + 1)
                      .arg(index));
        }
        const size_t item = outline ? index : 0;
        if (item < texts.size()) shape.text = Resolve(texts[item], slideNumber, todayText);
        textSize += static_cast<uint64_t>(shape.text.size());
        if (textSize > textBudget) {
          Damaged(QStringLiteral("the shapes on slide %1 repeat the same text beyond measure")
                      .arg(s + 1));
        }
      }
      shapes.push_back(std::move(shape));
      return true;
    });
  }
  return deck;
}

}  // namespace tabulon::ppt
