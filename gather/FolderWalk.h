#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "base/UserInterface.h"

namespace tabulon {

// Limits of the folder walk: a folder path (with its trailing separator) is
// opened only when it is shorter than kMaxFolderPathBytes, and a subfolder is
// kept only when its name is at most kMaxNameBytes long, the longest name the
// system allows (both in UTF-8 bytes).
inline constexpr qsizetype kMaxFolderPathBytes = 4096;
inline constexpr qsizetype kMaxNameBytes = 255;

// The bare names of the files (not folders) in `folder` that match the
// wildcard `pattern` and that IsOpenableFile accepts, in listing order.
// Hidden files are included. A folder that cannot be listed gives no names.
QStringList GetFilesInFolder(const QString& folder, const QString& pattern);

// Extends the folder work list in place, level by level, with every walkable
// subfolder of its entries (each entry ends with one separator). Folders that
// cannot be listed are removed; a folder reached again through a link is not
// walked twice. Lets `ui` process events while it walks, and reports
// unexpected failures through `ui`'s error report.
void ExtendWithSubfolders(QStringList& folders, bool descend, UserInterface& ui);

// The files of one work-list entry (which ends with its separator) that
// match `pattern`: names beginning with "~" and hidden files are left out,
// and each path is cleaned by NormalizePath. In listing order.
QStringList FolderEntryFiles(const QString& entry, const QString& pattern);

// Every file of `folder` and its subfolders that matches `pattern`, in
// breadth-first folder order: names beginning with "~" and hidden files are
// left out, paths are cleaned by NormalizePath. Names are taken as the bytes
// the system gives (see FileName.h): a name that is not UTF-8, or that holds
// a line end or another control character, is walked and listed like any
// other. `add` receives each path as it is found; `unread`, when given,
// receives each folder of the tree whose files could not all be listed (no
// access, gone, too long a path, a read error), with the system's error
// number, so that a front end can say what was left out.
void ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui,
                  const std::function<void(const QString&)>& add,
                  const std::function<void(const QString&, int)>& unread = {});
QStringList ExpandFolder(const QString& folder, const QString& pattern, UserInterface& ui);

}  // namespace tabulon
