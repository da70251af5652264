#pragma once

#include <QString>
#include <vector>

#include "base/Services.h"
#include "base/UserInterface.h"
#include "engine/SlideText.h"
#include "engine/spreadsheet/SavedWorkbook.h"

namespace tabulon {

// What the import run needs from the front end that drives it: the window,
// or the command-line driver. Everything is read at the moment of use, so
// edits made while the run lets events through take effect where it reads.
class ImportHost {
 public:
  virtual ~ImportHost() = default;

  virtual UserInterface& ui() = 0;
  // The desktop the run hands its results to.
  virtual Services& services() = 0;

  // The file list. Positions run from 1; the run asks only for positions
  // from 1 to entryCount().
  virtual int entryCount() = 0;
  virtual QString entryText(int position) = 0;

  // True for "all files to a single sheet", false for one sheet per file.
  virtual bool singleSheet() = 0;
  // Where each file's text is split into columns, read at marking.
  virtual ColumnSplit columnSplit() = 0;
  // Where the finished workbook is saved, read at the hand-over: the results
  // folder unless the front end chose a file.
  virtual HandOverTarget handOverTarget() { return {}; }
  // Whether a run that could read none of its files still hands over its
  // empty workbook: the window shows it, while the command keeps the file it
  // would have replaced.
  virtual bool handOverWhenNothingRead() { return true; }
  // What each file's reading takes beyond the text frames of top-level
  // shapes: nothing for the window.
  virtual Include include() { return {}; }
  // The reading of the file at `path` left out what `leftOut` lists of the
  // included kinds (its text was taken all the same). The command-line
  // driver tells of it on its error output; the window passes over it.
  virtual void leftOut(const QString& /*path*/, const std::vector<LeftOut>& /*leftOut*/) {}

  // Progress: the run comes to file `position` of the `count` in the list
  // (positions from 1), found at `path`; and the run has ended. Each front
  // end shows these in its own words.
  virtual void fileStarted(int position, int count, const QString& path) = 0;
  virtual void runFinished() = 0;
  // The busy state: the hourglass pointer while true.
  virtual void setBusy(bool busy) = 0;
};

// What one run did, for front ends that report it (the command-line exit
// status). The window shows no completion message.
struct ImportOutcome {
  bool started = false;  // false: empty list, warning answered No, or a run already going
  int filesRead = 0;     // files whose text was taken
  int filesFailed = 0;   // files whose text could not be taken
  int reports = 0;       // error reports shown
};

// The import run: every file of the list, in list order, into a new workbook
// that is handed to the user. A second call while a run is going does nothing.
// The window's start button and the command-line driver both come here.
ImportOutcome ImportFiles(ImportHost& host);

// Sheet naming of the per-sheet layout.
QString GetFileName(const QString& path);
QString KeepAllowedChars(const QString& text);
QString CleanSheetName(const QString& name);
// A whole number from 1 to n + 1.
int RandomNumber(int n);

// Removes a file; a failure is ignored. Lets pending events run first.
void RemoveFile(UserInterface& ui, const QString& path);

}  // namespace tabulon
