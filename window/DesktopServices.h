#pragma once

#include "base/Services.h"

namespace tabulon {

// The desktop the window runs on: the system clipboard, the user's
// spreadsheet program and file manager, the system clock, the pointer, and
// the application's event loop.
class DesktopServices final : public Services {
 public:
  // Hands the workbook to the desktop's program for it and goes on at once;
  // a program that cannot open it is reported when it has ended.
  bool openWorkbook(const QString& path) override;
  void copyToClipboard(const std::function<QString()>& text) override;
  void showFolder(const QString& folder) override;
  QDate today() override;
  QPoint pointerPosition() override;
  void endProgram() override;
};

}  // namespace tabulon
