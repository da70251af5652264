#include "engine/spreadsheet/DelimitedText.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/Failure.h"
#include "base/FileName.h"

namespace tabulon {

namespace {

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code
// points beyond U+10FFFF).
bool IsValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += extra + 1;
  }
  return true;
}

std::string ReadWholeFile(const QString& path) {
  const QByteArray name = FileNameBytes(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The text file \"%1\" could not be opened: %2.")
                      .arg(path, ErrnoText(error)));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Failure(
        QStringLiteral("The text file \"%1\" could not be opened: it is not a file.").arg(path));
  }
  std::string text;
  // One byte more than the file holds, so that reading up to its end needs no
  // second, larger buffer.
  text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(text.size() + 65536);  // the file grew
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw Failure(QStringLiteral("The text file \"%1\" could not be read: %2.")
                        .arg(path, ErrnoText(error)));
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  text.resize(have);
  return text;
}

}  // namespace

std::shared_ptr<const CellGrid> ReadDelimitedText(const QString& path, QChar delimiter) {
  if (delimiter.isNull() || delimiter == u'\r' || delimiter == u'\n' || delimiter.isSurrogate()) {
    throw Failure(
        QStringLiteral("The text file \"%1\" cannot be opened with that delimiter.").arg(path));
  }
  const QString cut = delimiter;
  // Every character is text, a U+FEFF at the start included: the exchange
  // file has no byte order mark, so one there is the text's own.
  std::string text = ReadWholeFile(path);
  if (!IsValidUtf8(text)) {
    // Bytes that are not UTF-8 become replacement characters.
    QByteArray fixed = TextFromUtf8(text).toUtf8();
    text.assign(fixed.constData(), static_cast<std::size_t>(fixed.size()));
  }
  const QByteArray cutUtf8 = cut.toUtf8();
  std::shared_ptr<const CellGrid> grid = CellGrid::Parse(
      std::move(text), std::string(cutUtf8.constData(), static_cast<std::size_t>(cutUtf8.size())),
      path);
  return grid;
}

}  // namespace tabulon
