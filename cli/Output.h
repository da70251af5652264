#pragma once

#include <QByteArray>
#include <QString>

namespace tabulon::cli {

// The file the import writes to: standard output, or a file that replaces
// the old one only once it is written in full. Until then the text goes to a
// partial file beside it, which an interruption removes.
class Output {
 public:
  // `path` empty or "-": standard output. Without `replace` a file that
  // exists by the end is not replaced. `problem` is set to the line to print
  // when the file cannot be created.
  Output(const QString& path, bool replace, QString& problem);
  ~Output() { discard(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool toStandardOutput() const { return path_.isEmpty() || path_ == QLatin1String("-"); }
  QString name() const { return toStandardOutput() ? QStringLiteral("standard output") : path_; }

  // A write that fails names the system's reason ("No space left on
  // device").
  bool write(const QByteArray& bytes);

  // Puts the written file in place; false after a message when that fails.
  bool commit();

  // Removes the partial file; the old file stays as it was.
  void discard();

 private:
  void fail(const QString& reason);

  QString path_;
  bool replace_ = false;
  QByteArray partial_;
  int ticket_ = -1;
  int fd_ = -1;
  bool failed_ = false;
};

// The line told when no file could be read, so that a named output was not
// written: an old file at `path` stays as it was.
QString NothingReadLine(const QString& path);

}  // namespace tabulon::cli
