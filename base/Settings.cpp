#include "base/Settings.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/Failure.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

using namespace Qt::StringLiterals;

// A settings file larger than this is not read: no program of the maker
// writes one anywhere near it, and the whole file is held in memory.
constexpr qint64 kMaxSettingsBytes = qint64(64) << 20;

// How long a write waits for another program that is writing the file.
constexpr int kLockWaitMs = 10000;

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// --- The file as Qt's settings classes read it --------------------------------
// The file is shared by every program of the maker, and the others (and the
// earlier versions of this one) read and write it through Qt's QSettings in
// INI format. Each rule below is how that class reads a file, so that every
// value reads here as it reads there; the tests hold both side by side.

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that can end a line or change how the rest of it is read, as a
// table: a settings file may hold one value of many megabytes, and every read
// passes over all of it.
struct LineSpecialTable {
  bool special[256] = {};
  constexpr LineSpecialTable() {
    for (const char c : {'\n', '\r', '"', ';', '=', '\\'})
      special[static_cast<unsigned char>(c)] = true;
  }
};
constexpr LineSpecialTable kLineSpecial;

// The first byte at or after `i` that can end a line or change how it is
// read, or `size`.
qsizetype NextSpecial(const char* data, qsizetype i, qsizetype size) {
  while (i < size && !kLineSpecial.special[static_cast<unsigned char>(data[i])]) ++i;
  return i;
}

bool IsAsciiHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One logical line: blanks and whole-line comments before it are skipped; a
// quoted part or a backslash carries it over a line end; a ";" outside quotes
// ends it (the rest of the physical line is a comment).
struct IniLine {
  qsizetype begin = 0;
  qsizetype end = 0;      // a line end, a ";" or the end of the data
  qsizetype equals = -1;  // the first "=" outside quotes, or -1
};

// Reads the line that starts at `pos` and moves `pos` to its end. False at the
// end of the data.
bool NextLine(QByteArrayView data, qsizetype& pos, IniLine& line) {
  const qsizetype size = data.size();
  qsizetype begin = pos;
  while (begin < size && IsBlank(data[begin])) ++begin;
  line.equals = -1;
  bool quoted = false;
  bool ended = false;
  qsizetype i = begin;
  while (!ended) {
    i = NextSpecial(data.data(), i, size);
    if (i >= size) break;
    const char c = data[i++];
    switch (c) {
      case '=':
        if (!quoted && line.equals < 0) line.equals = i - 1;
        break;
      case '\n':
      case '\r':
        if (i == begin + 1) {
          ++begin;
        } else if (!quoted) {
          --i;
          ended = true;
        }
        break;
      case '\\':
        // The next byte is taken as it is; a line end after the backslash
        // continues the line, and CR LF or LF CR count as one line end.
        if (i < size) {
          const char escaped = data[i++];
          if (i < size) {
            const char after = data[i];
            if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n')) ++i;
          }
        }
        break;
      case '"':
        quoted = !quoted;
        break;
      default:  // ';'
        if (i == begin + 1) {
          while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
          while (i < size && IsBlank(data[i])) ++i;
          begin = i;
        } else if (!quoted) {
          --i;
          ended = true;
        }
    }
  }
  pos = i;
  line.begin = begin;
  line.end = i;
  return i > begin;
}

// A key or section name as stored: "\" stands for "/", "%XX" and "%UXXXX"
// for characters; the bytes are UTF-8.
QString UnescapedKey(QByteArrayView bytes) {
  const QString text = QString::fromUtf8(bytes);
  const qsizetype size = text.size();
  QString out;
  out.reserve(size);
  qsizetype i = 0;
  while (i < size) {
    const QChar c = text[i];
    if (c == u'\\') {
      out += u'/';
      ++i;
      continue;
    }
    if (c != u'%' || i == size - 1) {
      out += c;
      ++i;
      continue;
    }
    qsizetype first = i + 1;
    qsizetype digits = 2;
    if (text[first] == u'U') {
      ++first;
      digits = 4;
    }
    bool ok = false;
    const ushort code =
        first + digits > size ? 0 : QStringView(text).sliced(first, digits).toUShort(&ok, 16);
    if (!ok) {
      out += u'%';
      ++i;
      continue;
    }
    out += QChar(code);
    i = first + digits;
  }
  return out;
}

// The text after "=": quotes, escapes, and a list where commas stand outside
// quotes. Unquoted spaces and tabs at either end are dropped; nothing else is.
struct IniValue {
  QString text;
  QStringList list;
  bool isList = false;
};

char16_t SimpleEscape(char c) {
  switch (c) {
    case 'a':
      return u'\a';
    case 'b':
      return u'\b';
    case 'f':
      return u'\f';
    case 'n':
      return u'\n';
    case 'r':
      return u'\r';
    case 't':
      return u'\t';
    case 'v':
      return u'\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
      return static_cast<char16_t>(c);
    default:
      return 0;
  }
}

IniValue UnescapedValue(QByteArrayView bytes) {
  IniValue value;
  QString& out = value.text;
  // One decoder for the whole value: a character split by an escape, a quote
  // or a comma is still put together, as the file's other readers do.
  QStringDecoder decoder(QStringDecoder::Utf8);
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  bool inQuotes = false;
  bool quoted = false;  // this item had a quoted part
  auto skipBlanks = [&] {
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  };
  auto chopBlanks = [&](qsizetype limit) {
    qsizetype n = out.size();
    while (n > limit && (out[n - 1] == u' ' || out[n - 1] == u'\t')) --n;
    out.truncate(n);
  };
  skipBlanks();
  qsizetype chopLimit = 0;  // blanks before this position are kept
  bool cut = false;         // the value ended inside an escape: nothing is dropped
  while (!cut) {
    if (i >= size) {
      if (!quoted) chopBlanks(chopLimit);
      break;
    }
    const char c = bytes[i];
    if (c == '\\') {
      if (++i >= size) break;
      const char e = bytes[i++];
      if (const char16_t simple = SimpleEscape(e)) {
        out += QChar(simple);
      } else if (e == 'x' || (e >= '0' && e <= '7')) {
        const bool hex = e == 'x';
        char16_t code = hex ? 0 : static_cast<char16_t>(e - '0');
        if (hex && (i >= size || !IsAsciiHexDigit(static_cast<unsigned char>(bytes[i])))) {
          if (i >= size) cut = true;  // "\x" at the very end
          chopLimit = out.size();
          continue;
        }
        for (;;) {
          if (i >= size) {
            out += QChar(code);
            cut = true;
            break;
          }
          char d = bytes[i];
          if (hex && d >= 'a') d = static_cast<char>(d - ('a' - 'A'));
          const bool digit =
              hex ? ((d >= '0' && d <= '9') || (d >= 'A' && d <= 'F')) : (d >= '0' && d <= '7');
          if (!digit) {
            out += QChar(code);
            break;
          }
          const int v = d <= '9' ? d - '0' : d - 'A' + 10;
          code = static_cast<char16_t>((code << (hex ? 4 : 3)) + v);
          ++i;
        }
      } else if (e == '\n' || e == '\r') {
        if (i < size && (bytes[i] == '\n' || bytes[i] == '\r') && bytes[i] != e) ++i;
      }  // any other escaped byte is dropped
      chopLimit = out.size();
      continue;
    }
    if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipBlanks();
        chopLimit = out.size();
      }
      continue;
    }
    if (c == ',' && !inQuotes) {
      if (!quoted) chopBlanks(chopLimit);
      if (!value.isList) {
        value.isList = true;
        value.list.clear();
      }
      value.list.append(out);
      out.clear();
      quoted = false;
      ++i;
      skipBlanks();
      chopLimit = 0;
      continue;
    }
    qsizetype j = i + 1;
    while (j < size && bytes[j] != '\\' && bytes[j] != '"' && bytes[j] != ',') ++j;
    out += decoder.decode(bytes.sliced(i, j - i));
    i = j;
  }
  if (value.isList) value.list.append(out);
  return value;
}

// "@Rect(1 2 3 4)" and the like: the words between the parentheses.
QStringList SplitArguments(const QString& text, qsizetype open) {
  QStringList words;
  QString word;
  for (qsizetype i = open + 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u')') {
      words.append(word);
    } else if (c == u' ') {
      words.append(word);
      word.clear();
    } else {
      word.append(c);
    }
  }
  return words;
}

// A stored text with the "@" forms of typed values read as those types.
QVariant TypedValue(const QString& text) {
  if (text.startsWith(u'@')) {
    if (text.endsWith(u')')) {
      if (text.startsWith("@ByteArray("_L1)) {
        return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
      }
      if (text.startsWith("@String("_L1)) {
        return QVariant(QStringView(text).sliced(8).chopped(1).toString());
      }
      if (text.startsWith("@Variant("_L1) || text.startsWith("@DateTime("_L1)) {
        const bool dateTime = text[1] == u'D';
        QByteArray data = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
        QDataStream stream(&data, QIODevice::ReadOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        QVariant result;
        stream >> result;
        return result;
      }
      if (text.startsWith("@Rect("_L1)) {
        const QStringList a = SplitArguments(text, 5);
        if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
      } else if (text.startsWith("@Size("_L1)) {
        const QStringList a = SplitArguments(text, 5);
        if (a.size() == 2) return QSize(a[0].toInt(), a[1].toInt());
      } else if (text.startsWith("@Point("_L1)) {
        const QStringList a = SplitArguments(text, 6);
        if (a.size() == 2) return QPoint(a[0].toInt(), a[1].toInt());
      } else if (text == "@Invalid()"_L1) {
        return QVariant();
      }
    }
    if (text.startsWith("@@"_L1)) return QVariant(text.sliced(1));
  }
  return QVariant(text);
}

// What a reader of the file takes the value for, as text.
QString TextOf(const IniValue& value) {
  if (!value.isList) return TypedValue(value.text).toString();
  QStringList items = value.list;
  for (QString& item : items) {
    if (!item.startsWith(u'@')) continue;
    if (item.size() < 2 || item[1] != u'@') {
      QVariantList typed;
      for (const QString& each : value.list) typed.append(TypedValue(each));
      return QVariant(typed).toString();
    }
    item.remove(0, 1);
  }
  return QVariant(items).toString();
}

// "a//b/" is "a/b": the form a key is looked up in.
QString NormalizedKey(const QString& key) {
  return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Where each section's lines lie. A section may appear more than once; its
// parts are read in file order. Sections are named "" (the general one, before
// any section line or under [General]) or "name/".
struct Block {
  qsizetype begin;
  qsizetype end;
};
struct IniLayout {
  std::map<QString, std::vector<Block>> sections;
  qsizetype start = 0;  // after a UTF-8 byte-order mark
};

IniLayout ScanLayout(QByteArrayView data) {
  IniLayout layout;
  if (data.startsWith("\xEF\xBB\xBF")) layout.start = 3;
  QString current;
  qsizetype currentStart = 0;  // the general part keeps the byte-order mark
  qsizetype pos = layout.start;
  IniLine line;
  while (NextLine(data, pos, line)) {
    if (data[line.begin] != '[') continue;
    layout.sections[current].push_back({currentStart, line.begin});
    const QByteArrayView text = data.sliced(line.begin, line.end - line.begin);
    // A section line that no "]" closes names the section with the rest of
    // the line: QSettings reports the file as damaged, yet reads every key in
    // it so, and writes them all back.
    qsizetype close = text.indexOf(']');
    if (close < 0) close = text.size();
    const QByteArrayView name = text.first(close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) {
      current.clear();
    } else {
      current = name.compare("%general", Qt::CaseInsensitive) == 0
                    ? QString::fromLatin1(name.sliced(1))
                    : UnescapedKey(name);
      current += u'/';
    }
    currentStart = pos;
  }
  layout.sections[current].push_back({currentStart, data.size()});
  return layout;
}

// Calls `each(line)` for every key line of the section, in file order.
template <typename Each>
void ForEachKeyLine(QByteArrayView data, const std::vector<Block>& blocks, Each each) {
  for (const Block& block : blocks) {
    const QByteArrayView part = data.first(block.end);
    qsizetype pos = block.begin;
    IniLine line;
    while (NextLine(part, pos, line)) {
      if (line.equals >= 0) each(line);
    }
  }
}

QString KeyOfLine(QByteArrayView data, const QString& section, const IniLine& line) {
  return section + UnescapedKey(data.sliced(line.begin, line.equals - line.begin).trimmed());
}

// The section a reader consults for `key`: the last section name in sorted
// order that is not after the key, and only when the key starts with it; for
// a key without a section, the general one. A section sorted between the
// key's own section and the key ("[Tabulon\A]" before "Tabulon/Extension")
// hides the key's own section from every reader.
const std::pair<const QString, std::vector<Block>>* ConsultedSection(const IniLayout& layout,
                                                                     const QString& key) {
  if (!key.contains(u'/')) {
    const auto general = layout.sections.begin();
    return general != layout.sections.end() && general->first.isEmpty() ? &*general : nullptr;
  }
  auto it = layout.sections.upper_bound(key);
  if (it == layout.sections.begin()) return nullptr;
  --it;
  if (it->first.isEmpty() || !key.startsWith(it->first)) return nullptr;
  return &*it;
}

// The line that gives the key its value (the last one wins), with the bytes of
// the value.
struct Found {
  IniValue value;
  qsizetype valueBegin;
  qsizetype valueEnd;
};

std::optional<Found> FindKey(QByteArrayView data, const IniLayout& layout, const QString& key) {
  const auto* section = ConsultedSection(layout, key);
  if (!section) return std::nullopt;
  std::optional<IniLine> last;
  ForEachKeyLine(data, section->second, [&](const IniLine& line) {
    if (KeyOfLine(data, section->first, line) == key) last = line;
  });
  if (!last) return std::nullopt;
  const qsizetype begin = last->equals + 1;
  return Found{UnescapedValue(data.sliced(begin, last->end - begin)), begin, last->end};
}

// Every key of the file with the bytes of its value, every section read. The
// values are views into `data`: a value of many megabytes is not copied.
std::map<QString, QByteArrayView> AllRawValues(QByteArrayView data, const IniLayout& layout) {
  std::map<QString, QByteArrayView> values;
  for (const auto& section : layout.sections) {
    ForEachKeyLine(data, section.second, [&](const IniLine& line) {
      values[KeyOfLine(data, section.first, line)] =
          data.sliced(line.equals + 1, line.end - line.equals - 1);
    });
  }
  return values;
}

// --- Writing as Qt's settings classes write ------------------------------------

QByteArray EscapedKey(const QString& key) {
  QByteArray out;
  for (const QChar qc : key) {
    const char16_t c = qc.unicode();
    if (c == u'/') {
      out += '\\';
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-' || c == u'.') {
      out += static_cast<char>(c);
    } else if (c <= 0xFF) {
      out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    } else {
      out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
    }
  }
  return out;
}

QByteArray EscapedValue(const QString& value) {
  // A text with NUL is stored in the typed form; a plain leading "@" doubled.
  QString text = value;
  if (text.contains(QChar(u'\0'))) {
    text = "@String("_L1 + text + u')';
  } else if (text.startsWith(u'@')) {
    text.prepend(u'@');
  }
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  QByteArray out;
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;  // "\0" and "\xNN" would swallow a digit after them
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
    if (escapeNextIfDigit && IsAsciiHexDigit(c)) {
      out += "\\x" + QByteArray::number(c, 16);
      continue;
    }
    escapeNextIfDigit = false;
    switch (c) {
      case u'\0':
        out += "\\0";
        escapeNextIfDigit = true;
        break;
      case u'\a':
        out += "\\a";
        break;
      case u'\b':
        out += "\\b";
        break;
      case u'\f':
        out += "\\f";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      case u'\v':
        out += "\\v";
        break;
      case u'"':
      case u'\\':
        out += '\\';
        out += static_cast<char>(c);
        break;
      default:
        // A byte-order mark where readers start decoding a run of text would
        // be dropped by them: it is written as an escape, which they keep.
        if (c <= 0x1F || c == 0xFEFF) {
          out += "\\x" + QByteArray::number(c, 16);
          escapeNextIfDigit = true;
        } else {
          out += toUtf8.encode(QStringView(&qc, 1));
        }
    }
  }
  if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
    out = '"' + out + '"';
  }
  return out;
}

// The line end the file already uses; LF for a file that has none.
QByteArray LineEndOf(QByteArrayView data) {
  for (qsizetype i = 0; i < data.size(); ++i) {
    if (data[i] == '\n') return "\n";
    if (data[i] == '\r') return i + 1 < data.size() && data[i + 1] == '\n' ? "\r\n" : "\r";
  }
  return "\n";
}

// The section line a fresh section gets, as Qt's settings classes write it.
QByteArray SectionLine(const QString& section) {
  const QByteArray name = EscapedKey(section);
  if (name.isEmpty()) return "[General]";
  if (name.compare("general", Qt::CaseInsensitive) == 0) return "[%General]";
  return '[' + name + ']';
}

bool EndsWithLineEnd(QByteArrayView data) {
  return data.endsWith('\n') || data.endsWith('\r');
}

enum class Change { Unchanged, Changed, Hidden, Impossible };

// `data` with the bytes from `begin` to `end` replaced by `pieces`, made in
// one allocation: the file may be tens of megabytes.
QByteArray Spliced(QByteArrayView data, qsizetype begin, qsizetype end,
                   std::initializer_list<QByteArrayView> pieces) {
  qsizetype size = data.size() - (end - begin);
  for (const QByteArrayView piece : pieces) size += piece.size();
  QByteArray out;
  out.reserve(size);
  out.append(data.first(begin));
  for (const QByteArrayView piece : pieces) out.append(piece);
  out.append(data.sliced(end));
  return out;
}

// The file with the key set to `value`, every other byte kept: the value of
// the line that gives the key its value is replaced; a missing key gets a line
// at the end of its section, or a new section. Each way is checked by reading
// the result back: the key reads as written, and every other key is there
// with the same bytes as before. A text the key already reads as changes
// nothing and is not checked. The ways are made and checked one at a time, so
// that a large file is held at most twice.
Change UpdatedBytes(const QByteArray& data, const IniLayout& layout, const QString& key,
                    const QString& value, QByteArray& result) {
  const std::optional<Found> found = FindKey(data, layout, key);
  if (found && TextOf(found->value) == value) return Change::Unchanged;
  const qsizetype slash = key.indexOf(u'/');
  const QString sectionKey = slash < 0 ? QString() : key.left(slash + 1);
  if (!sectionKey.isEmpty()) {
    // A section sorted between the key's own section and the key hides it.
    auto after = layout.sections.upper_bound(key);
    --after;  // the general section sorts first and is always there
    if (after->first > sectionKey) return Change::Hidden;
  }
  const QByteArray stored = EscapedValue(value);
  const QByteArray keyLine = EscapedKey(key.mid(sectionKey.size())) + '=' + stored;
  const QByteArray eol = LineEndOf(data);

  const QString expected = TextOf(UnescapedValue(stored));
  std::optional<std::map<QString, QByteArrayView>> before;
  auto readsRight = [&](const QByteArray& bytes) {
    const IniLayout after = ScanLayout(bytes);
    const std::optional<Found> back = FindKey(bytes, after, key);
    if (!back || TextOf(back->value) != expected) return false;
    if (!before) {
      before = AllRawValues(data, layout);
      before->erase(key);
    }
    std::map<QString, QByteArrayView> others = AllRawValues(bytes, after);
    others.erase(key);
    return others == *before;
  };
  auto accept = [&](QByteArray candidate) {
    if (!readsRight(candidate)) return false;
    result = std::move(candidate);
    return true;
  };

  if (found) {
    // Blanks around the old value stay, and so does a comment after it.
    qsizetype begin = found->valueBegin;
    qsizetype end = found->valueEnd;
    while (begin < end && (data[begin] == ' ' || data[begin] == '\t')) ++begin;
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\t')) --end;
    return accept(Spliced(data, begin, end, {stored})) ? Change::Changed : Change::Impossible;
  }
  const auto own = layout.sections.find(sectionKey);
  if (own != layout.sections.end()) {
    // After the last line of the section's last part, and after a comment on
    // that line.
    const Block& last = own->second.back();
    qsizetype at = last.begin;
    const QByteArrayView part = QByteArrayView(data).first(last.end);
    qsizetype pos = last.begin;
    IniLine line;
    while (NextLine(part, pos, line)) at = line.end;
    if (at < data.size() && data[at] == ';') {
      while (at < data.size() && data[at] != '\n' && data[at] != '\r') ++at;
    }
    if (accept(Spliced(data, at, at, {eol, keyLine}))) return Change::Changed;
  }
  const QByteArray sectionLine = SectionLine(sectionKey.chopped(sectionKey.isEmpty() ? 0 : 1));
  // A new section at the end of the file, after a blank line.
  QByteArrayView lead;
  if (!data.isEmpty()) {
    if (!EndsWithLineEnd(data)) lead = eol;
  }
  const QByteArrayView blank = data.isEmpty() ? QByteArrayView() : QByteArrayView(eol);
  if (accept(
          Spliced(data, data.size(), data.size(), {lead, blank, sectionLine, eol, keyLine, eol}))) {
    return Change::Changed;
  }
  // A new section at the start, for a file whose end would swallow it.
  const Block& general = layout.sections.begin()->second.front();
  const bool generalKeys =
      !QByteArrayView(data).sliced(layout.start, general.end - layout.start).trimmed().isEmpty();
  const QByteArray generalLine = generalKeys ? "[General]" + eol : QByteArray();
  if (accept(Spliced(data, layout.start, layout.start,
                     {sectionLine, eol, keyLine, eol, generalLine}))) {
    return Change::Changed;
  }
  return Change::Impossible;
}

// --- The file on disk ---------------------------------------------------------

enum class ReadState { Absent, Unreadable, TooLarge, Damaged, Read };

struct ReadResult {
  ReadState state = ReadState::Absent;
  QString problem;  // why a file is damaged, unreadable or not read, in plain words
  QByteArray bytes;
  IniLayout layout;
  dev_t device = 0;  // the file a too-large state is about
  ino_t inode = 0;
};

// How many links are followed to the file before the chain counts as a loop;
// the system itself gives up after 40.
constexpr int kMostLinks = 40;

// Where a write to `path` goes: through every symbolic link to the file or
// the free name the last one leads to (which a write creates), a relative
// link read from its own folder. Empty for links that lead round in a loop.
QString WrittenPath(const QString& path) {
  QString current = path;
  for (int depth = 0; depth <= kMostLinks; ++depth) {
    const QByteArray name = QFile::encodeName(current);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
    const ssize_t got = ::readlink(name.constData(), target.data(), target.size());
    if (got < 0 || got >= target.size()) return current;  // changed meanwhile: as it stands
    target.truncate(got);
    const QString next = QFile::decodeName(target);
    current = QDir::isAbsolutePath(next)
                  ? QDir::cleanPath(next)
                  : QDir::cleanPath(QFileInfo(current).absolutePath() + u'/' + next);
  }
  return QString();
}

// Reads the whole file. Every byte sequence is read the way Qt's settings
// classes read it, a section line without its "]" too; a file is damaged
// only as a link that leads round in a loop. A link that leads to a free name
// reads as no file, as it does for them: the first write creates its target.
ReadResult ReadStore(const QString& path) {
  ReadResult result;
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) {
    if (errno == ENOENT) return result;
    result.state = ReadState::Unreadable;
    result.problem = SystemReason(errno);
    return result;
  }
  if (S_ISLNK(st.st_mode)) {
    const QString written = WrittenPath(path);
    if (written.isEmpty()) {
      result.state = ReadState::Damaged;
      result.problem = QStringLiteral("it is a link that leads round in a loop");
      return result;
    }
    struct stat target {};
    if (::lstat(QFile::encodeName(written).constData(), &target) != 0 && errno == ENOENT) {
      return result;
    }
  }
  struct stat target {};
  if (::stat(name.constData(), &target) == 0 && S_ISREG(target.st_mode) &&
      target.st_size > kMaxSettingsBytes) {
    result.state = ReadState::TooLarge;
    result.device = target.st_dev;
    result.inode = target.st_ino;
    result.problem = QStringLiteral("it holds %1 MB, more than the %2 MB a settings file may hold")
                         .arg((target.st_size + (1 << 20) - 1) >> 20)
                         .arg(kMaxSettingsBytes >> 20);
    return result;
  }
  try {
    result.bytes = ReadRegularFile(path, kMaxSettingsBytes);
  } catch (const Failure& failure) {
    result.state = ReadState::Unreadable;
    result.problem = failure.description();
    return result;
  }
  result.layout = ScanLayout(result.bytes);
  result.state = ReadState::Read;
  return result;
}

// A file too large to read is left as it is: the other programs that share
// it may well read it. It is reported once in a run; after that every read
// of it gives the default and every write to it is passed over, as the
// report says, rather than giving the same report at each setting.
bool FirstReportOfTooLarge(const ReadResult& read) {
  static std::mutex mutex;
  static std::set<std::pair<dev_t, ino_t>> reported;
  const std::lock_guard<std::mutex> hold(mutex);
  return reported.insert({read.device, read.inode}).second;
}

[[noreturn]] void ReportTooLarge(const QString& path, const QString& problem) {
  throw Failure(QStringLiteral("The settings file %1 is not read (%2). It is left as it is for "
                               "the other programs that share it; until it is smaller, this "
                               "program starts with its default settings and stores none.")
                    .arg(Native(path), problem));
}

// A name beside the damaged file that says what it is and keeps it.
QString DamagedName(const QString& path) {
  const QString base =
      path + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
  QString candidate = base;
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
    candidate = base + QStringLiteral("-%1").arg(n);
  }
  return candidate;
}

// Moves a damaged file aside, once, and says so naming both files.
[[noreturn]] void MoveAside(const QString& path, const QString& problem) {
  const QString aside = DamagedName(path);
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The settings file %1 cannot be used (%2), and it could not be "
                                 "moved aside: %3. Settings are not stored until it is removed.")
                      .arg(Native(path), problem, SystemReason(error)));
  }
  throw Failure(QStringLiteral("The settings file %1 could not be read as it is (%2). It was "
                               "moved aside as %3, and a fresh settings file is started.")
                    .arg(Native(path), problem, Native(aside)));
}

// Holds the lock that Qt's settings classes take before they write the file:
// a file of the same name with ".lock" added, created and removed by
// QLockFile. So a write here and a write by another program of the maker
// never overlap, and neither loses the other's change.
class WriteLock {
 public:
  WriteLock(const QString& path, const QString& key) : lock_(path + QStringLiteral(".lock")) {
    if (lock_.tryLock(kLockWaitMs)) return;
    const QString reason =
        lock_.error() == QLockFile::LockFailedError
            ? QStringLiteral("another program has been writing it for more than %1 seconds")
                  .arg(kLockWaitMs / 1000)
            : QStringLiteral("its lock file %1 cannot be created")
                  .arg(Native(path + QStringLiteral(".lock")));
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be written: "
                                 "%3.")
                      .arg(key, Native(path), reason));
  }

 private:
  QLockFile lock_;
};

// Writes the bytes to a new file beside `target` and puts it in its place.
void Replace(const QString& target, const QByteArray& bytes, const QString& key) {
  const QString folder = QFileInfo(target).absolutePath();
  QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(target).fileName() +
                                      QStringLiteral(".XXXXXX"));
  auto fail = [&](int error) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be written: "
                                 "%3.")
                      .arg(key, Native(target), SystemReason(error)));
  };
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  struct Partial {
    int ticket;
    ~Partial() { ForgetPartialFile(ticket); }
  } partial{RememberPartialFile(QFile::decodeName(temp))};
  held.reset();
  struct stat old {};
  const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;
  ::fchmod(fd, existed ? old.st_mode & 07777 : 0600);
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  int error = 0;
  while (left > 0 && error == 0) {
    const ssize_t wrote = ::write(fd, p, static_cast<size_t>(left));
    if (wrote < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    p += wrote;
    left -= wrote;
  }
  // Other readers tell a changed file by its size and its time to the
  // millisecond: a new file of the same size within the same millisecond
  // would look unchanged to them, so its time is moved on past the old one.
  struct stat now {};
  if (error == 0 && existed && ::fstat(fd, &now) == 0) {
    auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    if (ms(now.st_mtim) <= ms(old.st_mtim)) {
      const qint64 next = ms(old.st_mtim) + 1;
      const timespec times[2] = {{0, UTIME_OMIT}, {next / 1000, (next % 1000) * 1000000}};
      ::futimens(fd, times);
    }
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.constData());
    fail(error);
  }
}

// --- What the last read found -------------------------------------------------
// The window's start asks for several settings one after another, and another
// program may have made the shared file tens of megabytes. The values of the
// section the last read consulted are kept with what identifies the file's
// content (its inode, size and times), so that the next settings of that
// section are read without reading the whole file again. Only a file whose
// change time lies well in the past is remembered: any later change to it, in
// place or by a new file put in its place, gives it a new change time, which
// no program can set back, even within the tick of the file system's clock.

constexpr qint64 kSettledNs = qint64(2) * 1000 * 1000 * 1000;
constexpr qsizetype kMostRememberedSections = 1000;
constexpr qsizetype kMostRememberedBytes = 64 * 1024;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// The identity of the regular file `path` leads to, if there is one.
std::optional<FileIdentity> IdentityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct RememberedSection {
  QString path;
  FileIdentity identity;
  IniLayout names;                       // every section's name, without its parts
  QString section;                       // the section whose values are kept
  std::map<QString, QByteArray> values;  // the bytes of each value, the last line's
};

std::mutex rememberedMutex;
std::optional<RememberedSection> remembered;

// The value of `name` as the remembered read gives it: nullopt when the file
// is not the one remembered or its section is not the one kept; otherwise
// the value's bytes, or nullopt inside for a key the file does not hold.
std::optional<std::optional<QByteArray>> RememberedValue(const QString& path, const QString& name) {
  const std::optional<FileIdentity> identity = IdentityOf(path);
  const std::lock_guard<std::mutex> hold(rememberedMutex);
  if (!identity || !remembered || remembered->path != path ||
      !(remembered->identity == *identity)) {
    return std::nullopt;
  }
  const auto* section = ConsultedSection(remembered->names, name);
  if (!section) return std::optional<QByteArray>();
  if (section->first != remembered->section) return std::nullopt;
  const auto value = remembered->values.find(name);
  if (value == remembered->values.end()) return std::optional<QByteArray>();
  return std::optional<QByteArray>(value->second);
}

// Keeps the values of the section that `name` consults in the bytes read,
// when the file was the same before and after the read and has settled.
void Remember(const QString& path, const std::optional<FileIdentity>& before,
              const QByteArray& bytes, const IniLayout& layout, const QString& name) {
  const std::optional<FileIdentity> after = IdentityOf(path);
  if (!before || !after || !(*before == *after)) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const qint64 changedNs = qint64(after->changed.tv_sec) * 1000000000 + after->changed.tv_nsec;
  const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
  if (nowNs - changedNs < kSettledNs) return;
  const auto* section = ConsultedSection(layout, name);
  if (!section || qsizetype(layout.sections.size()) > kMostRememberedSections) return;
  RememberedSection kept{path, *after, {}, section->first, {}};
  qsizetype total = 0;
  ForEachKeyLine(bytes, section->second, [&](const IniLine& line) {
    const QByteArrayView value =
        QByteArrayView(bytes).sliced(line.equals + 1, line.end - line.equals - 1);
    total += value.size();
    if (total <= kMostRememberedBytes) {
      kept.values[KeyOfLine(bytes, section->first, line)] = value.toByteArray();
    }
  });
  if (total > kMostRememberedBytes) return;
  for (const auto& each : layout.sections)
    kept.names.sections.emplace(each.first, std::vector<Block>());
  const std::lock_guard<std::mutex> hold(rememberedMutex);
  remembered = std::move(kept);
}

}  // namespace

QString SettingsFilePath(const QString& application) {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return base + '/' + application + '/' + application + ".ini";
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  // Read from the file as it is now: only what the file itself holds is
  // kept between calls, so a value that could not be stored is never read
  // back.
  const QString path = SettingsFilePath(application);
  const QString name = NormalizedKey(section + u'/' + key);
  if (!name.isEmpty()) {
    if (const auto value = RememberedValue(path, name)) {
      return *value ? TextOf(UnescapedValue(**value)) : defaultValue;
    }
  }
  const std::optional<FileIdentity> before = IdentityOf(path);
  const ReadResult read = ReadStore(path);
  if (read.state == ReadState::Damaged) MoveAside(path, read.problem);
  if (read.state == ReadState::TooLarge && FirstReportOfTooLarge(read)) {
    ReportTooLarge(path, read.problem);
  }
  if (read.state != ReadState::Read) return defaultValue;
  if (name.isEmpty()) return QString();
  Remember(path, before, read.bytes, read.layout, name);
  const std::optional<Found> found = FindKey(read.bytes, read.layout, name);
  return found ? TextOf(found->value) : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
  const QString path = SettingsFilePath(application);
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: the folder %2 cannot "
                                 "be created.")
                      .arg(key, Native(info.absolutePath())));
  }
  const WriteLock lock(path, key);
  ReadResult read = ReadStore(path);
  if (read.state == ReadState::Damaged) MoveAside(path, read.problem);
  if (read.state == ReadState::TooLarge) {
    if (FirstReportOfTooLarge(read)) ReportTooLarge(path, read.problem);
    return;  // the report said that nothing is stored
  }
  // A store that exists but cannot be read would be replaced by a file that
  // holds only this key; refuse instead, so no stored value is lost.
  if (read.state == ReadState::Unreadable) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be read (%3).")
                      .arg(key, Native(path), read.problem));
  }
  if (read.state == ReadState::Absent) read.layout = ScanLayout(read.bytes);  // no file: empty
  const QString name = NormalizedKey(section + u'/' + key);
  QByteArray bytes;
  switch (UpdatedBytes(read.bytes, read.layout, name, value, bytes)) {
    case Change::Unchanged:
      return;  // the file already holds this text
    case Change::Hidden:
      throw Failure(QStringLiteral("The setting \"%1\" could not be stored: in %2 a section "
                                   "whose name begins with \"%3\\\" hides the section [%3], so "
                                   "the value would not be read back.")
                        .arg(key, Native(path), section));
    case Change::Impossible:
      throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot take it "
                                   "without changing other settings in it.")
                        .arg(key, Native(path)));
    case Change::Changed:
      break;
  }
  // A link to the settings file stays a link: the file it leads to is
  // replaced, or created where the link leads to a free name.
  QString target = WrittenPath(path);
  if (target.isEmpty()) target = path;
  // A file the user made read-only is left as it is.
  struct stat st {};
  const QByteArray targetName = QFile::encodeName(target);
  if (::stat(targetName.constData(), &st) == 0 &&
      ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
       ::access(targetName.constData(), W_OK) != 0)) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be written: "
                                 "it is read-only.")
                      .arg(key, Native(target)));
  }
  Replace(target, bytes, key);
}

QString GetSetting(const SettingKey& key) {
  return GetSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
                    QLatin1String(key.name), QLatin1String(key.defaultValue));
}

void SaveSetting(const SettingKey& key, const QString& value) {
  SaveSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
              QLatin1String(key.name), value);
}

}  // namespace tabulon
