#pragma once

// Assembles compound files and PowerPoint 97-2003 records byte by byte, for
// fixtures that show one behaviour each.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/deck/Deck.h"

namespace pptfixture {

inline QByteArray U16(uint16_t v) {
  QByteArray b(2, '\0');
  qToLittleEndian<uint16_t>(v, b.data());
  return b;
}

inline QByteArray U32(uint32_t v) {
  QByteArray b(4, '\0');
  qToLittleEndian<uint32_t>(v, b.data());
  return b;
}

inline void Put32(QByteArray& b, qsizetype at, uint32_t v) {
  qToLittleEndian<uint32_t>(v, b.data() + at);
}

// ---------------------------------------------------------------- compound file

struct Built {
  QByteArray bytes;
  std::map<QString, uint32_t> start;  // first sector of each regular (large) stream
};

// A version 3 compound file (512-byte sectors) holding `streams`, whose names
// may contain '/' to place them in storages. Streams under 4096 bytes go to
// the mini stream, as the format requires.
inline Built BuildCompoundFile(const std::vector<std::pair<QString, QByteArray>>& streams) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD,
                     kNone = 0xFFFFFFFF;
  struct Node {
    QString name;
    uint8_t type;
    QByteArray data;
    std::vector<int> children;
    uint32_t start = kEnd;
  };
  std::vector<Node> nodes{{QStringLiteral("Root Entry"), 5, {}, {}}};
  for (const auto& [path, data] : streams) {
    const QStringList parts = path.split(u'/');
    int parent = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      int found = -1;
      for (int c : nodes[static_cast<size_t>(parent)].children) {
        if (nodes[static_cast<size_t>(c)].name == parts[i]) found = c;
      }
      if (found < 0) {
        nodes.push_back(
            {parts[i], static_cast<uint8_t>(last ? 2 : 1), last ? data : QByteArray{}, {}});
        found = static_cast<int>(nodes.size() - 1);
        nodes[static_cast<size_t>(parent)].children.push_back(found);
      }
      parent = found;
    }
  }
  // Mini stream and large streams.
  QByteArray mini;
  std::vector<uint32_t> miniFat;
  std::vector<int> large;
  for (size_t i = 1; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    if (n.type != 2 || n.data.isEmpty()) continue;
    if (n.data.size() >= 4096) {
      large.push_back(static_cast<int>(i));
      continue;
    }
    const auto first = static_cast<uint32_t>(mini.size() / 64);
    const auto count = static_cast<uint32_t>((n.data.size() + 63) / 64);
    n.start = first;
    for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    mini += n.data;
    mini.append((64 - mini.size() % 64) % 64, '\0');
  }
  auto sectors = [](qsizetype bytes) { return static_cast<uint32_t>((bytes + 511) / 512); };
  const uint32_t nDir = sectors(static_cast<qsizetype>(nodes.size()) * 128);
  const uint32_t nMiniFat = sectors(static_cast<qsizetype>(miniFat.size()) * 4);
  const uint32_t nMini = sectors(mini.size());
  uint32_t nLarge = 0;
  for (int i : large) nLarge += sectors(nodes[static_cast<size_t>(i)].data.size());
  uint32_t nFat = 1;
  while (nFat * 128 < nFat + nDir + nMiniFat + nMini + nLarge) ++nFat;
  std::vector<uint32_t> fat(nFat * 128, kFree);
  uint32_t next = 0;
  auto place = [&](uint32_t count) {
    const uint32_t first = next;
    for (uint32_t k = 0; k < count; ++k) fat[first + k] = k + 1 < count ? first + k + 1 : kEnd;
    next += count;
    return count ? first : kEnd;
  };
  for (uint32_t k = 0; k < nFat; ++k) fat[next++] = kFatSect;
  const uint32_t dirStart = place(nDir);
  const uint32_t miniFatStart = place(nMiniFat);
  nodes[0].start = place(nMini);
  nodes[0].data.resize(mini.size());  // only its size is used
  Built built;
  for (int i : large) {
    Node& n = nodes[static_cast<size_t>(i)];
    n.start = place(sectors(n.data.size()));
  }

  QByteArray header(512, '\0');
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(sig, sig + 8, header.data());
  header.replace(0x18, 2, U16(0x3E));
  header.replace(0x1A, 2, U16(3));
  header.replace(0x1C, 2, U16(0xFFFE));
  header.replace(0x1E, 2, U16(9));
  header.replace(0x20, 2, U16(6));
  Put32(header, 0x2C, nFat);
  Put32(header, 0x30, dirStart);
  Put32(header, 0x38, 4096);
  Put32(header, 0x3C, miniFatStart);
  Put32(header, 0x40, nMiniFat);
  Put32(header, 0x44, kEnd);
  for (uint32_t k = 0; k < 109; ++k) Put32(header, 0x4C + 4 * k, k < nFat ? k : kFree);

  QByteArray body(static_cast<qsizetype>(next) * 512, '\0');
  for (size_t k = 0; k < fat.size(); ++k) Put32(body, static_cast<qsizetype>(4 * k), fat[k]);
  // Siblings as a chain of right links: a valid (if unbalanced) tree.
  std::vector<uint32_t> right(nodes.size(), kNone);
  for (const Node& n : nodes) {
    for (size_t c = 0; c + 1 < n.children.size(); ++c) {
      right[static_cast<size_t>(n.children[c])] = static_cast<uint32_t>(n.children[c + 1]);
    }
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    const qsizetype at = static_cast<qsizetype>(dirStart) * 512 + static_cast<qsizetype>(i) * 128;
    for (qsizetype c = 0; c < n.name.size(); ++c)
      body.replace(at + 2 * c, 2, U16(n.name[c].unicode()));
    body.replace(at + 0x40, 2, U16(static_cast<uint16_t>((n.name.size() + 1) * 2)));
    body[at + 0x42] = static_cast<char>(n.type);
    body[at + 0x43] = 1;
    Put32(body, at + 0x44, kNone);
    Put32(body, at + 0x48, right[i]);
    Put32(body, at + 0x4C, n.children.empty() ? kNone : static_cast<uint32_t>(n.children[0]));
    Put32(body, at + 0x74, n.start);
    Put32(body, at + 0x78, static_cast<uint32_t>(n.data.size()));
  }
  for (size_t k = 0; k < miniFat.size(); ++k) {
    Put32(body, static_cast<qsizetype>(miniFatStart) * 512 + static_cast<qsizetype>(4 * k),
          miniFat[k]);
  }
  if (!mini.isEmpty())
    body.replace(static_cast<qsizetype>(nodes[0].start) * 512, mini.size(), mini);
  for (int i : large) {
    const Node& n = nodes[static_cast<size_t>(i)];
    body.replace(static_cast<qsizetype>(n.start) * 512, n.data.size(), n.data);
    built.start[n.name] = n.start;
  }
  built.bytes = header + body;
  return built;
}

// ---------------------------------------------------------------- records

inline QByteArray Rec(uint16_t type, const QByteArray& body, uint16_t instance = 0,
                      uint16_t ver = 0) {
  return U16(static_cast<uint16_t>((instance << 4) | ver)) + U16(type) +
         U32(static_cast<uint32_t>(body.size())) + body;
}

inline QByteArray Box(uint16_t type, const std::vector<QByteArray>& children,
                      uint16_t instance = 0) {
  QByteArray body;
  for (const QByteArray& c : children) body += c;
  return Rec(type, body, instance, 0xF);
}

inline QByteArray TextHeader(uint32_t kind = 4) {
  return Rec(0x0F9F, U32(kind));
}

inline QByteArray Chars(const QString& text) {
  QByteArray b;
  for (QChar c : text) b += U16(c.unicode());
  return Rec(0x0FA0, b);
}

inline QByteArray Bytes(const QByteArray& latin1) {
  return Rec(0x0FA8, latin1);
}
inline QByteArray SlideNumberAt(uint32_t position) {
  return Rec(0x0FD8, U32(position));
}
inline QByteArray DateTimeAt(uint32_t position) {
  return Rec(0x0FF7, U32(position) + U32(0));
}
inline QByteArray OutlineRef(uint32_t index) {
  return Rec(0x0F9E, U32(index));
}
inline QByteArray Textbox(const std::vector<QByteArray>& atoms) {
  return Box(0xF00D, atoms);
}

// One shape: FSP with the given type and flags, then an optional text box.
inline QByteArray Sp(uint16_t type, uint32_t flags, const QByteArray& textbox = {}) {
  static uint32_t spid = 1024;
  std::vector<QByteArray> parts{Rec(0xF00A, U32(++spid) + U32(flags | 0xA00), type, 2)};
  if (!textbox.isEmpty()) parts.push_back(textbox);
  return Box(0xF004, parts);
}

inline QByteArray TextShape(const std::vector<QByteArray>& atoms) {
  return Sp(202, 0, Textbox(atoms));
}

// A placeholder: a shape whose client data holds a placeholder atom of the
// given kind (0x0D title, 0x0E body, 0x0F centred title, 0x10 subtitle, 0x0B a
// notes page's slide image, 0x0C its body...), and its text box.
inline QByteArray Placeholder(uint8_t kind, const QByteArray& textbox = {}) {
  static uint32_t spid = 8192;
  const QByteArray atom = U32(0) + QByteArray(1, static_cast<char>(kind)) + QByteArray(3, '\0');
  std::vector<QByteArray> parts{Rec(0xF00A, U32(++spid) + U32(0xA20), 1, 2),
                                Box(0xF011, {Rec(0x0BC3, atom)})};
  if (!textbox.isEmpty()) parts.push_back(textbox);
  return Box(0xF004, parts);
}

inline QByteArray Group(const std::vector<QByteArray>& members) {
  std::vector<QByteArray> parts{Sp(0, 0x5)};
  parts.insert(parts.end(), members.begin(), members.end());
  return Box(0xF003, parts);
}

// A slide's slide-show atom: no slide time, sound or transition, and the
// given flags (0x0001 advance on click, 0x0004 hidden in the show, 0x0010
// as LibreOffice writes it).
inline QByteArray SlideShowInfo(uint16_t flags) {
  return Rec(0x03F9, U32(0) + U32(0) + QByteArray(2, '\0') + U16(flags) + QByteArray(4, '\0'));
}

// A slide: its slide-show atom if one is given, then PPDrawing > DgContainer
// > SpgrContainer (the group's own shape first), and a background shape
// beside the group that is no slide shape.
inline QByteArray SlideRecord(const std::vector<QByteArray>& shapes,
                              const QByteArray& showInfo = {}) {
  std::vector<QByteArray> group{Sp(0, 0x5)};
  group.insert(group.end(), shapes.begin(), shapes.end());
  const QByteArray background =
      Sp(1, 0x400, Textbox({TextHeader(), Chars(QStringLiteral("background"))}));
  const QByteArray dg =
      Box(0xF002, {Rec(0xF008, U32(2) + U32(1025)), Box(0xF003, group), background});
  std::vector<QByteArray> parts{Rec(0x03EF, QByteArray(24, '\0'), 0, 2)};
  if (!showInfo.isEmpty()) parts.push_back(showInfo);
  parts.push_back(Box(0x040C, {dg}));
  return Box(0x03EE, parts);
}

inline QByteArray SlidePersist(uint32_t persistId) {
  return Rec(0x03F3, U32(persistId) + U32(0) + U32(0) + U32(256 + persistId) + U32(0));
}

// DocumentContainer: DocumentAtom with firstSlideNumber, then the slide list
// (instance 0) holding `slideList` (SlidePersistAtoms and text atoms).
inline QByteArray DocumentRecord(const std::vector<QByteArray>& slideList,
                                 uint16_t firstSlideNumber = 1) {
  QByteArray atom(40, '\0');
  atom.replace(32, 2, U16(firstSlideNumber));
  const QByteArray masters = Box(0x0FF0, {SlidePersist(99)}, 1);
  return Box(0x03E8, {Rec(0x03E9, atom, 0, 1), masters, Box(0x0FF0, slideList, 0)});
}

// The "PowerPoint Document" stream, record by record, with its edits.
struct DocumentStream {
  QByteArray bytes;

  uint32_t add(const QByteArray& record) {
    const auto at = static_cast<uint32_t>(bytes.size());
    bytes += record;
    return at;
  }

  // A persist directory mapping each id to an offset, then the edit record
  // that points at it. Returns the edit's offset.
  uint32_t edit(const std::map<uint32_t, uint32_t>& persist, uint32_t documentRef,
                uint32_t previous, bool encrypted = false) {
    QByteArray directory;
    for (const auto& [id, offset] : persist) directory += U32((1u << 20) | id) + U32(offset);
    const uint32_t directoryAt = add(Rec(0x1772, directory));
    QByteArray body = U32(0) + U16(0x0100) + QByteArray(1, '\0') + QByteArray(1, '\x03') +
                      U32(previous) + U32(directoryAt) + U32(documentRef) + U32(100) + U16(1) +
                      U16(0);
    if (encrypted) body += U32(50);
    return add(Rec(0x0FF5, body));
  }
};

inline QByteArray CurrentUser(uint32_t currentEdit, uint32_t token = 0xE391C05F) {
  const QByteArray user = "tester";
  QByteArray body = U32(0x14) + U32(token) + U32(currentEdit) +
                    U16(static_cast<uint16_t>(user.size())) + U16(0x03F4) + QByteArray(1, '\x03') +
                    QByteArray(1, '\0') + U16(0) + user + U32(8);
  return Rec(0x0FF6, body);
}

inline QByteArray PptFile(const QByteArray& currentUser, const QByteArray& document,
                          const QString& prefix = {}) {
  return BuildCompoundFile({{prefix + QStringLiteral("Current User"), currentUser},
                            {prefix + QStringLiteral("PowerPoint Document"), document}})
      .bytes;
}

// A whole file: one DocumentContainer, one SlideContainer per entry of
// `slides`, listed in order, each slide's list entry followed by `outline[i]`
// and its container holding `showInfo[i]` (SlideShowInfo) when given.
inline QByteArray SimpleDeck(const std::vector<std::vector<QByteArray>>& slides,
                             const std::vector<std::vector<QByteArray>>& outline = {},
                             uint16_t firstSlideNumber = 1,
                             const std::vector<QByteArray>& showInfo = {}) {
  DocumentStream s;
  std::vector<QByteArray> list;
  std::map<uint32_t, uint32_t> persist;
  for (size_t i = 0; i < slides.size(); ++i) {
    const auto id = static_cast<uint32_t>(2 + i);
    persist[id] = s.add(SlideRecord(slides[i], i < showInfo.size() ? showInfo[i] : QByteArray()));
    list.push_back(SlidePersist(id));
    if (i < outline.size()) list.insert(list.end(), outline[i].begin(), outline[i].end());
  }
  persist[1] = s.add(DocumentRecord(list, firstSlideNumber));
  const uint32_t edit = s.edit(persist, 1, 0);
  return PptFile(CurrentUser(edit), s.bytes);
}

// A drawing (PPDrawing) whose shape group holds `shapes` after its own shape.
inline QByteArray Drawing(const std::vector<QByteArray>& shapes) {
  std::vector<QByteArray> group{Sp(0, 0x5)};
  group.insert(group.end(), shapes.begin(), shapes.end());
  return Box(0x040C, {Box(0xF002, {Rec(0xF008, U32(2) + U32(1025)), Box(0xF003, group)})});
}

struct SlideSpec {
  std::vector<QByteArray> shapes;
  uint32_t notesId = 0;  // 0: no notes page
};
struct NotesSpec {
  uint32_t notesId;
  std::vector<QByteArray> shapes;
  std::vector<QByteArray> outline;  // text atoms in the notes list
};

// A deck whose slides may refer to notes pages, listed in the document's
// notes list (slide list instance 2).
inline QByteArray DeckWithNotes(const std::vector<SlideSpec>& slides,
                                const std::vector<NotesSpec>& notes = {}) {
  DocumentStream s;
  std::map<uint32_t, uint32_t> persist;
  std::vector<QByteArray> slideList, notesList;
  uint32_t id = 2;
  for (const SlideSpec& slide : slides) {
    QByteArray atom(24, '\0');
    Put32(atom, 16, slide.notesId);
    persist[id] = s.add(Box(0x03EE, {Rec(0x03EF, atom, 0, 2), Drawing(slide.shapes)}));
    slideList.push_back(SlidePersist(id++));
  }
  for (const NotesSpec& page : notes) {
    persist[id] = s.add(Box(0x03F0, {Rec(0x03F1, U32(256) + U32(0), 0, 1), Drawing(page.shapes)}));
    notesList.push_back(Rec(0x03F3, U32(id++) + U32(0) + U32(0) + U32(page.notesId) + U32(0)));
    notesList.insert(notesList.end(), page.outline.begin(), page.outline.end());
  }
  QByteArray atom(40, '\0');
  atom.replace(32, 2, U16(1));
  persist[1] = s.add(
      Box(0x03E8, {Rec(0x03E9, atom, 0, 1), Box(0x0FF0, slideList, 0), Box(0x0FF0, notesList, 2)}));
  return PptFile(CurrentUser(s.edit(persist, 1, 0)), s.bytes);
}

// The object-model loop's text: each text frame's text and CR LF.
inline QString TextOf(const tabulon::Deck& deck) {
  QString out;
  for (const auto& slide : deck.slides) {
    for (const auto& shape : slide.shapes) {
      if (shape.hasTextFrame) out += shape.text + QStringLiteral("\r\n");
    }
  }
  return out;
}

}  // namespace pptfixture
