#pragma once

#include <unistd.h>

#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "base/ErrorReport.h"
#include "base/Services.h"
#include "base/UserInterface.h"
#include "cli/Arguments.h"
#include "cli/Console.h"
#include "engine/run/ImportRun.h"

namespace tabulon::cli {

// What the command offers of the desktop: a workbook written to the results
// folder is announced on standard output and opened as --open asks; there is
// no clipboard, no file manager and no pointer.
class CommandServices final : public Services {
 public:
  explicit CommandServices(std::function<void(const QString&)> handedOver)
      : handedOver_(std::move(handedOver)) {}
  bool openWorkbook(const QString& path) override {
    if (handedOver_) handedOver_(path);
    return true;
  }
  void copyToClipboard(const std::function<QString()>&) override {}
  void showFolder(const QString&) override {}
  QDate today() override { return QDate::currentDate(); }
  QPoint pointerPosition() override { return {}; }
  void endProgram() override {}

 private:
  std::function<void(const QString&)> handedOver_;
};

// The front end of the import run for the workbook, and of the folder walk:
// failures become lines on standard error, each naming its file as the user
// gave it; progress is shown when standard error is a terminal.
class CliHost final : public ImportHost, public UserInterface {
 public:
  CliHost(QStringList files, const ImportOptions& options,
          std::function<void(const QString&)> handedOver = {})
      : files_(std::move(files)),
        options_(options),
        services_(std::move(handedOver)),
        progress_(isatty(STDERR_FILENO) == 1) {}

  // UserInterface
  QString applicationTitle() const override { return QStringLiteral("Tabulon"); }
  void message(const QString&, const QString& text) override { PrintLine(FailureLine(text)); }
  bool askYesNo(const QString&, const QString& text) override {
    // Nobody answers a question here: proceed, as a user who said Yes.
    PrintLine(FailureLine(text));
    return true;
  }
  void errorReport(const ErrorReport& report) override {
    // The failure alone: the step it ended means nothing on a command line.
    PrintLine(FailureLine(report.description, report.subject));
  }
  void processEvents() override {}

  // ImportHost
  UserInterface& ui() override { return *this; }
  Services& services() override { return services_; }
  int entryCount() override { return static_cast<int>(files_.size()); }
  QString entryText(int position) override { return files_.at(position - 1); }
  bool singleSheet() override { return !options_.perSheet; }
  ColumnSplit columnSplit() override { return options_.split; }
  HandOverTarget handOverTarget() override { return {options_.output, options_.force}; }
  // A chosen file is written only with the text of some file: without any, an
  // old file stays as it was (and no empty one is made).
  bool handOverWhenNothingRead() override { return options_.output.isEmpty(); }
  Include include() override { return options_.include; }
  void leftOut(const QString& path, const std::vector<LeftOut>& leftOut) override {
    PrintLeftOut(path, leftOut);
  }
  void fileStarted(int position, int count, const QString& path) override {
    if (!progress_) return;
    PrintLine(QStringLiteral("file %1 of %2: %3").arg(position).arg(count).arg(GetFileName(path)));
  }
  void runFinished() override {}
  void setBusy(bool) override {}

 private:
  QStringList files_;
  const ImportOptions& options_;
  CommandServices services_;
  bool progress_;
};

}  // namespace tabulon::cli
