#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "base/Services.h"
#include "base/UserInterface.h"

class QMimeData;

namespace tabulon {

// What the gathering handlers need from the front end that holds the file
// list: its boxes and dialogs, the list itself and the desktop.
class FileListHost {
 public:
  virtual ~FileListHost() = default;

  virtual UserInterface& ui() = 0;
  virtual Services& services() = 0;

  // The file-open dialog with multiple selection; empty when cancelled.
  virtual QStringList chooseFiles(const QString& title, const QStringList& filters) = 0;
  // A one-line text prompt; no value when cancelled.
  virtual std::optional<QString> askText(const QString& title, const QString& label,
                                         const QString& defaultText) = 0;
  // The folder browser starting at `startFolder`; empty when cancelled.
  virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;

  // The file list. Positions run from 1.
  virtual void addPath(const QString& path) = 0;
  virtual int entryCount() = 0;
  virtual QString entryText(int position) = 0;
  // The busy state: the hourglass pointer while true.
  virtual void setBusy(bool busy) = 0;
};

// The button "Add PowerPoint File(s)": the files chosen in the file dialog.
void AddChosenFiles(FileListHost& list);
// The button "Add All File(s) In Folder": asks for an extension and a folder,
// and adds the files of the folder's tree that match it.
void AddChosenFolder(FileListHost& list);
// The button "Load Sample/Example Files": AddRecordedSamples with its own
// error report.
void LoadSampleFiles(FileListHost& list);
// Records the sample decks beside the program in the setting "Snapshot".
// Throws Failure; the load step reports it.
void BuildSampleList();
// Whether a drag hovering over the file list may be dropped there.
bool AcceptsDrop(const QMimeData* data);
// Adds the dropped files and folders to the file list.
void AddDroppedPaths(FileListHost& list, const QMimeData* data);

// Adds the recorded samples that exist and are not yet in the list, then
// offers to show the samples folder.
void AddRecordedSamples(FileListHost& list);
// Whether some entry of the list is exactly `path` (case-sensitive).
bool IsInList(FileListHost& list, const QString& path);

}  // namespace tabulon
