/*
 * Writes the csv and jsonl outputs and the --dump-text text. WriteText takes the files in list
 * order, telling any file that fails and going on. jsonl is written file by file, while csv is
 * gathered and converted once at the end. A file that cannot be read, or whose fit.any() is true,
 * makes the exit status a failure, though the rest is written.
 */
#include "cli/TextCommand.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Procedure.h"
#include "cli/CommandHost.h"
#include "cli/Console.h"
#include "cli/Output.h"
#include "cli/TextFormats.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/deck/Deck.h"
#include "engine/run/ReadAhead.h"

namespace tabulon::cli {

int WriteText(const QStringList& files, const ImportOptions& options) {
  QString problem;
  // Opened before any reading, so an output that cannot be created fails at once.
  Output output(options.output, options.force, problem);
  if (!problem.isEmpty()) {
    PrintLine(problem);
    return kExitFailure;
  }
  const bool jsonl = options.format == OutputFormat::Jsonl;
  const int n = static_cast<int>(files.size());
  ReadAhead ahead(ReadThreads(), QDate::currentDate(), options.include);
  // csv: the single-sheet layout's text, each file's text marked and made to
  // fit the sheet from the row where it starts, as the workbook's run does.
  const ColumnSplit& separator = options.split;
  QString runText;
  std::uint64_t row = 0;
  bool incomplete = false;
  int read = 0;  // files whose deck was taken
  for (int i = 1; i <= n; ++i) {
    // Positions count from 1. The next one is offered before file i is taken, with a function
    // giving its path.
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
    PrintLeftOut(path, deck->leftOut);
    ++read;
    if (jsonl) {
      // Output has told the failure already; commit below then returns false, so the command
      // fails.
      if (!output.write(JsonLines(path, *deck, options.include))) break;
    } else {
      SheetFit fit;
      // row carries over between files, so each file's text is fitted from the row where the
      // previous one ended.
      runText +=
          FitToSheet(MarkColumns(DeckSheetText(*deck, options.include), separator), row, fit);
      if (fit.any()) {
        PrintLine(FailureLine(fit.describe(path)));
        incomplete = true;
      }
    }
  }
  // Without a single file read a named output is not written: --force must
  // not trade the user's file for an empty one.
  if (read == 0 && !output.toStandardOutput()) {
    output.discard();
    PrintLine(NothingReadLine(output.name()));
    return kExitFailure;
  }
  if (!jsonl) {
    try {
      // A failed write leaves Output failed, and commit then returns false. CsvOfRunText throws
      // when the cells do not fit a sheet.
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

int DumpText(const QString& path, const Include& include) {
  try {
    const Deck deck = ReadPresentation(path, QDate::currentDate(), include);
    PrintLeftOut(path, deck.leftOut);
    const QByteArray bytes = DeckText(deck, include).toUtf8();
    if (!WriteStandardOutput(bytes) || !FinishStandardOutput()) {
      return kExitFailure;
    }
    return kExitOk;
  } catch (const Failure& failure) {
    const QString line = FailureLine(failure.description(), path) + '\n';
    std::fputs(DisplayName(line).toUtf8().constData(), stderr);
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    // A fixed literal, so telling it builds no string.
    std::fputs("tabulon-import: Out of memory\n", stderr);
    return kExitFailure;
  }
}

}  // namespace tabulon::cli
