#pragma once

#include <QString>
#include <QStringList>

#include "base/UserInterface.h"
#include "cli/Arguments.h"

namespace tabulon::cli {

// Every file the paths stand for, in order: files as given, folders expanded
// as the folder import expands them. A folder that gives nothing, and a
// folder of a tree that cannot be read, is named on standard error.
class Selection {
 public:
  explicit Selection(const ImportOptions& options);

  // Adds a path; `ui` takes the folder walk's reports.
  void add(const QString& path, UserInterface& ui);

  QStringList& files() { return files_; }
  // Some folder could not be read in full.
  bool incomplete() const { return incomplete_; }

 private:
  QString pattern_;
  bool presentationsOnly_ = false;
  bool incomplete_ = false;
  QStringList files_;
};

// The paths of a --files-from list ("-": standard input), one per line or,
// with `nulSeparated`, ended by NUL; each path is the bytes the list gives.
// `problem` is set to the line to print when the list cannot be read.
// A line holding a NUL byte is named on standard error and left out, and
// `refused` set.
QStringList ReadPathList(const QString& name, bool nulSeparated, QString& problem, bool& refused);

}  // namespace tabulon::cli
