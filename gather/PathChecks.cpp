#include "gather/PathChecks.h"

#include <sys/stat.h>

#include "base/FileName.h"

namespace tabulon {

namespace {

constexpr QChar kSeparator = u'/';

bool IsValidUtf8(const char* s, qsizetype length) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  qsizetype i = 0;
  while (i < length) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, minimum = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, minimum = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, minimum = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= length) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned next = p[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Every control character lies in the Basic Multilingual Plane and is no
// surrogate, so the UTF-16 units can be checked one by one.
bool IsControl(char16_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st;
  return stat(FileNameBytes(path).constData(), &st) == 0;
}

bool IsFolder(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat st;
  return stat(FileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOpenableFile(const QString& path) {
  if (path.isEmpty()) return false;
  // Opening a path without read or write access succeeds exactly when the
  // path resolves, which is what stat tells, in one call. Only a regular file
  // counts: a named pipe, a socket or a device would make the import wait for
  // bytes that never come.
  struct stat st;
  return stat(FileNameBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString NormalizePath(const QString& path) {
  if (!path.contains(QStringLiteral("//"))) return path;
  QString out;
  out.reserve(path.size());
  qsizetype i = 0;
  const qsizetype n = path.size();
  if (n > 0 && path[0] == kSeparator) {
    while (i < n && path[i] == kSeparator) ++i;
    out += kSeparator;
  }
  while (i < n) {
    if (path[i] == kSeparator && i + 1 < n && path[i + 1] == kSeparator) {
      out += kSeparator;
      i += 2;
    } else {
      out += path[i++];
    }
  }
  return out;
}

bool HasUnsafeChars(const QByteArray& name) {
  if (!IsValidUtf8(name.constData(), name.size())) return true;
  return HasUnsafeChars(QString::fromUtf8(name));
}

bool HasUnsafeChars(QStringView name) {
  for (const QChar c : name) {
    if (IsControl(c.unicode())) return true;
  }
  return false;
}

}  // namespace tabulon
