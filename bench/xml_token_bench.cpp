// Reading a deck whose slide holds one huge XML token (a comment), 4 to 64 MB:
// the time must grow in step with the token, not with its square.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "engine/SlideText.h"
#include "engine/ZipFixture.h"

namespace {

void BM_HugeToken(benchmark::State& state) {
  const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath("token.pptx");
  const std::string comment = "<!--" + std::string(megabytes << 20, 'c') + "-->";
  tabulon::test::WriteZip(path,
                          tabulon::test::Pptx({comment + tabulon::test::TextBox({"after"})}));
  for (auto _ : state) {
    benchmark::DoNotOptimize(tabulon::GetPowerPointText(path));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(comment.size()));
}
BENCHMARK(BM_HugeToken)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
