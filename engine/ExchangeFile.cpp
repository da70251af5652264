#include "engine/ExchangeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

std::mutex liveMutex;
// Every live exchange file, with its ticket in the table that a signal
// handler clears.
std::map<QString, int>& Live() {
  static std::map<QString, int> live;
  return live;
}

void Register(const QString& path) {
  const int ticket = RememberPartialFile(path);
  const std::lock_guard lock(liveMutex);
  Live().emplace(path, ticket);
}

// The temporary folder as the system names it (TMPDIR, else /tmp), which
// need not be UTF-8.
QString TemporaryFolder() {
  const QByteArray set = qgetenv("TMPDIR");
  if (set.isEmpty()) return QStringLiteral("/tmp");
  QString folder = QDir::cleanPath(FileNameFromBytes(set));
  if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

void Unlink(const QString& path) {
  ::unlink(FileNameBytes(path).constData());
}

void RemoveFile(const QString& path) {
  Unlink(path);
  const std::lock_guard lock(liveMutex);
  const auto it = Live().find(path);
  if (it != Live().end()) {
    ForgetPartialFile(it->second);
    Live().erase(it);
  }
}

}  // namespace

ExchangeFile ExchangeFile::Write(const QString& text) {
  return WriteUtf8(text.toUtf8());
}

ExchangeFile ExchangeFile::WriteUtf8(QByteArray utf8) {
  // mkstemp creates the file exclusively, with a unique name, readable and
  // writable by the owner only. The process id in the name lets a later start
  // tell the files of a program that no longer runs.
  const QString folder = TemporaryFolder();
  QByteArray pattern =
      FileNameBytes(folder + QStringLiteral("/") + QLatin1String(kExchangeFilePrefix) +
                    QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("the exchange file in %1 could not be created: %2.")
                      .arg(QDir::toNativeSeparators(folder), SystemReason(error)));
  }
  ExchangeFile exchange(FileNameFromBytes(pattern));
  Register(exchange.path_);
  held.reset();
  utf8.append("\r\n", 2);
  const char* p = utf8.constData();
  qsizetype left = utf8.size();
  int error = 0;
  while (left > 0) {
    const ssize_t wrote = ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    p += wrote;
    left -= wrote;
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    // The partial file goes with `exchange`.
    throw Failure(QStringLiteral("the exchange file %1 could not be written: %2.")
                      .arg(exchange.path_, SystemReason(error)));
  }
  return exchange;
}

ExchangeFile::ExchangeFile(ExchangeFile&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

ExchangeFile& ExchangeFile::operator=(ExchangeFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

ExchangeFile::~ExchangeFile() {
  remove();
}

void ExchangeFile::remove() {
  if (path_.isEmpty()) return;
  RemoveFile(path_);
  path_.clear();
}

void RemoveLiveExchangeFiles() {
  std::map<QString, int> live;
  {
    const std::lock_guard lock(liveMutex);
    live.swap(Live());
  }
  for (const auto& [path, ticket] : live) {
    Unlink(path);
    ForgetPartialFile(ticket);
  }
}

}  // namespace tabulon
