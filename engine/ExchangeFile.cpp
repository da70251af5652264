#include "engine/ExchangeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <mutex>
#include <set>

#include "engine/Failure.h"

namespace tabulon {

namespace {

std::mutex liveMutex;
std::set<QString>& Live() {
  static std::set<QString> live;
  return live;
}

void Register(const QString& path) {
  const std::lock_guard lock(liveMutex);
  Live().insert(path);
}

void RemoveFile(const QString& path) {
  QFile::remove(path);
  const std::lock_guard lock(liveMutex);
  Live().erase(path);
}

}  // namespace

ExchangeFile ExchangeFile::Write(const QString& text) {
  // QTemporaryFile creates the file exclusively, with a unique name, readable
  // and writable by the owner only.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tabulon-exchange-XXXXXX.txt"));
  file.setAutoRemove(false);
  if (!file.open()) {
    throw Failure(QStringLiteral("The exchange file in %1 cannot be created: %2.")
                      .arg(QDir::toNativeSeparators(QDir::tempPath()), file.errorString()));
  }
  ExchangeFile exchange(file.fileName());
  Register(exchange.path_);
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QByteArray bytes = text.toUtf8();
  bytes.append("\r\n", 2);
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString problem = file.errorString();
    file.close();
    throw Failure(
        QStringLiteral("The exchange file %1 cannot be written: %2.").arg(exchange.path_, problem));
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    throw Failure(QStringLiteral("The exchange file %1 cannot be written: %2.")
                      .arg(exchange.path_, file.errorString()));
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
  std::set<QString> live;
  {
    const std::lock_guard lock(liveMutex);
    live.swap(Live());
  }
  for (const QString& path : live) QFile::remove(path);
}

}  // namespace tabulon
