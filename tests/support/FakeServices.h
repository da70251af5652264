#pragma once

#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "base/Services.h"

namespace tabulon::test {

// The desktop as tests see it: every request is recorded instead of reaching
// a clipboard, a spreadsheet program or a file manager. The answers can be
// set beforehand.
class FakeServices final : public Services {
 public:
  bool openWorkbook(const QString& path) override {
    opened << path;
    if (onOpen) onOpen(path);
    return opens;
  }
  void copyToClipboard(const std::function<QString()>& text) override {
    clipboard = text();
    ++copies;
  }
  void showFolder(const QString& folder) override { shownFolders << folder; }
  QDate today() override { return date; }
  QPoint pointerPosition() override { return pointer; }
  void endProgram() override { ++ends; }

  // What was asked.
  QStringList opened;
  QString clipboard;
  int copies = 0;
  QStringList shownFolders;
  int ends = 0;

  // The answers.
  bool opens = true;                           // whether openWorkbook succeeds
  std::function<void(const QString&)> onOpen;  // runs at each opening
  QDate date = QDate(2024, 1, 2);
  QPoint pointer;
};

}  // namespace tabulon::test
