#pragma once

#include <QString>

#include "engine/spreadsheet/Workbook.h"

namespace tabulon {

// Where a workbook handed over to the user is saved: an empty path means the
// results folder (see SaveWorkbook), where the user's spreadsheet program
// opens it; otherwise the file chosen for it, replaced only with `overwrite`.
// A relative path is taken from the current folder at the hand-over.
struct HandOverTarget {
  QString path;
  bool overwrite = false;
};

// $XDG_CACHE_HOME/Tabulon/results (default ~/.cache), created private (0700)
// when missing. Throws Failure when it cannot be created, or is not a folder
// of the user's own that only the user may write to.
QString ResultsFolder();

// Saves the workbook as an .xlsx file and returns its path: with no `chosen`
// file, in the results folder as the first free Book1.xlsx, Book2.xlsx, ...;
// otherwise as `chosen`, which must not exist unless `overwrite` is set (and
// then only a regular file is replaced). The file is written beside its
// final name first, so a partial workbook never carries that name, and an
// interrupted program removes it. Never replaces a file of the user's in the
// results folder. Throws Failure naming the file when it cannot be saved.
QString SaveWorkbook(const Workbook& book, const QString& chosen, bool overwrite);

}  // namespace tabulon
