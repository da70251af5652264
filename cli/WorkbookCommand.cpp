#include "cli/WorkbookCommand.h"

#include "base/FileName.h"
#include "cli/CommandHost.h"
#include "cli/Console.h"
#include "cli/Output.h"
#include "desktop/HandOver.h"
#include "engine/run/ImportRun.h"
#include "gather/PathChecks.h"

namespace tabulon::cli {

int WriteWorkbook(const QStringList& files, const ImportOptions& options) {
  // --open hands the workbook over as the window does; a failure is told on
  // standard error and fails the command, and the workbook stays.
  bool openFailed = false;
  auto open = [&](const QString& saved) {
    if (!options.open) return;
    const QString failure = HandOverWorkbookAndWait(saved);
    if (failure.isEmpty()) return;
    // The window's message in two paragraphs becomes one line.
    PrintLine(FailureLine(failure.simplified()));
    openFailed = true;
  };
  // Only a workbook in the results folder reaches the services: a chosen
  // output is opened below, once the run has succeeded.
  CliHost host(files, options, [&](const QString& saved) {
    WriteStandardOutput(DisplayName(QStringLiteral("Workbook: %1\n").arg(saved)).toUtf8());
    open(saved);
  });
  const ImportOutcome outcome = ImportFiles(host);
  if (outcome.started && outcome.filesRead == 0 && !options.output.isEmpty()) {
    PrintLine(NothingReadLine(options.output));
    return kExitFailure;
  }
  if (!options.output.isEmpty() && outcome.started && outcome.reports == 0 &&
      FileExists(options.output)) {
    open(options.output);
  }
  // A file that could not be read, a workbook that could not be written or
  // opened: the caller must not take the result as complete.
  if (!outcome.started || outcome.filesFailed > 0 || outcome.reports > 0 || openFailed) {
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace tabulon::cli
