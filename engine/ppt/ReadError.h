#pragma once

#include <QString>

namespace tabulon::ppt {

// Why a compound file could not be read. The reader throws ReadError deep
// inside; the entry point turns it into a Failure that names the file.
enum class Problem {
  Damaged,            // detail says where
  PasswordProtected,  // encrypted presentation or encrypted package
  PowerPoint95,       // written by PowerPoint 95 or older
  NotAPresentation,   // a compound file with no PowerPoint document in it
  TooLarge,           // detail says what
  ReadFailed,         // the system could not read the file; detail says why
};

struct ReadError {
  Problem problem;
  QString detail;
};

[[noreturn]] inline void Damaged(QString where) {
  throw ReadError{Problem::Damaged, std::move(where)};
}

}  // namespace tabulon::ppt
