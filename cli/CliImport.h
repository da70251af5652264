#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tabulon::cli {

// What the import writes.
enum class OutputFormat { Xlsx, Csv, Jsonl };

// One PATH argument, or one --files-from list, in the order given.
struct PathSource {
  QString text;
  bool isList = false;  // `text` names a list of paths ("-": standard input)
};

// The options of one command-line import.
struct ImportOptions {
  QList<PathSource> sources;
  QString pattern;                         // empty: folders give the presentation files
  bool allFiles = false;                   // folders give every file
  bool perSheet = false;                   // one sheet per file
  QString split = QStringLiteral("none");  // none, space, comma, tab, or text=TEXT
  bool splitGiven = false;
  QString output;  // empty: see RunCommand; "-": standard output
  bool outputGiven = false;
  bool force = false;         // overwrite `output`
  bool open = false;          // open the workbook as the window does
  bool nulSeparated = false;  // --files-from lists are NUL-separated
  OutputFormat format = OutputFormat::Xlsx;
  int jobs = 0;  // reading threads; 0: one per processor available
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file unread, nothing to import, or a write failed
inline constexpr int kExitUsage = 2;

// Parses the arguments after the program name. Returns kExitOk and fills
// `options`, or prints to standard error and returns kExitUsage; --help and
// --version print to standard output and return -1 (nothing more to do).
int ParseImportArguments(const QStringList& arguments, ImportOptions& options);

// Runs the import; returns the exit status.
int RunCommand(const ImportOptions& options);

QString UsageText();

// Prints the problem and a hint to standard error, as GNU tools do.
void PrintUsageError(const QString& problem);

// One line for standard error: "tabulon-import: " + the failure, with the
// file it names shown as `given` (the path as the user gave it) when its
// description begins with that file's full path.
QString FailureLine(const QString& description, const QString& given = QString());

// Writes bytes to standard output; false (after one message) when they
// cannot be written.
bool WriteStandardOutput(const QByteArray& bytes);
// Flushes standard output; false (after one message) when that fails.
bool FinishStandardOutput();

}  // namespace tabulon::cli
