// Reading a deck whose slide holds one huge XML token (a comment), 4 to 64 MB:
// the time must grow in step with the token, not with its square.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdint>

#include "engine/SlideText.h"
#include "support/DeckBuilder.h"

namespace {

void BM_HugeToken(benchmark::State& state) {
  const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath("token.pptx");
  // Letters that do not repeat in a pattern, so that the part compresses as a
  // real one would and stays within the package's inflation ratio.
  std::string comment = "<!--";
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < (megabytes << 20); ++i) {
    seed = seed * 1664525u + 1013904223u;
    comment += static_cast<char>('a' + (seed >> 24) % 26);
  }
  comment += "-->";
  tabulon::test::WriteZip(path, tabulon::test::Pptx({comment + tabulon::test::TextBox({"after"})}));
  for (auto _ : state) {
    benchmark::DoNotOptimize(tabulon::GetPowerPointText(path));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(comment.size()));
}
BENCHMARK(BM_HugeToken)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
