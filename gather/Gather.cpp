#include "gather/Gather.h"

#include <sys/stat.h>

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include "base/ErrorReport.h"
#include "base/FileName.h"
#include "base/PresentationFiles.h"
#include "base/Procedure.h"
#include "base/ProgramFolder.h"
#include "base/Settings.h"
#include "gather/FolderWalk.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"
#include "gather/Samples.h"

namespace tabulon {

namespace {

const QString kAddFilesTitle =
    QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kFolderTitle = QStringLiteral("Please select folder:");
// Every presentation the readers take; the dialog matches the patterns
// regardless of letter case.
QString PresentationFilter() {
  return QStringLiteral("PowerPoint Files (%1)").arg(PresentationFilePatterns());
}
const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The local paths a drag carries, in order. A file manager writes each name
// as its bytes, percent-encoded; they are taken back as bytes (see
// FileName.h), so that a name that is not UTF-8 reaches the file it names.
QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    if (!url.host().isEmpty()) {
      paths.append(url.toLocalFile());
      continue;
    }
    paths.append(FileNameFromBytes(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
  }
  return paths;
}

// Where the folder browser opens: the last folder chosen, or the home
// folder when none is stored or it is gone.
QString BrowserStartFolder() {
  const QString last = GetSetting(setting::kLastFolder);
  return IsFolder(last) ? last : QDir::homePath();
}

// Whether a dropped path is still there (a link counts, even one that leads
// nowhere).
bool StillThere(const QString& path) {
  struct stat st;
  return ::lstat(FileNameBytes(path).constData(), &st) == 0;
}

}  // namespace

void AddChosenFiles(FileListHost& list) {
  Procedure procedure(list.ui(), QLatin1String(procedure_text::kAddFiles));
  QStringList chosen;
  procedure.Assign(100, chosen, [&] {
    return list.chooseFiles(kAddFilesTitle,
                            {PresentationFilter(), QStringLiteral("All Files (*)")});
  });
  if (!procedure.Test(102, [&] { return !chosen.isEmpty(); })) return;
  if (procedure.Test(104, [&] { return chosen.size() == 1; })) {
    procedure.Step(106, [&] { list.addPath(chosen.first()); });
    return;
  }
  for (const QString& path : std::as_const(chosen)) {
    procedure.Step(108, [&] { list.addPath(NormalizePath(path)); });
  }
}

void AddChosenFolder(FileListHost& list) {
  UserInterface& ui = list.ui();
  Procedure procedure(ui, QLatin1String(procedure_text::kAddFolder));
  QString extension;
  procedure.Step(100, [&] {
    extension =
        list.askText(ui.applicationTitle(), kExtensionPrompt, GetSetting(setting::kExtension))
            .value_or(QString());
  });
  if (!procedure.Test(102, [&] { return !extension.isEmpty(); })) return;
  procedure.Step(104, [&] { SaveSetting(setting::kExtension, extension); });
  QString folder;
  procedure.Assign(106, folder,
                   [&] { return list.chooseFolder(kFolderTitle, BrowserStartFolder()); });
  if (!procedure.Test(108, [&] { return !folder.isEmpty(); })) return;
  procedure.Step(333, [&] { SaveSetting(setting::kLastFolder, folder); });
  procedure.Step(334, [&] { list.setBusy(true); });

  // The walk reports its own failures; a failure to add one path is
  // reported and the next path is added.
  procedure.Step(110, [&] {
    ExpandFolder(folder, FolderSearchPattern(extension), ui,
                 [&](const QString& path) { procedure.Step(116, [&] { list.addPath(path); }); });
  });
  procedure.Step(132, [&] { list.setBusy(false); });
}

bool IsInList(FileListHost& list, const QString& path) {
  const int count = list.entryCount();
  for (int position = 1; position <= count; ++position) {
    if (list.entryText(position) == path) return true;
  }
  return false;
}

void AddRecordedSamples(FileListHost& list) {
  UserInterface& ui = list.ui();
  for (const QString& path : RecordedSamples(&ui)) {
    if (FileExists(path) && !IsInList(list, path)) list.addPath(path);
  }
  if (ui.askYesNo(ui.applicationTitle(), kOpenSamplesQuestion)) {
    list.services().showFolder(SamplesFolder(ProgramFolder()));
  }
}

void LoadSampleFiles(FileListHost& list) {
  Procedure procedure(list.ui(), QLatin1String(procedure_text::kLoadSamples));
  // One numbered line: a failure ends the load.
  procedure.Step(100, [&] { AddRecordedSamples(list); });
}

void BuildSampleList() {
  BuildSampleList(ProgramFolder());
}

bool AcceptsDrop(const QMimeData* data) {
  return !LocalPaths(data).isEmpty();
}

void AddDroppedPaths(FileListHost& list, const QMimeData* data) {
  for (const QString& path : LocalPaths(data)) {
    // The window answers between dropped paths, so that closing it ends a
    // long drop at once.
    list.ui().processEvents();
    if (!IsFolder(path)) {
      // A path that vanished between drag and drop is skipped.
      if (StillThere(path)) list.addPath(path);
      continue;
    }
    ExpandFolder(path, QStringLiteral("*.*"), list.ui(),
                 [&](const QString& file) { list.addPath(file); });
  }
}

}  // namespace tabulon
