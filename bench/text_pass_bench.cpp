// The text pass of `tabulon-import -j 1 --format jsonl` (every deck read and
// its text put together, on one thread) against the inflate-only floor
// measured in the same process: libzip inflating the slide parts of the same
// decks, each part whole, nothing done with the bytes. The decks come from
// the project's deck writer, into the build tree, never committed:
//   build/bin/tabulon_make_deck --bench 300 build/bench-corpus 20240115
// The folder is TABULON_BENCH_DECKS, or bench-corpus beside the bin folder.
// The counter x_inflate is the text pass's CPU time over the floor's.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDecks.h"
#include "bench/tools/InflateSlides.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"

namespace {

using tabulon::bench::Decks;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Inflates every slide part of every deck; returns the bytes inflated.
std::size_t InflateAll() {
  static std::vector<char> buffer;
  std::size_t total = 0;
  for (const QString& path : Decks()) {
    total += tabulon::bench::InflateSlideParts(QFile::encodeName(path).constData(), buffer);
  }
  return total;
}

// The floor's CPU time: the best of three passes.
double InflateSeconds() {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(InflateAll());
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

void Report(benchmark::State& state, double seconds) {
  const auto decks = static_cast<double>(Decks().size());
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["decks/s"] = benchmark::Counter(decks * iterations, benchmark::Counter::kIsRate);
  state.counters["x_inflate"] = seconds / iterations / InflateSeconds();
}

bool NoDecks(benchmark::State& state) {
  if (!Decks().empty()) return false;
  state.SkipWithError("no decks (see the comment at the top of text_pass_bench.cpp)");
  return true;
}

void BM_InflateOnly(benchmark::State& state) {
  if (NoDecks(state)) return;
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    benchmark::DoNotOptimize(InflateAll());
    seconds += CpuSeconds() - start;
  }
  Report(state, seconds);
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

void BM_TextPass(benchmark::State& state) {
  if (NoDecks(state)) return;
  double seconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    qsizetype size = 0;
    for (const QString& path : Decks())
      size += tabulon::DeckText(tabulon::ReadPresentation(path)).size();
    benchmark::DoNotOptimize(size);
    seconds += CpuSeconds() - start;
  }
  Report(state, seconds);
}
BENCHMARK(BM_TextPass)->Unit(benchmark::kMillisecond);

}  // namespace
