#pragma once

#include <QString>

namespace tabulon {

// Opens a handed-over workbook for the user with the desktop's program for
// .xlsx files, without waiting for it; when that fails, shows the message
// that names the saved file and offers to show its folder.
void OpenHandedOverWorkbook(const QString& path);

// The message that a saved workbook could not be opened: the text, an OK
// button and "Show Folder". It does not wait to be answered.
void ShowHandOverFailure(const QString& path, const QString& text);

// Shows the folder of `path` in the file manager, with the file selected where
// the file manager offers that (org.freedesktop.FileManager1); otherwise opens
// the folder with the desktop's opener.
void ShowInFolder(const QString& path);

}  // namespace tabulon
