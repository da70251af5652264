#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tabulon {

// A failed step. Its description is what the error report shows on its first
// line: it names the file or object and the problem in plain words.
// Procedures without a report of their own let it travel to the calling step.
//
// A failure about one file also carries that file as its subject, in the form
// the caller gave it (a list entry, a command-line argument), so that a front
// end can name the file in its own words without reading the description.
class Failure : public std::exception {
 public:
  explicit Failure(QString description, QString subject = QString(), int systemError = 0)
      : description_(std::move(description)),
        subject_(std::move(subject)),
        utf8_(description_.toStdString()),
        systemError_(systemError) {}

  const QString& description() const noexcept { return description_; }
  // The file the failure is about, as the caller named it; empty when it is
  // about no one file.
  const QString& subject() const noexcept { return subject_; }
  const char* what() const noexcept override { return utf8_.c_str(); }
  // The system's error number when a call the system refused is the whole
  // failure (EMFILE: no descriptor was free), so that a caller may try again;
  // 0 otherwise.
  int systemError() const noexcept { return systemError_; }

 private:
  QString description_;
  QString subject_;
  std::string utf8_;
  int systemError_ = 0;
};

}  // namespace tabulon
