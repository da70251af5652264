#pragma once

#include "engine/run/ImportRun.h"
#include "gather/Gather.h"

namespace tabulon {

class MainWindow;

// The window as the gathering handlers see it: its dialogs and its list.
class WindowFileList final : public FileListHost {
 public:
  explicit WindowFileList(MainWindow& window) : window_(window) {}

  UserInterface& ui() override;
  Services& services() override;
  QStringList chooseFiles(const QString& title, const QStringList& filters) override;
  std::optional<QString> askText(const QString& title, const QString& label,
                                 const QString& defaultText) override;
  QString chooseFolder(const QString& title, const QString& startFolder) override;
  void addPath(const QString& path) override;
  int entryCount() override;
  QString entryText(int position) override;
  void setBusy(bool busy) override;

 private:
  MainWindow& window_;
};

// The window as the import run sees it: the list by position, the options
// and the separator text read at the moment the run asks, and the progress
// bar.
class WindowImportHost final : public ImportHost {
 public:
  explicit WindowImportHost(MainWindow& window) : window_(window) {}

  UserInterface& ui() override;
  Services& services() override;
  int entryCount() override;
  QString entryText(int position) override;
  bool singleSheet() override;
  ColumnSplit columnSplit() override;
  Include include() override;
  void fileStarted(int position, int count, const QString& path) override;
  void runFinished() override;
  void setBusy(bool busy) override;

 private:
  MainWindow& window_;
};

}  // namespace tabulon
