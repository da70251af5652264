#pragma once

#include <QString>
#include <utility>

namespace tabulon {

// Why a presentation could not be read: a code and a detail, the same for
// every reader (zip packages, their XML parts, compound files, PowerPoint
// records). Readers throw ReadError where they find the problem; the entry
// points that name the file (ReadPresentation, ReadPresentationBytes, and
// ReadCompoundBytes, which tests, fuzzing and benchmarks use) turn it into
// the user's message with DescribeReadError, and nowhere else is that message
// made.
enum class ReadProblem {
  Damaged,            // "FILE is damaged: DETAIL."  detail: what is wrong
  DamagedOrCutShort,  // "FILE is damaged or cut short (DETAIL)."  detail: where
  PasswordProtected,  // "FILE is password-protected and cannot be read."
  RightsManaged,      // "FILE is rights-managed and cannot be read."
  PowerPoint95,       // "FILE was saved by PowerPoint 95 or older, ..."
  NotAPresentation,   // "FILE is not a presentation: DETAIL."
  Unsupported,        // "FILE uses DETAIL that cannot be read."
  TooLarge,           // "FILE is too large to read: DETAIL." (or without detail)
  OpenFailed,         // "FILE cannot be opened: DETAIL."
  ReadFailed,         // "FILE cannot be read: DETAIL."  detail: the system's reason
};

struct ReadError {
  ReadProblem problem;
  QString detail;
};

[[noreturn]] inline void ThrowReadError(ReadProblem problem, QString detail = {}) {
  throw ReadError{problem, std::move(detail)};
}

// A file that breaks its format at `where` (in the format's own words).
[[noreturn]] inline void Damaged(QString where) {
  ThrowReadError(ReadProblem::DamagedOrCutShort, std::move(where));
}

// The user's message: plain words first, naming the file, ending in a full
// stop; where the file went wrong only as the detail.
QString DescribeReadError(const QString& file, const ReadError& error);

// The user's message for a file whose reading ran out of memory: "FILE cannot
// be read: Out of memory." Made only once what the reading held is let go.
QString DescribeOutOfMemory(const QString& file);

}  // namespace tabulon
