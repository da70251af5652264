#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tabulon {

// A failed step. Its description is what the error report shows on its first
// line: it names the file or object and the problem in plain words.
// Procedures without a report of their own let it travel to the calling step.
class Failure : public std::exception {
 public:
  explicit Failure(QString description)
      : description_(std::move(description)), utf8_(description_.toStdString()) {}

  const QString& description() const noexcept { return description_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString description_;
  std::string utf8_;
};

}  // namespace tabulon
