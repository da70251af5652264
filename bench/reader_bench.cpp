// Reading .pptx decks, against two floors measured on the same decks: libzip
// inflating only the slide parts, and the same plus an expat pass that keeps
// the text. The decks come from the project's deck writer, into the build
// tree, never committed:
//   build/bin/tabulon_make_deck --bench 300 build/bench-corpus 20240115
// The folder is TABULON_BENCH_DECKS, or bench-corpus beside the bin folder.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchDecks.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"

namespace {

using tabulon::bench::Decks;

qint64 DeckBytes() {
  qint64 bytes = 0;
  for (const QString& path : Decks()) bytes += QFile(path).size();
  return bytes;
}

void Report(benchmark::State& state) {
  const auto decks = static_cast<double>(Decks().size());
  state.SetBytesProcessed(state.iterations() * DeckBytes());
  state.counters["decks/s"] = benchmark::Counter(decks * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  state.counters["ms/deck"] =
      benchmark::Counter(decks * static_cast<double>(state.iterations()) / 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool NoDecks(benchmark::State& state) {
  if (!Decks().empty()) return false;
  state.SkipWithError("no decks (see the comment at the top of reader_bench.cpp)");
  return true;
}

// Slide parts: ppt/slides/slideN.xml.
bool IsSlidePart(const char* name) {
  const std::string_view n(name);
  return n.rfind("ppt/slides/slide", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".xml";
}

// Inflates every slide part of the deck, handing each chunk to `chunk`.
template <typename Chunk>
void InflateSlides(const QString& path, Chunk&& chunk) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (archive == nullptr) return;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  static char buffer[64 * 1024];
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr || !IsSlidePart(name)) continue;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) continue;
    chunk.begin();
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
      chunk.data(buffer, static_cast<std::size_t>(n));
    }
    chunk.end();
    zip_fclose(file);
  }
  zip_discard(archive);
}

struct CountBytes {
  std::size_t bytes = 0;
  void begin() {}
  void data(const char*, std::size_t n) { bytes += n; }
  void end() {}
};

// The second floor: a plain expat pass (no namespace processing) that keeps
// the character data of the slide.
struct KeepText {
  XML_Parser parser = XML_ParserCreate(nullptr);
  std::string text;
  std::size_t kept = 0;
  ~KeepText() { XML_ParserFree(parser); }
  void begin() {
    XML_ParserReset(parser, nullptr);
    XML_SetUserData(parser, this);
    XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* s, int len) {
      static_cast<KeepText*>(self)->text.append(s, static_cast<std::size_t>(len));
    });
    text.clear();
  }
  void data(const char* p, std::size_t n) { XML_Parse(parser, p, static_cast<int>(n), XML_FALSE); }
  void end() {
    XML_Parse(parser, nullptr, 0, XML_TRUE);
    kept += text.size();
  }
};

void BM_FloorInflateSlides(benchmark::State& state) {
  if (NoDecks(state)) return;
  for (auto _ : state) {
    CountBytes counter;
    for (const QString& path : Decks()) InflateSlides(path, counter);
    benchmark::DoNotOptimize(counter.bytes);
  }
  Report(state);
}
BENCHMARK(BM_FloorInflateSlides)->Unit(benchmark::kMillisecond);

void BM_FloorInflateAndExpat(benchmark::State& state) {
  if (NoDecks(state)) return;
  for (auto _ : state) {
    KeepText keeper;
    for (const QString& path : Decks()) InflateSlides(path, keeper);
    benchmark::DoNotOptimize(keeper.kept);
  }
  Report(state);
}
BENCHMARK(BM_FloorInflateAndExpat)->Unit(benchmark::kMillisecond);

void BM_ReadPresentation(benchmark::State& state) {
  if (NoDecks(state)) return;
  for (auto _ : state) {
    std::size_t shapes = 0;
    for (const QString& path : Decks()) {
      for (const auto& slide : tabulon::ReadPresentation(path).slides)
        shapes += slide.shapes.size();
    }
    benchmark::DoNotOptimize(shapes);
  }
  Report(state);
}
BENCHMARK(BM_ReadPresentation)->Unit(benchmark::kMillisecond);

// The same decks with the members of groups, the cells of tables and the
// notes read as well: what asking for them costs over the plain reading.
void BM_ReadPresentationIncludingAll(benchmark::State& state) {
  if (NoDecks(state)) return;
  const tabulon::Include all{true, true, true};
  for (auto _ : state) {
    std::size_t texts = 0;
    for (const QString& path : Decks()) {
      for (const auto& slide : tabulon::ReadPresentation(path, QDate::currentDate(), all).slides)
        texts += slide.shapes.size() + slide.notes.size();
    }
    benchmark::DoNotOptimize(texts);
  }
  Report(state);
}
BENCHMARK(BM_ReadPresentationIncludingAll)->Unit(benchmark::kMillisecond);

void BM_GetPowerPointText(benchmark::State& state) {
  if (NoDecks(state)) return;
  for (auto _ : state) {
    qsizetype size = 0;
    for (const QString& path : Decks()) size += tabulon::GetPowerPointText(path).size();
    benchmark::DoNotOptimize(size);
  }
  Report(state);
}
BENCHMARK(BM_GetPowerPointText)->Unit(benchmark::kMillisecond);

}  // namespace
