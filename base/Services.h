#pragma once

#include <QDate>
#include <QPoint>
#include <QString>
#include <functional>

namespace tabulon {

// What the program asks of the desktop it runs on. Start-up passes the
// desktop's own to the window and the import run; the command-line driver
// passes its own; tests pass one fake (tests/support/FakeServices.h) that
// records each request instead of reaching the desktop.
class Services {
 public:
  virtual ~Services() = default;

  // Opens a workbook that was just written in the user's spreadsheet
  // program. False when no program could be asked to; a program that fails
  // later is the implementation's to report.
  virtual bool openWorkbook(const QString& path) = 0;
  // Puts copied cells on the system clipboard as text. `text` is only asked
  // for when there is a clipboard to put it on.
  virtual void copyToClipboard(const std::function<QString()>& text) = 0;
  // Shows a folder in the desktop's file manager.
  virtual void showFolder(const QString& folder) = 0;
  // Today's date, for the date fields of slides.
  virtual QDate today() = 0;
  // Where the pointer is on the screen.
  virtual QPoint pointerPosition() = 0;
  // Ends the program (the window was closed).
  virtual void endProgram() = 0;
};

}  // namespace tabulon
