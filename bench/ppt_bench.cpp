// Reading legacy .ppt decks. The decks are made from the benchmark decks with
// LibreOffice, in the build tree, never committed:
//   build/bin/tabulon_make_deck --bench 40 build/bench-corpus 20240115
//   soffice --headless --convert-to ppt --outdir build/bench-corpus-ppt build/bench-corpus/*.pptx
// The folder is TABULON_PPT_BENCH_DIR, or bench-corpus-ppt beside the bin folder.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <vector>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/deck/Deck.h"
#include "engine/ppt/PowerPoint.h"

namespace {

QString DeckDir() {
  const QString dir = qEnvironmentVariable("TABULON_PPT_BENCH_DIR");
  if (!dir.isEmpty()) return dir;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  return QString::fromStdString((exe.parent_path().parent_path() / "bench-corpus-ppt").string());
}

std::vector<QString> Decks() {
  std::vector<QString> paths;
  const QDir dir(DeckDir());
  for (const QString& name : dir.entryList({QStringLiteral("*.ppt")}, QDir::Files, QDir::Name)) {
    paths.push_back(dir.filePath(name));
  }
  return paths;
}

qint64 TextSize(const tabulon::Deck& deck) {
  qint64 size = 0;
  for (const auto& slide : deck.slides) {
    for (const auto& shape : slide.shapes) size += shape.text.size();
  }
  return size;
}

// From the file on disk, as an import reads it (the format told by its first
// bytes, then the compound-file reader).
void BM_ReadCompoundFile(benchmark::State& state) {
  const std::vector<QString> paths = Decks();
  if (paths.empty()) {
    state.SkipWithError("no .ppt decks (see the comment at the top of ppt_bench.cpp)");
    return;
  }
  qint64 bytes = 0;
  for (const QString& path : paths) bytes += QFile(path).size();
  for (auto _ : state) {
    qint64 text = 0;
    for (const QString& path : paths)
      text += TextSize(tabulon::ReadPresentation(path, QDate::currentDate()));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["decks"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_ReadCompoundFile)->Unit(benchmark::kMillisecond);

// From bytes already in memory: the container and the records alone.
void BM_ReadCompoundBytes(benchmark::State& state) {
  std::vector<QByteArray> files;
  qint64 bytes = 0;
  for (const QString& path : Decks()) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) files.push_back(file.readAll());
    bytes += files.back().size();
  }
  if (files.empty()) {
    state.SkipWithError("no .ppt decks");
    return;
  }
  const QDate today(2024, 1, 2);
  for (auto _ : state) {
    qint64 text = 0;
    for (const QByteArray& file : files) {
      text += TextSize(tabulon::ppt::ReadCompoundBytes(file, QStringLiteral("deck.ppt"), today));
    }
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadCompoundBytes)->Unit(benchmark::kMillisecond);

}  // namespace
