#pragma once

#include <QString>
#include <utility>

#include "base/UserInterface.h"

namespace tabulon {

// One run of a reporting procedure. Each step carries its line number; when a
// step fails, the error report names the procedure and that line, and the
// procedure goes on with the next step. The failed step's partial results stay
// as they are, and every later failure is reported again.
//
// A called procedure without a report of its own simply throws: its failure
// arrives here as a failure of the calling step, with the calling step's line.
class Procedure {
 public:
  Procedure(UserInterface& ui, QString procedureText)
      : ui_(ui), procedureText_(std::move(procedureText)) {}

  // Runs the step numbered `line`.
  template <typename Work>
  void Step(int line, Work&& work) {
    line_ = line;
    try {
      std::forward<Work>(work)();
    } catch (...) {
      ReportCurrentFailure();
    }
  }

  // A numbered test that guards the steps after it. A test that fails leads
  // into the steps it guards, so a failure reads as true.
  template <typename Check>
  bool Test(int line, Check&& test) {
    line_ = line;
    try {
      return static_cast<bool>(std::forward<Check>(test)());
    } catch (...) {
      ReportCurrentFailure();
      return true;
    }
  }

  // A step whose result goes into `target`; on failure the target keeps the
  // value it had.
  template <typename T, typename Work>
  void Assign(int line, T& target, Work&& work) {
    Step(line, [&] { target = std::forward<Work>(work)(); });
  }

  int line() const { return line_; }
  int reports() const { return reports_; }
  UserInterface& ui() { return ui_; }

  // Reports the failure that is being handled, quoting the current line.
  void ReportCurrentFailure();

  // The description of the failure that is being handled.
  static QString CurrentFailureDescription();
  // The file the failure that is being handled is about, as its caller
  // named it; empty when it names none.
  static QString CurrentFailureSubject();

 private:
  UserInterface& ui_;
  QString procedureText_;
  int line_ = 0;
  int reports_ = 0;
};

}  // namespace tabulon
