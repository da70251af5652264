#pragma once

#include <QString>
#include <functional>

class QMimeData;

namespace tabulon {

class Form1;

// "Add PowerPoint File(s)".
void PushButton1_Click(Form1& form);
// "Add All File(s) In Folder".
void PushButton4_Click(Form1& form);
// "Load Sample/Example Files".
void PushButton9_Click(Form1& form);
// Records the sample decks beside the program in the setting "Snapshot".
// Throws Failure; the load step reports it.
void BuildSampleList();
// Whether a drag hovering over the file list may be dropped there.
bool ListView1_OLEDragOver(const QMimeData* data);
// Adds the dropped files and folders to the file list.
void ListView1_OLEDragDrop(Form1& form, const QMimeData* data);

// Adds the recorded samples that exist and are not yet in the list, then
// offers to show the samples folder.
void LoadSampleFiles(Form1& form);
// Whether some entry of the list is exactly `path` (case-sensitive).
bool IsInList(const Form1& form, const QString& path);

// Shows a folder in the desktop's file manager. Replaceable so that tests
// see the request instead of a file manager; an empty function restores the
// desktop's.
using FolderShower = std::function<void(const QString& folder)>;
void SetFolderShower(FolderShower shower);

}  // namespace tabulon
