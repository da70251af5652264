#pragma once

#include <QStringList>

namespace tabulon::cli {

// The options of one command-line import.
struct ImportOptions {
  QStringList paths;      // files and folders, in the order given
  QString pattern;        // empty: folders expand to every file; else "*." + pattern
  bool perSheet = false;  // one sheet per file
  QString split = QStringLiteral("none");  // none, space, comma, tab, or text=TEXT
  QString output;                          // empty: hand the workbook over as the window does
  bool force = false;                      // overwrite `output`
  bool open = false;                       // open the workbook as the window does
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFilesUnread = 1;
inline constexpr int kExitUsage = 2;

// Parses the arguments after the program name. Returns kExitOk and fills
// `options`, or prints to standard error and returns kExitUsage; --help and
// --version print to standard output and return -1 (nothing more to do).
int ParseImportArguments(const QStringList& arguments, ImportOptions& options);

// Runs the import with the window's engine; returns the exit status.
int RunImport(const ImportOptions& options);

QString UsageText();

// Prints the usage line and the problem to standard error.
void PrintUsageError(const QString& problem);

}  // namespace tabulon::cli
