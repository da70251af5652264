// The spreadsheet component against a plain libxlsxwriter program writing the
// same cells in constant-memory mode: 1,000,000 rows of 4 short text cells.
//
// Peak memory is the process's own high-water mark, so run one benchmark per
// process to read it:
//   spreadsheet_bench --benchmark_filter=Component
//   spreadsheet_bench --benchmark_filter=PlainWriter

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>

#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/FakeServices.h"

namespace {

constexpr int kRows = 1000000;

// The four cells of a row, written into `cells`.
void RowCells(int row, char cells[4][32]) {
  // Eight rows share each slide number: rows 0 to 7 give "Slide 1", row 8 gives "Slide 2"; every
  // cell stays well under the 32 bytes.
  std::snprintf(cells[0], 32, "Slide %d", row / 8 + 1);
  std::snprintf(cells[1], 32, "Title %d", row % 1000);
  std::snprintf(cells[2], 32, "Body r%d", row);
  std::snprintf(cells[3], 32, "%s", row % 2 ? "North" : "South");
}

// The exchange text of all rows, written once: cells cut by the column mark,
// rows ended by CR LF.
const QString& TextFile(std::uint64_t* cellBytes) {
  // Static with the path, so the count is taken only on the first call; every later call hands
  // back the same total without writing the file again.
  static std::uint64_t bytes = 0;
  static const QString path = [] {
    const QString p = QDir::tempPath() + QStringLiteral("/spreadsheet_bench.txt");
    QFile f(p);
    // Without the file there is nothing for the component to read, so the run stops at once.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    std::string chunk;
    char cells[4][32];
    for (int r = 0; r < kRows; ++r) {
      RowCells(r, cells);
      for (int c = 0; c < 4; ++c) {
        // The column mark goes between cells only, never before the first cell of a row.
        if (c) chunk += "\xC2\xB8";
        chunk += cells[c];
        // Only the cell text is counted, not the marks or the CR LF, so this can be set against
        // the plain writer's cells.
        bytes += std::char_traits<char>::length(cells[c]);
      }
      chunk += "\r\n";
      // Flushing each time the chunk passes 1 MiB keeps the buffer small instead of holding the
      // whole file in memory.
      if (chunk.size() > (1 << 20)) {
        f.write(chunk.data(), static_cast<qint64>(chunk.size()));
        chunk.clear();
      }
    }
    // The rows left in the last, partly filled chunk.
    f.write(chunk.data(), static_cast<qint64>(chunk.size()));
    return p;
  }();
  *cellBytes = bytes;
  return path;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, hence the division by 1024 for MB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Component(benchmark::State& state) {
  using tabulon::SpreadsheetApp;
  std::uint64_t cellBytes = 0;
  // Called before the timed loop, so making the text file is not part of the measured time.
  const QString text = TextFile(&cellBytes);
  const QString out = QDir::tempPath() + QStringLiteral("/spreadsheet_bench_component.xlsx");
  tabulon::test::FakeServices desktop;
  for (auto _ : state) {
    auto reader = SpreadsheetApp::Start(desktop);
    reader->setDisplayAlerts(false);
    reader->openDelimitedText(text, QChar(0xB8));
    // The used range is copied here and pasted into the second instance's new workbook at A1.
    reader->copyUsedRange();
    auto result = SpreadsheetApp::Start(desktop);
    result->addWorkbook();
    result->pasteAtA1();
    result->selectA1();
    result->handOverToUser({out, true});
    reader->quit();
    SpreadsheetApp::QuitAll();
  }
  state.counters["cell_text_MB"] = static_cast<double>(cellBytes) / (1024.0 * 1024.0);
  state.counters["text_file_MB"] = static_cast<double>(QFile(text).size()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakRssMb();
}

void PlainWriter(benchmark::State& state) {
  const QByteArray out =
      QFile::encodeName(QDir::tempPath() + QStringLiteral("/spreadsheet_bench_plain.xlsx"));
  const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
  for (auto _ : state) {
    lxw_workbook_options options{};
    // Constant-memory mode, the mode the component is measured against.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(out.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    char cells[4][32];
    for (int r = 0; r < kRows; ++r) {
      RowCells(r, cells);
      for (int c = 0; c < 4; ++c) {
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                               cells[c], nullptr);
      }
    }
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("write failed");
  }
  state.counters["peak_rss_MB"] = PeakRssMb();
}

}  // namespace

// One iteration each, since a run writes a million rows and peak memory only ever grows within the
// process.
BENCHMARK(Component)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(PlainWriter)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
