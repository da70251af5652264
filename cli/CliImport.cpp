#include "cli/CliImport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "engine/Failure.h"
#include "engine/LeftoverFiles.h"
#include "engine/RegularFile.h"
#include "engine/run/ImportRun.h"
#include "engine/spreadsheet/ExcelApplication.h"
#include "engine/spreadsheet/HandOver.h"
#include "gather/AddFolder.h"

namespace tabulon::cli {

namespace {

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Boxes become lines on standard error; the terminal wants LF line ends.
QString ForTerminal(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

class CliHost final : public ImportHost, public UserInterface {
 public:
  CliHost(QStringList files, const ImportOptions& options)
      : files_(std::move(files)), options_(options), progress_(isatty(STDERR_FILENO) == 1) {}

  // UserInterface
  QString applicationTitle() const override { return QStringLiteral("Tabulon"); }
  void message(const QString&, const QString& text) override {
    Print(stderr, ForTerminal(text) + QLatin1Char('\n'));
  }
  bool askYesNo(const QString&, const QString& text) override {
    // Nobody answers a question here: proceed, as a user who said Yes.
    Print(stderr, ForTerminal(text) + QStringLiteral("\nYes\n"));
    return true;
  }
  void errorReport(const QString& text) override {
    Print(stderr,
          QStringLiteral("Application Error: ") + ForTerminal(text) + QStringLiteral("\n\n"));
  }
  void processEvents() override {}

  // ImportHost
  UserInterface& ui() override { return *this; }
  int entryCount() override { return static_cast<int>(files_.size()); }
  QString entryText(int position) override {
    if (position < 1 || position > files_.size()) {
      throw Failure(QStringLiteral("Invalid procedure call or argument"));
    }
    current_ = position;
    return files_[position - 1];
  }
  bool singleSheet() override { return !options_.perSheet; }
  SeparatorOptions separatorOptions() override {
    SeparatorOptions separator;
    const QString& split = options_.split;
    if (split == QLatin1String("space")) {
      separator.option2 = true;
    } else if (split == QLatin1String("comma")) {
      separator.option3 = true;
    } else if (split == QLatin1String("tab")) {
      separator.option7 = true;
    } else if (split.startsWith(QLatin1String("text="))) {
      separator.option4 = true;
      separator.text1 = split.mid(5);
    }
    return separator;
  }
  void setProgressValue(double) override {}
  void setProgressText(const QString& text) override {
    if (!progress_ || text == QLatin1String("Progress Bar")) return;
    Print(stderr, QStringLiteral("file %1 of %2: %3\n")
                      .arg(current_)
                      .arg(files_.size())
                      .arg(text.mid(QStringLiteral("Processing: ").size())));
  }
  void setBusy(bool) override {}

 private:
  QStringList files_;
  const ImportOptions& options_;
  bool progress_;
  int current_ = 0;
};

bool ValidSplit(const QString& split) {
  static const QStringList plain = {"none", "space", "comma", "tab"};
  return plain.contains(split) || split.startsWith(QLatin1String("text="));
}

}  // namespace

void PrintUsageError(const QString& problem) {
  Print(stderr, QStringLiteral("usage: tabulon-import [OPTIONS] PATH...\n"
                               "tabulon-import: %1\n"
                               "Try 'tabulon-import --help'.\n")
                    .arg(problem));
}

QString UsageText() {
  return QStringLiteral(
      "Usage: tabulon-import [OPTIONS] PATH...\n"
      "Copies the text of presentation files into a spreadsheet workbook.\n"
      "\n"
      "Files are imported as given; folders are expanded with all their subfolders.\n"
      "\n"
      "Options:\n"
      "  --per-sheet           one sheet per file, named after the file\n"
      "                        (default: all files to a single sheet)\n"
      "  --split MODE          split each line into columns at every: none (default),\n"
      "                        space, comma, tab, or text=TEXT\n"
      "  --pattern EXT         expand folders to files matching *.EXT (e.g. ppt*)\n"
      "                        (default: every file)\n"
      "  -o, --output FILE     write the workbook to FILE (.xlsx); without it the\n"
      "                        workbook is saved in the results folder\n"
      "                        ~/.cache/Tabulon/results (under $XDG_CACHE_HOME\n"
      "                        when set); empty it whenever you like\n"
      "  --force               overwrite FILE if it exists\n"
      "  --open                open the workbook with the desktop's program for .xlsx\n"
      "                        files (LibreOffice Calc opens it as a new, untitled\n"
      "                        document); without it nothing is opened\n"
      "  --dump-text FILE      print the text taken from one presentation\n"
      "  -h, --help            show this help\n"
      "  --version             show the version\n"
      "\n"
      "Exit status: 0 every file was read, 1 some file could not be read (the\n"
      "workbook is still written) or, with --open, no program opened the\n"
      "workbook, 2 usage error.\n");
}

int ParseImportArguments(const QStringList& arguments, ImportOptions& options) {
  auto usageError = [](const QString& text) {
    PrintUsageError(text);
    return kExitUsage;
  };
  bool onlyPaths = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    auto value = [&](QString& target) {
      if (i + 1 >= arguments.size()) return false;
      target = arguments[++i];
      return true;
    };
    if (onlyPaths || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
      options.paths << arg;
    } else if (arg == QLatin1String("--")) {
      onlyPaths = true;
    } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
      Print(stdout, UsageText());
      return -1;
    } else if (arg == QLatin1String("--version")) {
      Print(stdout, QStringLiteral("tabulon-import " TABULON_VERSION "\n"));
      return -1;
    } else if (arg == QLatin1String("--per-sheet")) {
      options.perSheet = true;
    } else if (arg == QLatin1String("--force")) {
      options.force = true;
    } else if (arg == QLatin1String("--open")) {
      options.open = true;
    } else if (arg == QLatin1String("--split")) {
      if (!value(options.split)) return usageError(QStringLiteral("--split needs a mode"));
      if (!ValidSplit(options.split)) {
        return usageError(QStringLiteral("unknown split mode '%1'").arg(options.split));
      }
    } else if (arg.startsWith(QLatin1String("--split="))) {
      options.split = arg.mid(8);
      if (!ValidSplit(options.split)) {
        return usageError(QStringLiteral("unknown split mode '%1'").arg(options.split));
      }
    } else if (arg == QLatin1String("--pattern")) {
      if (!value(options.pattern)) return usageError(QStringLiteral("--pattern needs a pattern"));
    } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
      if (!value(options.output) || options.output.isEmpty()) {
        return usageError(QStringLiteral("%1 needs a file").arg(arg));
      }
    } else {
      return usageError(QStringLiteral("unknown option '%1'").arg(arg));
    }
  }
  if (options.paths.isEmpty()) return usageError(QStringLiteral("no files or folders given"));
  if (options.pattern.isEmpty() && arguments.contains(QLatin1String("--pattern"))) {
    return usageError(QStringLiteral("--pattern needs a pattern"));
  }
  return kExitOk;
}

int RunImport(const ImportOptions& options) {
  if (!options.output.isEmpty() && QFileInfo::exists(options.output) && !options.force) {
    Print(stderr, QStringLiteral("tabulon-import: %1 exists; use --force to overwrite it\n")
                      .arg(options.output));
    return kExitUsage;
  }
  // --force replaces a file, never a device, a pipe, a folder or a link.
  struct stat st {};
  if (!options.output.isEmpty() &&
      ::lstat(QFile::encodeName(options.output).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Print(stderr, QStringLiteral("tabulon-import: %1 is %2, not a file; only a file is replaced\n")
                      .arg(options.output, S_ISLNK(st.st_mode) ? QStringLiteral("a link")
                                                               : KindOfFile(st.st_mode)));
    return kExitSomeFilesUnread;
  }
  // Files of an earlier run stopped by force, then this run's own clean-up.
  QStringList leftovers = PartialFileFolders();
  if (!options.output.isEmpty()) leftovers << QFileInfo(options.output).absolutePath();
  RemoveStalePartialFiles(leftovers);
  RemovePartialFilesOnSignals();
  // Files are taken as given; folders expand as a folder drop or the folder
  // import with the pattern would.
  QStringList files;
  ImportOptions none;
  CliHost expansionUi({}, none);
  const QString pattern =
      options.pattern.isEmpty() ? QStringLiteral("*.*") : FolderSearchPattern(options.pattern);
  for (const QString& path : options.paths) {
    if (IsFolder(path)) {
      const QStringList found = ExpandFolder(path, pattern, expansionUi);
      // A folder that gives nothing is named, so an empty run says why.
      if (found.isEmpty()) {
        const bool readable = ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
        Print(stderr, readable ? QStringLiteral("tabulon-import: the folder %1 holds no file to "
                                                "import\n")
                                     .arg(path)
                               : QStringLiteral("tabulon-import: the folder %1 cannot be read: "
                                                "permission denied\n")
                                     .arg(path));
      }
      files << found;
    } else {
      files << path;
    }
  }

  CliHost host(files, options);
  // --open hands the workbook over as the window does; a failure is told on
  // standard error and fails the command, and the workbook stays.
  bool openFailed = false;
  auto open = [&](const QString& saved) {
    if (!options.open) return;
    const QString failure = HandOverWorkbookAndWait(saved);
    if (failure.isEmpty()) return;
    Print(stderr, failure + QLatin1Char('\n'));
    openFailed = true;
  };
  if (options.output.isEmpty()) {
    ExcelApplication::SetOpener([&](const QString& saved) {
      Print(stdout, QStringLiteral("Workbook: %1\n").arg(saved));
      open(saved);
      return true;
    });
  } else {
    ExcelApplication::SetHandOverPath(options.output, options.force);
  }
  const ImportOutcome outcome = PushButton2_Click(host);
  if (!options.output.isEmpty() && outcome.started && outcome.reports == 0 &&
      QFileInfo::exists(options.output)) {
    open(options.output);
  }
  // Nothing to import, a file that could not be read, a workbook that could
  // not be written or opened: the caller must not take the result as complete.
  if (!outcome.started || outcome.filesFailed > 0 || outcome.reports > 0 || openFailed) {
    return kExitSomeFilesUnread;
  }
  return kExitOk;
}

}  // namespace tabulon::cli
