#pragma once

#include <QString>
#include <QStringList>

namespace tabulon {

// Files that the engine writes for a moment and removes again: the exchange
// file in the temporary folder and the workbook being written beside its final
// name. Each carries the writing program's process id in its name, after its
// prefix: PREFIX + PID + "-" + random letters.
inline constexpr char kExchangeFilePrefix[] = "tabulon-exchange-";
inline constexpr char kPartialWorkbookPrefix[] = ".tabulon-workbook-";

// Records a file that must not outlive an interrupted program. Returns a
// ticket for ForgetPartialFile, or -1 when it cannot be recorded.
int RememberPartialFile(const QString& path);
void ForgetPartialFile(int ticket);

// While one lives, on any thread, SIGINT, SIGTERM and SIGHUP wait: a file
// created and then recorded under it is never left between the two by an
// interruption. A signal that arrived meanwhile ends the program when the last
// hold ends.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// From now on SIGINT, SIGTERM and SIGHUP remove every recorded file and end
// the program with status 128 + the signal's number.
void RemovePartialFilesOnSignals();

// Removes, from each folder, the exchange files and partial workbooks that
// belong to this user and were left by a program that no longer runs: a
// program stopped by force or a machine that went down. A file of a program
// that still runs, of another user, or not named as above is left alone.
// Returns the number of files removed.
int RemoveStalePartialFiles(const QStringList& folders);

// The folders where a start looks for such files: the temporary folder and
// the results folder (when it exists).
QStringList PartialFileFolders();

}  // namespace tabulon
