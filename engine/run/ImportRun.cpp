#include "engine/run/ImportRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Procedure.h"
#include "engine/ExchangeFile.h"
#include "engine/deck/ReadError.h"
#include "engine/run/ReadAhead.h"
#include "engine/spreadsheet/Availability.h"
#include "engine/spreadsheet/SpreadsheetApp.h"

namespace tabulon {

namespace {

constexpr char kAllowedChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
constexpr int kLongestSheetName = 30;
constexpr int kSuffixBound = 8000;

bool g_running = false;

// Marks the run as going for its whole length, also when it ends early.
class RunningFlag {
 public:
  RunningFlag() { g_running = true; }
  ~RunningFlag() { g_running = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
};

using App = std::shared_ptr<SpreadsheetApp>;

// A step that needs an instance whose start failed fails in turn, with a
// description instead of a crash.
SpreadsheetApp& Need(const App& app) {
  if (!app) throw Failure(QStringLiteral("The spreadsheet application is not available."));
  return *app;
}

// Whether the result workbook already holds the name, compared the way the
// workbook compares sheet names (regardless of letter case), so that the name
// finally set is one the workbook accepts.
bool SheetExists(SpreadsheetApp& app, const QString& name) {
  const int count = app.sheetCount();
  for (int i = 1; i <= count; ++i) {
    if (app.sheetName(i).compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// The name with a random number appended, cut so that the number survives
// the cut, and not yet held by the workbook.
QString SuffixedName(SpreadsheetApp& app, const QString& name) {
  auto withSuffix = [&](int number) {
    const QString suffix = QString::number(number);
    return name.left(kLongestSheetName - suffix.size()) + suffix;
  };
  for (int attempt = 0; attempt < 64; ++attempt) {
    const QString candidate = withSuffix(RandomNumber(kSuffixBound));
    if (!SheetExists(app, candidate)) return candidate;
  }
  for (int number = 1; number <= kSuffixBound + 1; ++number) {
    const QString candidate = withSuffix(number);
    if (!SheetExists(app, candidate)) return candidate;
  }
  throw Failure(QStringLiteral("No free sheet name is left for \"%1\".").arg(name));
}

// The text of file i at step `line`, as the read-ahead has it or reads it
// now. A file whose text cannot be taken contributes nothing, never the text
// of the file before it. What the reading left out of the included kinds is
// told to the host.
SheetText TakeText(Procedure& proc, int line, ImportHost& host, ReadAhead& ahead, int i,
                   const QString& path, ImportOutcome& outcome) {
  SheetText text;
  std::vector<LeftOut> leftOut;
  const int before = proc.reports();
  proc.Assign(line, text, [&] {
    try {
      Deck deck = ahead.take(i, path);
      leftOut = std::move(deck.leftOut);
      return DeckSheetText(deck, ahead.include());
    } catch (const std::bad_alloc&) {
      // Running out while the text is put together is still its reading.
      throw Failure(DescribeOutOfMemory(AbsoluteFileName(path)), path);
    }
  });
  ++(proc.reports() == before ? outcome.filesRead : outcome.filesFailed);
  if (!leftOut.empty()) host.leftOut(path, leftOut);
  return text;
}

QString ExchangePath(const std::optional<ExchangeFile>& exchange) {
  return exchange ? exchange->path() : QString();
}

// The entry at a position of the host's list, as the list holds it now; a
// position the list no longer has fails.
QString EntryAt(ImportHost& host, int position) {
  if (position < 1 || position > host.entryCount()) {
    throw Failure(QStringLiteral("Invalid procedure call or argument"));
  }
  return host.entryText(position);
}

// The number of files in the list as the progress counts them; an empty
// list cannot give a share.
int ProgressCount(ImportHost& host) {
  const int n = host.entryCount();
  if (n == 0) throw Failure(QStringLiteral("Division by zero"));
  return n;
}

// Runs a step and tells whether it went through without a report.
template <typename Work>
bool Succeeded(Procedure& proc, int line, Work&& work) {
  const int before = proc.reports();
  proc.Step(line, std::forward<Work>(work));
  return proc.reports() == before;
}

// Marks one file's text and makes it fit the sheet from `row` on; what had to
// be cut is reported once, naming the file.
QString MarkAndFit(Procedure& proc, int line, const QString& path, const SheetText& text,
                   const ColumnSplit& split, std::uint64_t& row) {
  SheetFit fit;
  QString fitted = FitToSheet(MarkColumns(text, split), row, fit);
  if (fit.any()) proc.Step(line, [&] { throw Failure(fit.describe(path)); });
  return fitted;
}

// Writes the exchange file from the text's UTF-8 bytes; a failure names what
// was being passed on.
void WriteExchange(std::optional<ExchangeFile>& exchange, QByteArray utf8, const QString& what) {
  try {
    exchange.emplace(ExchangeFile::WriteUtf8(std::move(utf8)));
  } catch (const Failure& failure) {
    throw Failure(QStringLiteral("The text of %1 could not be passed on to the spreadsheet: %2")
                      .arg(what, failure.description()));
  }
}

// The spreadsheet steps that turn the exchange file into cells on the
// clipboard of the reading instance. True when the cells were copied: a step
// that fails leaves nothing to paste, never the cells of another file. Without
// an exchange file there is nothing to open, and nothing more is reported.
bool OpenAndCopy(Procedure& proc, Services& services, App& reading,
                 const std::optional<ExchangeFile>& exchange, int startLine) {
  if (!exchange) return false;
  const QString exchangePath = exchange->path();
  proc.Assign(startLine, reading, [&] { return SpreadsheetApp::Start(services); });
  if (!reading) return false;
  proc.Step(startLine + 2, [&] { Need(reading).setDisplayAlerts(false); });
  if (!Succeeded(proc, startLine + 4,
                 [&] { Need(reading).openDelimitedText(exchangePath, QChar(kColumnMark)); })) {
    return false;
  }
  return Succeeded(proc, startLine + 6, [&] { Need(reading).copyUsedRange(); });
}

// Lets the read-ahead start on the files after file i.
void ReadOn(ImportHost& host, ReadAhead& ahead, int i, int n) {
  if (ahead.depth() == 0) return;
  int last = n;
  try {
    last = std::min(n, host.entryCount());
  } catch (...) {
    return;
  }
  ahead.offer(i + 1, last, [&](int position) { return EntryAt(host, position); });
}

void SingleSheetRun(ImportHost& host, Procedure& proc, ReadAhead& ahead, ImportOutcome& outcome) {
  UserInterface& ui = host.ui();
  // Each file's text with its path, so that what does not fit is reported
  // under the file it came from.
  std::vector<std::pair<QString, SheetText>> texts;
  int n = 0;
  proc.Assign(114, n, [&] { return host.entryCount(); });
  for (int i = 1; i <= n; ++i) {
    proc.Step(116, [&] { ui.processEvents(); });
    int count = 0;
    proc.Assign(124, count, [&] { return ProgressCount(host); });
    QString path;
    proc.Step(118, [&] {
      path = EntryAt(host, i);
      if (count > 0) host.fileStarted(i, count, path);
      ui.processEvents();
    });
    ReadOn(host, ahead, i, n);
    SheetText text = TakeText(proc, 120, host, ahead, i, path, outcome);
    proc.Step(122, [&] { texts.emplace_back(path, std::move(text)); });
  }
  // One reading of the options marks every file's text alike. The run text is
  // kept as the UTF-8 the exchange file holds, each file's text let go once
  // it is in: a large run never holds its text three times over. Every
  // file's text is empty or ends with a line end, so putting the files
  // together byte by byte gives the bytes of the whole text.
  QByteArray runText;
  ColumnSplit split;
  proc.Assign(128, split, [&] { return host.columnSplit(); });
  // A run text that could not be made whole (for want of memory) is not
  // passed on: a workbook with part of the text would pass for a complete one.
  // (What does not fit the sheet is reported on its own and is no such
  // failure.)
  bool marked = false;
  proc.Step(128, [&] {
    qsizetype units = 0;
    for (const auto& entry : texts) units += entry.second.text.size();
    runText.reserve(units);
    std::uint64_t row = 0;
    for (auto& [path, text] : texts) {
      runText += MarkAndFit(proc, 128, path, text, split, row).toUtf8();
      text = SheetText();
    }
    marked = true;
  });
  if (!marked) runText = QByteArray();

  std::optional<ExchangeFile> exchange;
  if (marked) {
    proc.Step(146, [&] {
      WriteExchange(exchange, std::move(runText),
                    texts.size() == 1 ? texts.front().first : QStringLiteral("the files"));
    });
  }

  App reading;
  const bool copied = OpenAndCopy(proc, host.services(), reading, exchange, 152);
  // Without cells there is no workbook to hand over: an empty one would pass
  // for a complete result. Nor is there when no file could be read, unless
  // the host wants its empty workbook.
  if (copied && (outcome.filesRead > 0 || host.handOverWhenNothingRead())) {
    App result;
    proc.Assign(160, result, [&] { return SpreadsheetApp::Start(host.services()); });
    proc.Step(162, [&] { Need(result).addWorkbook(); });
    proc.Step(164, [&] { Need(result).pasteAtA1(); });
    proc.Step(166, [&] { Need(result).selectA1(); });
    proc.Step(168, [&] { Need(result).handOverToUser(host.handOverTarget()); });
  }
  if (reading) proc.Step(170, [&] { Need(reading).quit(); });
  proc.Step(176, [&] {
    RemoveFile(ui, ExchangePath(exchange));
    exchange.reset();
  });
}

void PerSheetRun(ImportHost& host, Procedure& proc, ReadAhead& ahead, ImportOutcome& outcome) {
  UserInterface& ui = host.ui();
  App result;
  int n = 0;
  proc.Assign(178, n, [&] { return host.entryCount(); });
  for (int i = 1; i <= n; ++i) {
    proc.Step(180, [&] {
      ui.processEvents();
      host.setBusy(true);
    });
    int count = 0;
    proc.Assign(248, count, [&] { return ProgressCount(host); });
    QString path;
    proc.Step(182, [&] {
      path = EntryAt(host, i);
      if (count > 0) host.fileStarted(i, count, path);
      ui.processEvents();
    });
    // A file whose text cannot be taken gets an empty sheet of its own.
    ReadOn(host, ahead, i, n);
    const SheetText text = TakeText(proc, 184, host, ahead, i, path, outcome);
    QString runText;
    proc.Step(186, [&] {
      std::uint64_t row = 0;
      runText = MarkAndFit(proc, 186, path, text, host.columnSplit(), row);
    });

    std::optional<ExchangeFile> exchange;
    proc.Step(204, [&] { WriteExchange(exchange, runText.toUtf8(), path); });

    App reading;
    const bool copied = OpenAndCopy(proc, host.services(), reading, exchange, 210);
    if (reading) {
      proc.Step(218, [&] { Need(reading).quit(); });
      proc.Step(220, [&] { reading.reset(); });
    }

    if (proc.Test(222, [] { return IsSpreadsheetRunning(); })) {
      proc.Assign(224, result, [] { return SpreadsheetApp::GetRunning(); });
    } else {
      proc.Assign(226, result, [&] { return SpreadsheetApp::Start(host.services()); });
      proc.Step(228, [&] { Need(result).addWorkbook(); });
    }
    proc.Step(230, [&] { Need(result).addSheet(); });

    QString name;
    proc.Assign(232, name, [&] { return CleanSheetName(KeepAllowedChars(GetFileName(path))); });
    if (proc.Test(234, [&] { return SheetExists(Need(result), name); })) {
      proc.Assign(236, name, [&] { return SuffixedName(Need(result), name); });
    }
    // A name the workbook refuses (also an empty one, when nothing of the
    // file name survives) is reported; the sheet keeps the name it got when
    // it was added.
    proc.Step(238, [&] { Need(result).setActiveSheetName(name); });
    // Cells that this file did not produce are never pasted: its sheet stays
    // empty rather than showing another file's text.
    if (copied) {
      proc.Step(240, [&] { Need(result).pasteAtA1(); });
      proc.Step(242, [&] { Need(result).selectA1(); });
    }
    proc.Step(246, [&] {
      RemoveFile(ui, ExchangePath(exchange));
      exchange.reset();
    });
  }
  if (outcome.filesRead == 0 && !host.handOverWhenNothingRead()) {
    proc.Step(252, [&] {
      if (result) Need(result).quit();
    });
    return;
  }
  proc.Step(252, [&] { Need(result).handOverToUser(host.handOverTarget()); });
}

}  // namespace

QString GetFileName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

QString KeepAllowedChars(const QString& text) {
  static const QString allowed = QString::fromLatin1(kAllowedChars);
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (allowed.contains(c)) kept.append(c);
  }
  return kept;
}

QString CleanSheetName(const QString& name) {
  QString cleaned = name;
  cleaned.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  return cleaned.left(kLongestSheetName);
}

int RandomNumber(int n) {
  // Seeded once: seeding from the clock at every call would give the same
  // number to every call within one second.
  static std::mt19937 generator(
      static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch()));
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  return static_cast<int>(std::nearbyint(fraction(generator) * n)) + 1;
}

void RemoveFile(UserInterface& ui, const QString& path) {
  ui.processEvents();
  if (path.isEmpty()) return;
  const QByteArray name = FileNameBytes(path);
  if (::unlink(name.constData()) == 0) return;
  // Second attempt: make it writable first, as a forced delete would.
  struct stat st {};
  if (::stat(name.constData(), &st) == 0) ::chmod(name.constData(), st.st_mode | S_IWUSR);
  ::unlink(name.constData());
}

ImportOutcome ImportFiles(ImportHost& host) {
  ImportOutcome outcome;
  // Two runs must not interleave: they would share the clipboard and the
  // result workbook.
  if (g_running) return outcome;
  RunningFlag running;

  UserInterface& ui = host.ui();
  Procedure proc(ui, QLatin1String(procedure_text::kImportRun));
  if (proc.Test(104, [&] { return host.entryCount() == 0; })) {
    proc.Step(262, [&] { ui.message(ui.applicationTitle(), QStringLiteral("No files added.")); });
    outcome.reports = proc.reports();
    return outcome;
  }
  bool stop = false;
  proc.Assign(106, stop, [&] { return WarnIfSpreadsheetRunning(ui); });
  if (stop) {
    outcome.reports = proc.reports();
    return outcome;
  }
  outcome.started = true;
  proc.Step(108, [&] { host.setBusy(true); });
  bool single = true;
  proc.Assign(112, single, [&] { return host.singleSheet(); });
  // Files are read ahead on other threads while the run goes through them in
  // list order; what the run takes is what reading at that moment gives.
  ReadAhead ahead(ReadThreads(), host.services().today(), host.include());
  if (single) {
    SingleSheetRun(host, proc, ahead, outcome);
  } else {
    PerSheetRun(host, proc, ahead, outcome);
  }
  proc.Step(260, [&] { host.setBusy(false); });
  proc.Step(258, [&] { host.runFinished(); });
  outcome.reports = proc.reports();
  return outcome;
}

}  // namespace tabulon
