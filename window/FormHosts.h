#pragma once

#include "engine/run/ImportRun.h"
#include "gather/Gather.h"

namespace tabulon {

class Form1;

// The window as the gathering handlers see it: its dialogs and its list.
class FormFileList final : public FileListHost {
 public:
  explicit FormFileList(Form1& form) : form_(form) {}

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
  Form1& form_;
};

// The window as the import run sees it: the list by position, the options
// and the separator text read at the moment the run asks, and the progress
// bar.
class FormImportHost final : public ImportHost {
 public:
  explicit FormImportHost(Form1& form) : form_(form) {}

  UserInterface& ui() override;
  Services& services() override;
  int entryCount() override;
  QString entryText(int position) override;
  bool singleSheet() override;
  SeparatorOptions separatorOptions() override;
  void fileStarted(int position, int count, const QString& path) override;
  void runFinished() override;
  void setBusy(bool busy) override;

 private:
  Form1& form_;
};

}  // namespace tabulon
