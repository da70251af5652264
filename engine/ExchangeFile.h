#pragma once

#include <QString>

#include "base/LeftoverFiles.h"

namespace tabulon {

// The file through which the run text reaches the spreadsheet's text opening:
// a new private file (mode 0600) with a unique name in the temporary folder
// (tabulon-exchange-PID-XXXXXX),
// holding the text as UTF-8 without a byte order mark, followed by one CR LF.
// The file is removed when the object goes (or earlier by remove()); every
// live one is also listed process-wide so that RemoveLiveExchangeFiles() can
// clear them when the program ends in the middle of a run.
class ExchangeFile {
 public:
  // Creates and writes the file. Throws Failure naming the file on error.
  static ExchangeFile Write(const QString& text);
  // The same for text already in UTF-8, which a run builds piece by piece
  // without holding the whole text twice.
  static ExchangeFile WriteUtf8(QByteArray utf8);

  ExchangeFile(ExchangeFile&& other) noexcept;
  ExchangeFile& operator=(ExchangeFile&& other) noexcept;
  ExchangeFile(const ExchangeFile&) = delete;
  ExchangeFile& operator=(const ExchangeFile&) = delete;
  ~ExchangeFile();

  const QString& path() const { return path_; }
  // Removes the file now; the object then holds no file.
  void remove();

 private:
  explicit ExchangeFile(QString path) : path_(std::move(path)) {}
  QString path_;
};

// Removes every exchange file of this process that is still on disk.
void RemoveLiveExchangeFiles();

}  // namespace tabulon
