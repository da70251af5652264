/*
 * Converts between the bytes the system gives for a file name and the QString the program holds it
 * in. FileNameFromBytes checks UTF-8 one character at a time with CharacterLength and keeps each
 * byte outside well-formed UTF-8 as U+DC00 + byte. FileNameBytes turns those lone surrogates back
 * into their bytes. HoldsRawBytes and DisplayName both find lone surrogates through
 * IsLoneSurrogateAt. AbsoluteFileName and FolderOfFile build paths asking the system only for the
 * current folder, and TextFromUtf8 decodes text while keeping a leading byte order mark.
 */
#include "base/FileName.h"

#include <unistd.h>

#include <QChar>
#include <QDir>
#include <QStringDecoder>
#include <cerrno>
#include <vector>

namespace tabulon {

namespace {

// A byte below 0x80 is always a whole character, so only U+DC80 to U+DCFF ever stand for bytes.
constexpr char16_t kRawByteBase = 0xDC00;

// The length of the well-formed UTF-8 character at p[0], or 0.
int CharacterLength(const unsigned char* p, qsizetype left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  const auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so they start no character.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(p[1]) || !cont(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] > 0x9F) return 0;  // a surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// A high surrogate is lone without a low one right after it; a low one is lone without a high one
// right before it.
bool IsLoneSurrogateAt(QStringView s, qsizetype i) {
  const QChar c = s[i];
  if (c.isHighSurrogate()) return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
  if (c.isLowSurrogate()) return i == 0 || !s[i - 1].isHighSurrogate();
  return false;
}

}  // namespace

QString FileNameFromBytes(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  // One byte gives at most one UTF-16 unit and a four-byte character gives two, so the name never
  // outgrows the byte count.
  QString name(size, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(name.data());
  qsizetype units = 0;
  for (qsizetype i = 0; i < size;) {
    const int length = CharacterLength(p + i, size - i);
    if (length == 0) {
      out[units++] = char16_t(kRawByteBase + p[i]);
      ++i;
      continue;
    }
    char32_t code = 0;
    switch (length) {
      case 1:
        code = p[i];
        break;
      case 2:
        code = char32_t(p[i] & 0x1F) << 6 | (p[i + 1] & 0x3F);
        break;
      case 3:
        code = char32_t(p[i] & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
        break;
      default:
        code = char32_t(p[i] & 0x07) << 18 | char32_t(p[i + 1] & 0x3F) << 12 |
               char32_t(p[i + 2] & 0x3F) << 6 | (p[i + 3] & 0x3F);
        break;
    }
    // Example: F0 9F 98 80 decodes to 0x1F600, which is stored as D83D DE00.
    if (code >= 0x10000) {
      out[units++] = QChar::highSurrogate(code);
      out[units++] = QChar::lowSurrogate(code);
    } else {
      out[units++] = char16_t(code);
    }
    i += length;
  }
  name.truncate(units);
  return name;
}

QByteArray FileNameBytes(QStringView name) {
  QByteArray bytes;
  // Each unit gives at most three bytes; a surrogate pair gives four bytes for two units.
  bytes.reserve(name.size() * 3);
  auto put = [&bytes](char32_t v) {
    if (v < 0x80) {
      bytes += char(v);
    } else if (v < 0x800) {
      bytes += char(0xC0 | (v >> 6));
      bytes += char(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
      bytes += char(0xE0 | (v >> 12));
      bytes += char(0x80 | ((v >> 6) & 0x3F));
      bytes += char(0x80 | (v & 0x3F));
    } else {
      bytes += char(0xF0 | (v >> 18));
      bytes += char(0x80 | ((v >> 12) & 0x3F));
      bytes += char(0x80 | ((v >> 6) & 0x3F));
      bytes += char(0x80 | (v & 0x3F));
    }
  };
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    // A pair is tested first, so that its low half is never taken for a raw byte.
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      put(QChar::surrogateToUcs4(c, name[i + 1].unicode()));
      ++i;
    } else if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF) {
      bytes += char(c - kRawByteBase);
    } else if (QChar::isSurrogate(c)) {
      put(0xFFFD);
    } else {
      put(c);
    }
  }
  return bytes;
}

bool HoldsRawBytes(QStringView name) {
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (IsLoneSurrogateAt(name, i)) return true;
  }
  return false;
}

QString DisplayName(QStringView name) {
  QString shown = name.toString();
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (IsLoneSurrogateAt(shown, i)) shown[i] = QChar(QChar::ReplacementCharacter);
  }
  return shown;
}

QString AbsoluteFileName(const QString& path) {
  // An absolute path is only cleaned; the current folder is fetched only for a relative one.
  if (path.startsWith(u'/')) return QDir::cleanPath(path);
  // The current folder as the system gives it, which need not be UTF-8.
  std::vector<char> buffer(4096);
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096 up to
  // 2 MiB. Any other error, or a longer folder, returns the path cleaned but still relative.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return QDir::cleanPath(path);
    buffer.resize(buffer.size() * 2);
  }
  // The folder's bytes go through FileNameFromBytes, so a folder that is not UTF-8 keeps its
  // bytes.
  return QDir::cleanPath(FileNameFromBytes(buffer.data()) + u'/' + path);
}

QString FolderOfFile(const QString& path) {
  const QString full = AbsoluteFileName(path);
  const qsizetype slash = full.lastIndexOf(u'/');
  // slash <= 0 means there is no slash, or only the leading one: "/a" gives "/", and "/x/y" gives
  // "/x".
  return slash <= 0 ? QStringLiteral("/") : full.left(slash);
}

QString TextFromUtf8(std::string_view utf8) {
  const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
  // Without a leading mark, fromUtf8 gives the same characters; the decoder is needed only to keep
  // the mark.
  if (!bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes);
  // The decoder keeps the mark that begins the text as a character.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

}  // namespace tabulon
