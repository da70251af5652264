#include "gather/Gather.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "gather/AddFolder.h"
#include "gather/Samples.h"
#include "shell/ErrorReport.h"
#include "shell/Procedure.h"
#include "shell/Settings.h"
#include "window/Form1.h"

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
const QString kPresentationFilter = QStringLiteral(
    "PowerPoint Files (*.ppt *.pptx *.pptm *.pps *.ppsx *.ppsm *.pot *.potx *.potm *.odp)");
const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

FolderShower& folderShower() {
  static FolderShower shower;
  return shower;
}

void ShowFolder(const QString& folder) {
  if (folderShower()) {
    folderShower()(folder);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The local paths a drag carries, in order.
QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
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
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

}  // namespace

void SetFolderShower(FolderShower shower) {
  folderShower() = std::move(shower);
}

void PushButton1_Click(Form1& form) {
  Procedure procedure(form.dialogs(), QLatin1String(procedure_text::kAddFiles));
  QStringList chosen;
  procedure.Assign(100, chosen, [&] {
    return form.dialogs().getOpenFileNames(kAddFilesTitle,
                                           {kPresentationFilter, QStringLiteral("All Files (*)")});
  });
  if (!procedure.Test(102, [&] { return !chosen.isEmpty(); })) return;
  if (procedure.Test(104, [&] { return chosen.size() == 1; })) {
    procedure.Step(106, [&] { form.AddPath(chosen.first()); });
    return;
  }
  for (const QString& path : std::as_const(chosen)) {
    procedure.Step(108, [&] { form.AddPath(NormalizePath(path)); });
  }
}

void PushButton4_Click(Form1& form) {
  Dialogs& dialogs = form.dialogs();
  Procedure procedure(dialogs, QLatin1String(procedure_text::kAddFolder));
  QString extension;
  procedure.Step(100, [&] {
    extension =
        dialogs
            .getText(dialogs.applicationTitle(), kExtensionPrompt, GetSetting(setting::kExtension))
            .value_or(QString());
  });
  if (!procedure.Test(102, [&] { return !extension.isEmpty(); })) return;
  procedure.Step(104, [&] { SaveSetting(setting::kExtension, extension); });
  QString folder;
  procedure.Assign(106, folder, [&] {
    return dialogs.getExistingDirectory(kFolderTitle, BrowserStartFolder());
  });
  if (!procedure.Test(108, [&] { return !folder.isEmpty(); })) return;
  procedure.Step(333, [&] { SaveSetting(setting::kLastFolder, folder); });
  procedure.Step(334, [&] { form.setBusy(true); });

  // The walk reports its own failures; a failure to add one path is
  // reported and the next path is added.
  procedure.Step(110, [&] {
    ExpandFolder(folder, FolderSearchPattern(extension), dialogs,
                 [&](const QString& path) { procedure.Step(116, [&] { form.AddPath(path); }); });
  });
  procedure.Step(132, [&] { form.setBusy(false); });
}

bool IsInList(const Form1& form, const QString& path) {
  const int count = form.count();
  for (int position = 1; position <= count; ++position) {
    if (form.entryText(position) == path) return true;
  }
  return false;
}

void LoadSampleFiles(Form1& form) {
  Dialogs& dialogs = form.dialogs();
  for (const QString& path : RecordedSamples(&dialogs)) {
    if (FileExists(path) && !IsInList(form, path)) form.AddPath(path);
  }
  if (dialogs.askYesNo(dialogs.applicationTitle(), kOpenSamplesQuestion)) {
    ShowFolder(SamplesFolder(Form1::programFolder()));
  }
}

void PushButton9_Click(Form1& form) {
  Procedure procedure(form.dialogs(), QLatin1String(procedure_text::kLoadSamples));
  // One numbered line: a failure ends the load.
  procedure.Step(100, [&] { LoadSampleFiles(form); });
}

void BuildSampleList() {
  BuildSampleList(Form1::programFolder());
}

bool ListView1_OLEDragOver(const QMimeData* data) {
  return !LocalPaths(data).isEmpty();
}

void ListView1_OLEDragDrop(Form1& form, const QMimeData* data) {
  for (const QString& path : LocalPaths(data)) {
    // The window answers between dropped paths, so that closing it ends a
    // long drop at once.
    form.dialogs().processEvents();
    if (!IsFolder(path)) {
      // A path that vanished between drag and drop is skipped.
      if (StillThere(path)) form.AddPath(path);
      continue;
    }
    ExpandFolder(path, QStringLiteral("*.*"), form.dialogs(),
                 [&](const QString& file) { form.AddPath(file); });
  }
}

}  // namespace tabulon
