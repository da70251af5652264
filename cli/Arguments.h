#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "engine/SlideText.h"
#include "engine/deck/Deck.h"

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
  QString pattern;        // empty: folders give the presentation files
  bool allFiles = false;  // folders give every file
  bool perSheet = false;  // one sheet per file
  ColumnSplit split;      // --split: none, space, comma, tab, or text=TEXT
  bool splitGiven = false;
  QString output;  // empty: see RunCommand; "-": standard output
  bool outputGiven = false;
  bool force = false;         // overwrite `output`
  bool open = false;          // open the workbook as the window does
  bool nulSeparated = false;  // --files-from lists are NUL-separated
  OutputFormat format = OutputFormat::Xlsx;
  int jobs = 0;     // reading threads; 0: one per processor available
  Include include;  // what is taken beyond top-level text frames (--include)
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file unread, nothing to import, or a write failed
inline constexpr int kExitUsage = 2;

// What a command line asks for.
struct CommandLine {
  enum class Action {
    Import,    // the import with `options`
    DumpText,  // the text of the one presentation `file`
    Help,      // the usage text on standard output
    Version,   // the version on standard output
    Usage,     // nothing: the command line is wrong, as `problem` says
  };
  Action action = Action::Import;
  ImportOptions options;  // DumpText: only `include` is used
  QString file;
  QString problem;
};

// Reads the arguments after the program name, left to right: the first
// problem found, or the first --help or --version, decides. Prints nothing.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help.
QString UsageText();
// The text of --version.
QString VersionText();

}  // namespace tabulon::cli
