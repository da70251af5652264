/*
 * Writes the result to standard output or to a partial file beside the named one. Commit syncs and
 * closes that file, then renames or links it onto the name. The partial file is registered for
 * removal when it is created; discard, which fail and the destructor also run, unlinks it and
 * drops that registration. After one failure, told once, write and commit return false.
 */
#include "cli/Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/FileName.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"
#include "cli/Console.h"

namespace tabulon::cli {

Output::Output(const QString& path, bool replace, QString& problem)
    : path_(path), replace_(replace) {
  if (toStandardOutput()) return;
  const QString folder = FolderOfFile(path);
  // The partial file sits beside the target, so the final rename stays on one file system;
  // mkostemp fills in the X's.
  partial_ = FileNameBytes(folder + QStringLiteral("/") + QLatin1String(kPartialWorkbookPrefix) +
                           QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  {
    const SignalsHeld held;
    fd_ = ::mkostemp(partial_.data(), O_CLOEXEC);
    if (fd_ >= 0) ticket_ = RememberPartialFile(FileNameFromBytes(partial_));
  }
  if (fd_ < 0) {
    problem = QStringLiteral("tabulon-import: %1: cannot be written in %2: %3")
                  .arg(path, folder, SystemReason(errno));
    partial_.clear();
    return;
  }
  // umask is read by setting it, then set back at once. mkostemp made the file 0600, so with umask
  // 022 it becomes 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

bool Output::write(const QByteArray& bytes) {
  if (failed_) return false;
  if (toStandardOutput()) {
    failed_ = !WriteStandardOutput(bytes);
    return !failed_;
  }
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // At most 1 GiB is written per call. A short write loops on, EINTR retries, and a zero return
    // is told as ENOSPC.
    const ssize_t wrote = ::write(fd_, p, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      fail(SystemReason(wrote < 0 ? errno : ENOSPC));
      return false;
    }
    p += wrote;
    left -= wrote;
  }
  return true;
}

bool Output::commit() {
  if (failed_) return false;
  if (toStandardOutput()) return FinishStandardOutput();
  if (::fsync(fd_) != 0) {
    fail(SystemReason(errno));
    return false;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) {
    fail(SystemReason(errno));
    return false;
  }
  // With --force the partial file is renamed over the target. Without it, the file is linked,
  // which fails with EEXIST when the name exists.
  const QByteArray target = FileNameBytes(path_);
  // Without --force a file that appeared meanwhile is not replaced either.
  bool placed = replace_ ? ::rename(partial_.constData(), target.constData()) == 0
                         : ::link(partial_.constData(), target.constData()) == 0;
  if (!placed && !replace_ && errno != EEXIST) {
    // Without hard links: reserve the name, then move the file onto it.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      placed = ::rename(partial_.constData(), target.constData()) == 0;
      if (!placed) {
        const int error = errno;
        ::unlink(target.constData());
        errno = error;
      }
    }
  }
  if (!placed) {
    fail(errno == EEXIST ? QStringLiteral("exists; use --force to replace it")
                         : SystemReason(errno));
    return false;
  }
  // After rename the partial name is gone; after link, this unlinks the file's second name.
  discard();
  return true;
}

void Output::discard() {
  if (partial_.isEmpty()) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(partial_.constData());
  ForgetPartialFile(ticket_);
  partial_.clear();
}

void Output::fail(const QString& reason) {
  if (!failed_) PrintLine(QStringLiteral("tabulon-import: %1: %2").arg(path_, reason));
  failed_ = true;
  discard();
}

QString NothingReadLine(const QString& path) {
  return QStringLiteral("tabulon-import: %1: not written, as no file could be read").arg(path);
}

}  // namespace tabulon::cli
