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

// "Add PowerPoint File(s)".
void PushButton1_Click(FileListHost& list);
// "Add All File(s) In Folder".
void PushButton4_Click(FileListHost& list);
// "Load Sample/Example Files".
void PushButton9_Click(FileListHost& list);
// Records the sample decks beside the program in the setting "Snapshot".
// Throws Failure; the load step reports it.
void BuildSampleList();
// Whether a drag hovering over the file list may be dropped there.
bool ListView1_OLEDragOver(const QMimeData* data);
// Adds the dropped files and folders to the file list.
void ListView1_OLEDragDrop(FileListHost& list, const QMimeData* data);

// Adds the recorded samples that exist and are not yet in the list, then
// offers to show the samples folder.
void LoadSampleFiles(FileListHost& list);
// Whether some entry of the list is exactly `path` (case-sensitive).
bool IsInList(FileListHost& list, const QString& path);

}  // namespace tabulon
