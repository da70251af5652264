#pragma once

#include <QString>

namespace tabulon {

struct ErrorReport;

// What the engine needs from whoever drives it: the window shows message
// boxes, the command-line driver writes to standard error. Boxes that name no
// title of their own carry the application title.
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // The title of every box and prompt that gives none of its own.
  virtual QString applicationTitle() const = 0;

  // A box with the text, no icon and one OK button.
  virtual void message(const QString& title, const QString& text) = 0;

  // A box with Yes and No buttons and no icon; true for Yes.
  virtual bool askYesNo(const QString& title, const QString& text) = 0;

  // The one error report: "Application Error", warning icon, one OK button,
  // and the report's text.
  virtual void errorReport(const ErrorReport& report) = 0;

  // Lets pending window events run (the event pump).
  virtual void processEvents() = 0;
};

}  // namespace tabulon
