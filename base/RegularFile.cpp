/*
 * Opens and reads a path only once it is known to be a regular file. OpenRegularFile opens
 * non-blocking, checks the type with fstat, then clears O_NONBLOCK; IsReadableRegularFile and
 * ReadRegularFile build on it. Failures name the path and give the system's words or the kind of
 * thing found.
 */
#include "base/RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/Failure.h"
#include "base/FileName.h"

namespace tabulon {

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

QString KindOfFile(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return QStringLiteral("a folder");
    case S_IFIFO:
      return QStringLiteral("a named pipe");
    case S_IFSOCK:
      return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK:
      return QStringLiteral("a device");
    default:
      return QStringLiteral("a file");
  }
}

int OpenRegularFile(const QString& path) {
  const QByteArray name = FileNameBytes(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("%1 cannot be opened: %2.").arg(path, SystemReason(error)),
                  QString(), error);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The mode is taken before closing; after a failed fstat it stays zero, so KindOfFile says "a
    // file".
    const unsigned mode = st.st_mode;
    ::close(fd);
    throw Failure(
        QStringLiteral("%1 cannot be read: it is %2, not a file.").arg(path, KindOfFile(mode)));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

bool IsReadableRegularFile(const QString& path) {
  try {
    ::close(OpenRegularFile(path));
    return true;
  } catch (const Failure&) {
    return false;
  }
}

QByteArray ReadRegularFile(const QString& path, std::int64_t limit) {
  const int fd = OpenRegularFile(path);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  QByteArray bytes;
  struct stat st {};
  // If fstat fails, st_size stays 0 and the loop below reads the file in 64 KiB steps.
  if (::fstat(fd, &st) == 0 && st.st_size > limit) {
    throw Failure(QStringLiteral("%1 is larger than %2 bytes.").arg(path).arg(limit));
  }
  // One byte beyond the reported size means the end of the file is met without growing the buffer;
  // a file that grew since fstat is read on in 64 KiB steps.
  bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
  qsizetype have = 0;
  for (;;) {
    if (have == bytes.size()) {
      // The loop stops once more than limit bytes are held, so a file that keeps growing cannot be
      // read without end.
      if (have > limit) break;
      bytes.resize(have + 65536);
    }
    const ssize_t got = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw Failure(QStringLiteral("%1 cannot be read: %2.").arg(path, SystemReason(error)));
    }
    if (got == 0) break;
    have += got;
  }
  // Checked again after reading, for a file that grew past the limit after fstat.
  if (have > limit) {
    throw Failure(QStringLiteral("%1 is larger than %2 bytes.").arg(path).arg(limit));
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace tabulon
