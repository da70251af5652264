#include "engine/spreadsheet/SavedWorkbook.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <optional>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

void EnsurePrivateFolder(const QString& path) {
  const QByteArray name = FileNameBytes(path);
  struct stat st {};
  if (::stat(name.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw Failure(
        QStringLiteral("The results folder \"%1\" could not be created: a file of that name is in "
                       "the way.")
            .arg(path));
  }
  const QString parent = QFileInfo(path).path();
  if (parent != path) EnsurePrivateFolder(parent);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    const int error = errno;
    throw Failure(QStringLiteral("The results folder \"%1\" could not be created: %2.")
                      .arg(path, ErrnoText(error)));
  }
}

// Workbooks go only into a folder that is the user's own and that nobody else
// may write to, checked where links lead: otherwise another user could read
// them, or swap them for files of their own.
void CheckPrivateFolder(const QString& path) {
  struct stat st {};
  if (::stat(FileNameBytes(path).constData(), &st) != 0) {
    const int error = errno;
    throw Failure(
        QStringLiteral("The results folder %1 cannot be used: %2.").arg(path, ErrnoText(error)));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: it is %2, not a folder.")
                      .arg(path, KindOfFile(st.st_mode)));
  }
  if (st.st_uid != ::geteuid()) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: it belongs to another "
                                 "user. Remove it or the link that leads there.")
                      .arg(path));
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: other users may write "
                                 "to it. Make it writable by you alone (chmod go-w).")
                      .arg(path));
  }
}

bool LinkUnsupported(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
         error == EXDEV || error == EMLINK;
}

// Gives the finished temporary file `temp` the name `target` unless a file of
// that name exists. Returns false when one exists; throws on other errors.
bool PublishExclusively(const QString& temp, const QString& target) {
  const QByteArray from = FileNameBytes(temp);
  const QByteArray to = FileNameBytes(target);
  if (::link(from.constData(), to.constData()) == 0) {
    ::unlink(from.constData());
    return true;
  }
  int error = errno;
  if (error == EEXIST) return false;
  if (LinkUnsupported(error)) {
    // Without hard links: reserve the name, then move the file onto it.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd >= 0) {
      ::close(fd);
      if (::rename(from.constData(), to.constData()) == 0) return true;
      error = errno;
      ::unlink(to.constData());
    } else {
      error = errno;
    }
  }
  throw Failure(QStringLiteral("The workbook could not be saved as \"%1\": %2.")
                    .arg(target, ErrnoText(error)));
}

}  // namespace

QString ResultsFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.cache");
  }
  const QString folder = QDir::cleanPath(base + QStringLiteral("/Tabulon/results"));
  EnsurePrivateFolder(folder);
  CheckPrivateFolder(folder);
  return folder;
}

QString SaveWorkbook(const Workbook& book, const QString& chosen, bool overwrite) {
  const QString folder = chosen.isEmpty() ? ResultsFolder() : FolderOfFile(chosen);
  QByteArray pattern =
      FileNameBytes(folder + QStringLiteral("/") + QLatin1String(kPartialWorkbookPrefix) +
                    QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The workbook could not be written in the folder %1: %2.")
                      .arg(folder, ErrnoText(error)));
  }
  if (!chosen.isEmpty()) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  ::close(fd);
  const QString temp = FileNameFromBytes(pattern);
  // An interrupted program removes the unfinished workbook on its way out.
  struct Partial {
    int ticket;
    ~Partial() { ForgetPartialFile(ticket); }
  } partial{RememberPartialFile(temp)};
  held.reset();
  QString saved;
  try {
    try {
      WriteWorkbookFile(book, temp);
    } catch (const Failure& failure) {
      // The user knows the workbook by the name it was to get, not by the
      // temporary one.
      QString description = failure.description();
      description.replace(temp, chosen.isEmpty() ? QStringLiteral("in %1").arg(folder) : chosen);
      throw Failure(description);
    }
    if (chosen.isEmpty()) {
      for (int n = 1; saved.isEmpty(); ++n) {
        const QString name = folder + QStringLiteral("/Book%1.xlsx").arg(n);
        if (PublishExclusively(temp, name)) saved = name;
      }
    } else if (overwrite) {
      // Only a file is replaced: a device, a pipe, a folder or a link named as
      // the output stays what it is.
      struct stat st {};
      if (::lstat(FileNameBytes(chosen).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw Failure(QStringLiteral("The workbook was not saved: %1 is %2, not a file, and only "
                                     "a file is replaced.")
                          .arg(chosen, S_ISLNK(st.st_mode) ? QStringLiteral("a link")
                                                           : KindOfFile(st.st_mode)));
      }
      if (::rename(pattern.constData(), FileNameBytes(chosen).constData()) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("The workbook could not be saved as \"%1\": %2.")
                          .arg(chosen, ErrnoText(error)));
      }
      saved = chosen;
    } else if (PublishExclusively(temp, chosen)) {
      saved = chosen;
    } else {
      throw Failure(QStringLiteral("The workbook was not saved: the file \"%1\" already exists.")
                        .arg(chosen));
    }
  } catch (...) {
    ::unlink(pattern.constData());
    throw;
  }
  return saved;
}

}  // namespace tabulon
