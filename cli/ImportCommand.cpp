#include "cli/ImportCommand.h"

#include <sys/stat.h>

#include "base/FileName.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"
#include "cli/CommandHost.h"
#include "cli/Console.h"
#include "cli/Selection.h"
#include "cli/TextCommand.h"
#include "cli/WorkbookCommand.h"
#include "engine/run/ReadAhead.h"
#include "gather/PathChecks.h"

namespace tabulon::cli {

int RunCommand(const ImportOptions& options) {
  const bool toFile = options.outputGiven && options.output != QLatin1String("-");
  if (toFile && FileExists(options.output)) {
    if (!options.force) {
      PrintLine(QStringLiteral("tabulon-import: %1: exists; use --force to replace it")
                    .arg(options.output));
      return kExitFailure;
    }
  }
  // --force replaces a file, never a device, a pipe, a folder or a link.
  struct stat st {};
  if (toFile && ::lstat(FileNameBytes(options.output).constData(), &st) == 0 &&
      !S_ISREG(st.st_mode)) {
    PrintLine(QStringLiteral("tabulon-import: %1 is %2, not a file; only a file is replaced")
                  .arg(options.output,
                       S_ISLNK(st.st_mode) ? QStringLiteral("a link") : KindOfFile(st.st_mode)));
    return kExitFailure;
  }
  // Files of an earlier run stopped by force, then this run's own clean-up.
  QStringList leftovers = PartialFileFolders();
  if (toFile) leftovers << FolderOfFile(options.output);
  RemoveStalePartialFiles(leftovers);
  RemovePartialFilesOnSignals();

  // Files are taken as given; folders expand as the folder import would.
  CliHost expansionUi({}, options);
  Selection selection(options);
  bool refused = false;  // a listed entry that names no file
  for (const PathSource& source : options.sources) {
    if (!source.isList) {
      selection.add(source.text, expansionUi);
      continue;
    }
    QString problem;
    const QStringList listed = ReadPathList(source.text, options.nulSeparated, problem, refused);
    if (!problem.isEmpty()) {
      PrintLine(problem);
      return kExitFailure;
    }
    for (const QString& path : listed) selection.add(path, expansionUi);
  }
  QStringList& files = selection.files();
  if (files.isEmpty()) {
    PrintLine(QStringLiteral("tabulon-import: no files to import; nothing written"));
    return kExitFailure;
  }

  LoadTimeZoneOnce();
  SetReadThreads(options.jobs);
  const int status = options.format == OutputFormat::Xlsx ? WriteWorkbook(files, options)
                                                          : WriteText(files, options);
  if (!FinishStandardOutput()) return kExitFailure;
  // What could be read is written; a folder left out still fails the command.
  return status == kExitOk && (selection.incomplete() || refused) ? kExitFailure : status;
}

}  // namespace tabulon::cli
