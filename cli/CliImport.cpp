#include "cli/CliImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/FileName.h"
#include "base/LeftoverFiles.h"
#include "base/Procedure.h"
#include "base/RegularFile.h"
#include "cli/TextFormats.h"
#include "engine/presentation/Deck.h"
#include "engine/run/ImportRun.h"
#include "engine/run/ReadAhead.h"
#include "engine/spreadsheet/ExcelApplication.h"
#include "engine/spreadsheet/HandOver.h"
#include "gather/FolderWalk.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"

namespace tabulon::cli {

namespace {

// Every line the command prints goes through here: a name that is not UTF-8
// is shown as the file manager shows it, each such byte as U+FFFD.
void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = DisplayName(text).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// A name may hold line ends and other control characters; in a line of
// standard error each shows as U+FFFD, so that one problem stays one line.
QString OneLine(QString text) {
  for (QChar& c : text) {
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) {
      c = QChar(QChar::ReplacementCharacter);
    }
  }
  return text;
}

void PrintLine(const QString& line) {
  Print(stderr, OneLine(line) + QLatin1Char('\n'));
}

// Whether a path names anything (links followed), as the system has it.
bool Exists(const QString& path) {
  struct stat st {};
  return ::stat(FileNameBytes(path).constData(), &st) == 0;
}

bool g_standardOutputFailed = false;

void StandardOutputFailed(int error) {
  if (g_standardOutputFailed) return;
  g_standardOutputFailed = true;
  PrintLine(QStringLiteral("tabulon-import: standard output: %1").arg(SystemReason(error)));
}

// Every file the paths stand for, in order: files as given, folders expanded.
class Selection {
 public:
  explicit Selection(const ImportOptions& options) {
    if (options.allFiles) {
      pattern_ = QStringLiteral("*.*");
    } else if (!options.pattern.isEmpty()) {
      // An extension as the folder import takes it ("ppt*"), or a pattern
      // for the whole name ("*.odp", "deck-?.pptx").
      pattern_ = options.pattern.contains(QLatin1Char('.')) ? options.pattern
                                                            : FolderSearchPattern(options.pattern);
    } else {
      pattern_ = QStringLiteral("*.*");
      presentationsOnly_ = true;
    }
  }

  void add(const QString& path, UserInterface& ui) {
    if (!IsFolder(path)) {
      files_ << path;
      return;
    }
    const qsizetype before = files_.size();
    bool unread = false;
    ExpandFolder(
        path, pattern_, ui,
        [&](const QString& file) {
          if (!presentationsOnly_ || HasPresentationExtension(GetFileName(file))) files_ << file;
        },
        // A folder of the tree whose files could not be listed is named: its
        // files are left out, and the command fails.
        [&](const QString& folder, int error) {
          PrintLine(QStringLiteral("tabulon-import: the folder %1 cannot be read: %2")
                        .arg(folder, SystemReason(error)));
          unread = true;
        });
    incomplete_ |= unread;
    // A folder that gives nothing is named, so an empty run says why.
    if (files_.size() == before && !unread) {
      PrintLine(QStringLiteral("tabulon-import: the folder %1 holds no file to import").arg(path));
    }
  }

  QStringList& files() { return files_; }
  // Some folder could not be read in full.
  bool incomplete() const { return incomplete_; }

 private:
  QString pattern_;
  bool presentationsOnly_ = false;
  bool incomplete_ = false;
  QStringList files_;
};

// Reads a --files-from list; `problem` is set when it cannot be read.
QStringList ReadList(const QString& name, bool nulSeparated, QString& problem) {
  const bool standardInput = name == QLatin1String("-");
  const int fd =
      standardInput ? STDIN_FILENO : ::open(FileNameBytes(name).constData(), O_RDONLY | O_CLOEXEC);
  QByteArray bytes;
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    char block[65536];
    for (;;) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      bytes.append(block, got);
    }
    if (!standardInput) ::close(fd);
  }
  if (error != 0) {
    problem =
        QStringLiteral("tabulon-import: %1: %2")
            .arg(standardInput ? QStringLiteral("standard input") : name, SystemReason(error));
    return {};
  }
  QStringList paths;
  const char separator = nulSeparated ? '\0' : '\n';
  for (QByteArray line : bytes.split(separator)) {
    // A list written on Windows ends its lines with CR LF.
    if (!nulSeparated && line.endsWith('\r')) line.chop(1);
    // A path is the bytes the list gives, UTF-8 or not.
    if (!line.isEmpty()) paths << FileNameFromBytes(line);
  }
  return paths;
}

// The file the import writes to: standard output, or a file that replaces
// the old one only once it is written in full. Until then the text goes to a
// partial file beside it, which an interruption removes.
class Output {
 public:
  // `problem` is set when the file cannot be created.
  Output(const QString& path, bool replace, QString& problem) : path_(path), replace_(replace) {
    if (toStandardOutput()) return;
    const QString folder = FolderOfFile(path);
    partial_ = FileNameBytes(folder + QStringLiteral("/") + QLatin1String(kPartialWorkbookPrefix) +
                             QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    {
      const SignalsHeld held;
      fd_ = ::mkostemp(partial_.data(), O_CLOEXEC);
      if (fd_ >= 0) ticket_ = RememberPartialFile(FileNameFromBytes(partial_));
    }
    if (fd_ < 0) {
      problem = QStringLiteral("tabulon-import: %1: cannot be written in %2: %3")
                    .arg(path, folder, SystemReason(errno));
      partial_.clear();
      return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  ~Output() { discard(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool toStandardOutput() const { return path_.isEmpty() || path_ == QLatin1String("-"); }
  QString name() const { return toStandardOutput() ? QStringLiteral("standard output") : path_; }

  // A write that fails names the system's reason ("No space left on
  // device").
  bool write(const QByteArray& bytes) {
    if (failed_) return false;
    if (toStandardOutput()) {
      failed_ = !WriteStandardOutput(bytes);
      return !failed_;
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
      const ssize_t wrote =
          ::write(fd_, p, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        fail(SystemReason(wrote < 0 ? errno : ENOSPC));
        return false;
      }
      p += wrote;
      left -= wrote;
    }
    return true;
  }

  // Puts the written file in place; false after a message when that fails.
  bool commit() {
    if (failed_) return false;
    if (toStandardOutput()) return FinishStandardOutput();
    if (::fsync(fd_) != 0) {
      fail(SystemReason(errno));
      return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) {
      fail(SystemReason(errno));
      return false;
    }
    const QByteArray target = FileNameBytes(path_);
    // Without --force a file that appeared meanwhile is not replaced either.
    bool placed = replace_ ? ::rename(partial_.constData(), target.constData()) == 0
                           : ::link(partial_.constData(), target.constData()) == 0;
    if (!placed && !replace_ && errno != EEXIST) {
      // Without hard links: reserve the name, then move the file onto it.
      const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::close(fd);
        placed = ::rename(partial_.constData(), target.constData()) == 0;
        if (!placed) {
          const int error = errno;
          ::unlink(target.constData());
          errno = error;
        }
      }
    }
    if (!placed) {
      fail(errno == EEXIST ? QStringLiteral("exists; use --force to replace it")
                           : SystemReason(errno));
      return false;
    }
    discard();
    return true;
  }

  // Removes the partial file; the old file stays as it was.
  void discard() {
    if (partial_.isEmpty()) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(partial_.constData());
    ForgetPartialFile(ticket_);
    partial_.clear();
  }

 private:
  void fail(const QString& reason) {
    if (!failed_) PrintLine(QStringLiteral("tabulon-import: %1: %2").arg(path_, reason));
    failed_ = true;
    discard();
  }

  QString path_;
  bool replace_ = false;
  QByteArray partial_;
  int ticket_ = -1;
  int fd_ = -1;
  bool failed_ = false;
};

// What the command offers of the desktop: a workbook written to the results
// folder is announced on standard output and opened as --open asks; there is
// no clipboard, no file manager and no pointer.
class CommandServices final : public Services {
 public:
  explicit CommandServices(std::function<void(const QString&)> handedOver)
      : handedOver_(std::move(handedOver)) {}
  bool openWorkbook(const QString& path) override {
    if (handedOver_) handedOver_(path);
    return true;
  }
  void copyToClipboard(const std::function<QString()>&) override {}
  void showFolder(const QString&) override {}
  QDate today() override { return QDate::currentDate(); }
  QPoint pointerPosition() override { return {}; }
  void endProgram() override {}

 private:
  std::function<void(const QString&)> handedOver_;
};

// The front end of the import run for the workbook: failures become lines on
// standard error; progress is shown when standard error is a terminal.
class CliHost final : public ImportHost, public UserInterface {
 public:
  CliHost(QStringList files, const ImportOptions& options,
          std::function<void(const QString&)> handedOver = {})
      : files_(std::move(files)),
        options_(options),
        services_(std::move(handedOver)),
        progress_(isatty(STDERR_FILENO) == 1) {}

  // UserInterface
  QString applicationTitle() const override { return QStringLiteral("Tabulon"); }
  void message(const QString&, const QString& text) override { PrintLine(FailureLine(text)); }
  bool askYesNo(const QString&, const QString& text) override {
    // Nobody answers a question here: proceed, as a user who said Yes.
    PrintLine(FailureLine(text));
    return true;
  }
  void errorReport(const ErrorReport& report) override {
    // The failure alone: the step it ended means nothing on a command line.
    PrintLine(FailureLine(report.description, report.subject));
  }
  void processEvents() override {}

  // ImportHost
  UserInterface& ui() override { return *this; }
  Services& services() override { return services_; }
  int entryCount() override { return static_cast<int>(files_.size()); }
  QString entryText(int position) override { return files_.at(position - 1); }
  bool singleSheet() override { return !options_.perSheet; }
  SeparatorOptions separatorOptions() override { return Separator(options_.split); }
  void fileStarted(int position, int count, const QString& path) override {
    if (!progress_) return;
    PrintLine(QStringLiteral("file %1 of %2: %3").arg(position).arg(count).arg(GetFileName(path)));
  }
  void runFinished() override {}
  void setBusy(bool) override {}

  static SeparatorOptions Separator(const QString& split) {
    SeparatorOptions separator;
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

 private:
  QStringList files_;
  const ImportOptions& options_;
  CommandServices services_;
  bool progress_;
};

int WriteWorkbook(const QStringList& files, const ImportOptions& options) {
  // --open hands the workbook over as the window does; a failure is told on
  // standard error and fails the command, and the workbook stays.
  bool openFailed = false;
  auto open = [&](const QString& saved) {
    if (!options.open) return;
    const QString failure = HandOverWorkbookAndWait(saved);
    if (failure.isEmpty()) return;
    // The window's message in two paragraphs becomes one line.
    PrintLine(FailureLine(failure.simplified()));
    openFailed = true;
  };
  // Only a workbook in the results folder reaches the services: a chosen
  // output is opened below, once the run has succeeded.
  CliHost host(files, options, [&](const QString& saved) {
    WriteStandardOutput(DisplayName(QStringLiteral("Workbook: %1\n").arg(saved)).toUtf8());
    open(saved);
  });
  if (!options.output.isEmpty()) ExcelApplication::SetHandOverPath(options.output, options.force);
  const ImportOutcome outcome = ImportFiles(host);
  if (!options.output.isEmpty() && outcome.started && outcome.reports == 0 &&
      Exists(options.output)) {
    open(options.output);
  }
  // A file that could not be read, a workbook that could not be written or
  // opened: the caller must not take the result as complete.
  if (!outcome.started || outcome.filesFailed > 0 || outcome.reports > 0 || openFailed) {
    return kExitFailure;
  }
  return kExitOk;
}

// The csv and jsonl outputs: files are read ahead on the reading threads and
// taken in list order.
int WriteText(const QStringList& files, const ImportOptions& options) {
  QString problem;
  Output output(options.output, options.force, problem);
  if (!problem.isEmpty()) {
    PrintLine(problem);
    return kExitFailure;
  }
  const bool jsonl = options.format == OutputFormat::Jsonl;
  const int n = static_cast<int>(files.size());
  ReadAhead ahead(ReadThreads());
  // csv: the single-sheet layout's text, each file's text marked and made to
  // fit the sheet from the row where it starts, as the workbook's run does.
  const SeparatorOptions separator = CliHost::Separator(options.split);
  QString runText;
  std::uint64_t row = 0;
  bool incomplete = false;
  for (int i = 1; i <= n; ++i) {
    ahead.offer(i + 1, n, [&](int position) { return files[position - 1]; });
    const QString& path = files[i - 1];
    std::optional<Deck> deck;
    try {
      deck.emplace(ahead.take(i, path));
    } catch (...) {
      PrintLine(FailureLine(Procedure::CurrentFailureDescription(), path));
      incomplete = true;
      continue;
    }
    if (jsonl) {
      if (!output.write(JsonLines(path, *deck))) break;
    } else {
      SheetFit fit;
      runText += FitToSheet(MarkColumns(DeckText(*deck), separator), row, fit);
      if (fit.any()) {
        PrintLine(FailureLine(fit.describe(path)));
        incomplete = true;
      }
    }
  }
  if (!jsonl) {
    try {
      output.write(CsvOfRunText(runText, output.name()));
    } catch (...) {
      PrintLine(FailureLine(Procedure::CurrentFailureDescription()));
      output.discard();
      return kExitFailure;
    }
  }
  if (!output.commit()) return kExitFailure;
  return incomplete ? kExitFailure : kExitOk;
}

bool ValidSplit(const QString& split) {
  static const QStringList plain = {"none", "space", "comma", "tab"};
  return plain.contains(split) || split.startsWith(QLatin1String("text="));
}

}  // namespace

QString FailureLine(const QString& description, const QString& given) {
  // The description's first line; a line end in the file's own name does not
  // end it.
  QString text = description;
  QString shownGiven = given;
  QString shownFull;
  if (!given.isEmpty()) {
    const QString full = AbsoluteFileName(given);
    shownGiven = OneLine(given);
    shownFull = OneLine(full);
    if (shownFull != full) text.replace(full, shownFull);
    if (shownGiven != given) text.replace(given, shownGiven);
  }
  QString line = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
  if (!given.isEmpty()) {
    for (const QString& prefix : {shownFull, shownGiven}) {
      if (line.startsWith(prefix) &&
          (line.size() == prefix.size() || line[prefix.size()] == QLatin1Char(' '))) {
        line = shownGiven + QStringLiteral(": ") + line.mid(prefix.size()).trimmed();
        break;
      }
    }
  }
  if (line.endsWith(QLatin1Char('.'))) line.chop(1);
  return QStringLiteral("tabulon-import: ") + line;
}

bool WriteStandardOutput(const QByteArray& bytes) {
  if (g_standardOutputFailed) return false;
  if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
      static_cast<size_t>(bytes.size())) {
    StandardOutputFailed(errno);
    return false;
  }
  return true;
}

bool FinishStandardOutput() {
  if (g_standardOutputFailed) return false;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    StandardOutputFailed(errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

void PrintUsageError(const QString& problem) {
  Print(stderr, QStringLiteral("tabulon-import: %1\n"
                               "Try 'tabulon-import --help' for more information.\n")
                    .arg(problem));
}

QString UsageText() {
  return QStringLiteral(
      "Usage: tabulon-import [OPTION]... PATH...\n"
      "  or:  tabulon-import [OPTION]... --files-from LIST [PATH]...\n"
      "  or:  tabulon-import --dump-text FILE\n"
      "Copy the text of presentations (.pptx, .ppt, .odp and their relatives) into\n"
      "a workbook, or write it as CSV or JSON Lines.\n"
      "\n"
      "Files are taken as given. A folder gives the presentation files in it and\n"
      "in all its subfolders (by name, regardless of case), in the folder import's\n"
      "order.\n"
      "\n"
      "Selection:\n"
      "      --pattern PATTERN  folders give the files matching PATTERN instead: an\n"
      "                         extension as the folder import takes it (ppt* is\n"
      "                         *.ppt*), or a pattern with a dot for the whole\n"
      "                         name (*.odp)\n"
      "      --all-files        folders give every file, as a drop does\n"
      "      --files-from LIST  also read the paths in LIST, one per line\n"
      "                         (- is standard input)\n"
      "      --null             paths in LIST end with NUL, not a line end\n"
      "\n"
      "Output:\n"
      "      --format FORMAT    xlsx, csv or jsonl (default: from the extension of\n"
      "                         -o's FILE, else xlsx)\n"
      "  -o, --output FILE      write to FILE; - is standard output (csv, jsonl).\n"
      "                         Without -o a workbook is saved in the results\n"
      "                         folder ~/.cache/Tabulon/results (under\n"
      "                         $XDG_CACHE_HOME when set; empty it whenever you\n"
      "                         like) and its path printed; csv and jsonl go to\n"
      "                         standard output\n"
      "      --force            replace FILE if it exists\n"
      "      --open             open the workbook with the desktop's program for\n"
      "                         .xlsx files (LibreOffice Calc opens it as a new,\n"
      "                         untitled document); without it nothing is opened\n"
      "      --per-sheet        one sheet per file, named after the file (xlsx)\n"
      "      --split MODE       split each line into columns at every: none\n"
      "                         (default), space, comma, tab, or text=TEXT\n"
      "                         (xlsx, csv)\n"
      "\n"
      "  csv: the rows and columns of the single-sheet workbook, RFC 4180, UTF-8.\n"
      "  jsonl: one line per shape with a text frame:\n"
      "    {\"file\": PATH, \"slide\": N, \"shape\": N, \"text\": TEXT}\n"
      "  slides and shapes counted from 1; a paragraph break in TEXT is \\n.\n"
      "  A PATH that is not UTF-8 shows each byte that is not as U+FFFD and is\n"
      "  followed by \"file_bytes\": the path's exact bytes in base64.\n"
      "\n"
      "Other options:\n"
      "  -j, --jobs N           read N files at a time (default: one per processor)\n"
      "      --dump-text FILE   print the exact text taken from one presentation\n"
      "  -h, --help             show this help and exit\n"
      "      --version          show the version and exit\n"
      "\n"
      "Exit status: 0 every file was read and the output written; 1 some file or\n"
      "folder could not be read (the rest is still written; each is named on\n"
      "standard error), nothing was left to import, FILE exists without\n"
      "--force, writing failed, or with --open no program opened the workbook;\n"
      "2 the command line is wrong.\n");
}

int ParseImportArguments(const QStringList& arguments, ImportOptions& options) {
  auto usageError = [](const QString& text) {
    PrintUsageError(text);
    return kExitUsage;
  };
  bool onlyPaths = false;
  bool formatGiven = false;
  QString format;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // An option's value: the rest of "--name=value", or the next argument.
    QString value;
    bool hasValue = false;
    auto takes = [&](const char* longName, const char* shortName = nullptr) {
      const QString name = QLatin1String(longName);
      if (arg == name || (shortName && arg == QLatin1String(shortName))) {
        if (i + 1 < arguments.size()) {
          value = arguments[++i];
          hasValue = true;
        }
        return true;
      }
      if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        hasValue = true;
        return true;
      }
      if (shortName && arg.size() > 2 && arg.startsWith(QLatin1String(shortName))) {
        value = arg.mid(2);
        hasValue = true;
        return true;
      }
      return false;
    };
    auto missing = [&] {
      return usageError(QStringLiteral("option '%1' requires an argument").arg(arg));
    };
    if (onlyPaths || (!arg.startsWith(QLatin1Char('-')) && !arg.isEmpty())) {
      options.sources.append({arg, false});
    } else if (arg.isEmpty()) {
      return usageError(QStringLiteral("an empty PATH names no file"));
    } else if (arg == QLatin1String("-")) {
      return usageError(
          QStringLiteral("'-' is not a PATH; to read paths from standard input, use "
                         "--files-from -"));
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
    } else if (arg == QLatin1String("--all-files")) {
      options.allFiles = true;
    } else if (arg == QLatin1String("--null")) {
      options.nulSeparated = true;
    } else if (takes("--split")) {
      if (!hasValue) return missing();
      if (!ValidSplit(value))
        return usageError(QStringLiteral("unknown split mode '%1'").arg(value));
      options.split = value;
      options.splitGiven = true;
    } else if (takes("--pattern")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("--pattern needs a pattern"));
      options.pattern = value;
    } else if (takes("--output", "-o")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("an empty FILE names no file"));
      options.output = value;
      options.outputGiven = true;
    } else if (takes("--files-from")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("an empty LIST names no file"));
      options.sources.append({value, true});
    } else if (takes("--format")) {
      if (!hasValue) return missing();
      format = value;
      formatGiven = true;
    } else if (takes("--jobs", "-j")) {
      if (!hasValue) return missing();
      bool ok = false;
      const int jobs = value.toInt(&ok);
      if (!ok || jobs < 1) {
        return usageError(QStringLiteral("invalid number of jobs '%1'").arg(value));
      }
      options.jobs = jobs;
    } else {
      return usageError(QStringLiteral("unrecognized option '%1'").arg(arg));
    }
  }

  if (options.sources.isEmpty()) return usageError(QStringLiteral("no files or folders given"));
  if (options.allFiles && !options.pattern.isEmpty()) {
    return usageError(QStringLiteral("--all-files and --pattern cannot be used together"));
  }
  bool hasList = false;
  for (const PathSource& source : std::as_const(options.sources)) hasList |= source.isList;
  if (options.nulSeparated && !hasList) {
    return usageError(QStringLiteral("--null applies to --files-from only"));
  }

  const bool toStandardOutput = options.output == QLatin1String("-");
  if (formatGiven) {
    if (format == QLatin1String("xlsx")) {
      options.format = OutputFormat::Xlsx;
    } else if (format == QLatin1String("csv")) {
      options.format = OutputFormat::Csv;
    } else if (format == QLatin1String("jsonl")) {
      options.format = OutputFormat::Jsonl;
    } else {
      return usageError(QStringLiteral("unknown format '%1' (xlsx, csv or jsonl)").arg(format));
    }
  } else if (toStandardOutput) {
    return usageError(QStringLiteral("-o - needs --format csv or --format jsonl"));
  } else if (options.outputGiven) {
    const QString suffix = QFileInfo(options.output).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
      options.format = OutputFormat::Csv;
    } else if (suffix == QLatin1String("jsonl")) {
      options.format = OutputFormat::Jsonl;
    } else if (suffix == QLatin1String("xlsx") || suffix.isEmpty()) {
      options.format = OutputFormat::Xlsx;
    } else {
      return usageError(
          QStringLiteral("the format of '%1' is unknown; give --format xlsx, csv or jsonl")
              .arg(options.output));
    }
  }
  if (options.format == OutputFormat::Xlsx && toStandardOutput) {
    return usageError(QStringLiteral("a workbook is not written to standard output"));
  }
  if (options.format != OutputFormat::Xlsx && options.open) {
    return usageError(QStringLiteral("--open applies to xlsx only"));
  }
  if (options.format != OutputFormat::Xlsx && options.perSheet) {
    return usageError(QStringLiteral("--per-sheet applies to xlsx only"));
  }
  if (options.format == OutputFormat::Jsonl && options.splitGiven) {
    return usageError(QStringLiteral("--split applies to xlsx and csv only"));
  }
  return kExitOk;
}

int RunCommand(const ImportOptions& options) {
  const bool toFile = options.outputGiven && options.output != QLatin1String("-");
  if (toFile && Exists(options.output)) {
    if (!options.force) {
      PrintLine(QStringLiteral("tabulon-import: %1: exists; use --force to replace it")
                    .arg(options.output));
      return kExitFailure;
    }
  }
  // --force replaces a file, never a device, a pipe, a folder or a link.
  struct stat st {};
  if (toFile && ::lstat(FileNameBytes(options.output).constData(), &st) == 0 &&
      !S_ISREG(st.st_mode)) {
    PrintLine(QStringLiteral("tabulon-import: %1 is %2, not a file; only a file is replaced")
                  .arg(options.output,
                       S_ISLNK(st.st_mode) ? QStringLiteral("a link") : KindOfFile(st.st_mode)));
    return kExitFailure;
  }
  // Files of an earlier run stopped by force, then this run's own clean-up.
  QStringList leftovers = PartialFileFolders();
  if (toFile) leftovers << FolderOfFile(options.output);
  RemoveStalePartialFiles(leftovers);
  RemovePartialFilesOnSignals();

  // Files are taken as given; folders expand as the folder import would.
  CliHost expansionUi({}, options);
  Selection selection(options);
  for (const PathSource& source : options.sources) {
    if (!source.isList) {
      selection.add(source.text, expansionUi);
      continue;
    }
    QString problem;
    const QStringList listed = ReadList(source.text, options.nulSeparated, problem);
    if (!problem.isEmpty()) {
      PrintLine(problem);
      return kExitFailure;
    }
    for (const QString& path : listed) selection.add(path, expansionUi);
  }
  QStringList& files = selection.files();
  if (files.isEmpty()) {
    PrintLine(QStringLiteral("tabulon-import: no files to import; nothing written"));
    return kExitFailure;
  }

  LoadTimeZoneOnce();
  SetReadThreads(options.jobs);
  const int status = options.format == OutputFormat::Xlsx ? WriteWorkbook(files, options)
                                                          : WriteText(files, options);
  if (!FinishStandardOutput()) return kExitFailure;
  // What could be read is written; a folder left out still fails the command.
  return status == kExitOk && selection.incomplete() ? kExitFailure : status;
}

}  // namespace tabulon::cli
