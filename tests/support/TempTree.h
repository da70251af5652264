#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <stdexcept>

namespace tabulon::test {

// A real folder tree in a temporary folder, built from relative paths.
class TempTree {
 public:
  explicit TempTree(const QString& base = QDir::tempPath())
      : dir_(base + QStringLiteral("/tree-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
  }
  // Removes the tree first with calls relative to open folders, so that
  // paths beyond the system's path limit go too.
  ~TempTree() {
    const QByteArray base = root().toUtf8();
    RemoveAt(AT_FDCWD, base.constData());
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  QString root() const { return dir_.path(); }
  QString path(const QString& relative) const { return root() + u'/' + relative; }

  // Makes the folders of `relative` and an empty file at its end.
  void file(const QString& relative) const {
    const QString full = path(relative);
    QDir().mkpath(full.section(u'/', 0, -2));
    fileBytes(full.toUtf8());
  }
  void folder(const QString& relative) const { QDir().mkpath(path(relative)); }
  void link(const QString& relative, const QString& target) const {
    const QString full = path(relative);
    QDir().mkpath(full.section(u'/', 0, -2));
    if (symlink(target.toUtf8().constData(), full.toUtf8().constData()) != 0) {
      throw std::runtime_error("cannot make a link");
    }
  }
  // A name given as raw bytes (possibly not UTF-8) inside `parent`.
  void rawFile(const QString& parent, const QByteArray& name) const {
    fileBytes(path(parent).toUtf8() + '/' + name);
  }
  void rawFolder(const QString& parent, const QByteArray& name) const {
    mkdir((path(parent).toUtf8() + '/' + name).constData(), 0755);
  }

  static void fileBytes(const QByteArray& path) {
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make a file: " + path.toStdString());
    close(fd);
  }

 private:
  static void RemoveAt(int parentFd, const char* name) {
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      unlinkat(parentFd, name, 0);
      return;
    }
    DIR* dir = fdopendir(fd);
    while (const dirent* entry = readdir(dir)) {
      const QByteArray child(entry->d_name);
      if (child != "." && child != "..") RemoveAt(fd, child.constData());
    }
    closedir(dir);
    unlinkat(parentFd, name, AT_REMOVEDIR);
  }

  QTemporaryDir dir_;
};

}  // namespace tabulon::test
