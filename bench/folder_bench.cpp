// The folder import on a generated tree of 100,000 files in 5,000 folders,
// and appending 100,000 paths to the window's file list.
//
//   folder_bench [benchmark options]      the benchmarks (tree in TMPDIR)
//   folder_bench --make-tree DIR          only generate the tree
//   folder_bench --walk DIR EXTENSION [--no-events]
//                                         print what the folder import adds
//                                         (without the event pump)
//
// bench/folder_bench.sh compares --walk with find(1) under hyperfine.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ErrorReport.h"
#include "gather/FolderWalk.h"
#include "gather/Names.h"
#include "support/FakeServices.h"
#include "window/MainWindow.h"
#include "window/WindowHosts.h"

namespace {

using tabulon::UserInterface;

// 20 top folders with 249 subfolders each: 5,000 folders below the root,
// 20 files in each (100,000), half of them presentations, one hidden and one lock file.
constexpr int kTop = 20;
constexpr int kSub = 249;
constexpr int kFilesPerFolder = 20;

void MakeFiles(const QByteArray& folder) {
  static const char* const names[kFilesPerFolder] = {
      "Deck 1.pptx",  "Deck 2.ppt",  "Deck 10.PPTX", "summary.pptm", "talk.pptx",
      "old talk.ppt", "slides.potx", "board.pptx",   "plan.pptx",    "review.ppt",
      "notes.txt",    "report.pdf",  "budget.xlsx",  "letter.docx",  "photo.jpg",
      "readme",       "data.csv",    "archive.zip",  ".hidden.pptx", "~$talk.pptx"};
  for (const char* name : names) {
    const int fd = open((folder + '/' + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
}

void MakeTree(const QString& root) {
  QDir().mkpath(root);
  for (int t = 0; t < kTop; ++t) {
    const QByteArray top = root.toUtf8() + "/Project " + QByteArray::number(t);
    QDir().mkpath(QString::fromUtf8(top));
    MakeFiles(top);
    for (int s = 0; s < kSub; ++s) {
      const QByteArray sub = top + "/Meeting " + QByteArray::number(s);
      QDir().mkpath(QString::fromUtf8(sub));
      MakeFiles(sub);
    }
  }
}

// The event pump of the window: lets Qt process events, as during a scan.
class PumpingUi : public UserInterface {
 public:
  QString applicationTitle() const override { return QStringLiteral("Tabulon"); }
  void message(const QString&, const QString&) override {}
  bool askYesNo(const QString&, const QString&) override { return false; }
  void errorReport(const tabulon::ErrorReport& report) override {
    std::fprintf(stderr, "%s\n", qPrintable(report.text()));
  }
  void processEvents() override {
    if (pump) QCoreApplication::processEvents();
  }
  bool pump = true;
};

const QString& Tree() {
  static std::unique_ptr<QTemporaryDir> dir;
  static QString root;
  if (root.isEmpty()) {
    dir = std::make_unique<QTemporaryDir>();
    root = dir->path() + QStringLiteral("/tree");
    MakeTree(root);
  }
  return root;
}

void BM_FolderImport(benchmark::State& state, const char* extension) {
  const QString& root = Tree();
  PumpingUi ui;
  const QString pattern = tabulon::FolderSearchPattern(QString::fromLatin1(extension));
  qsizetype found = 0;
  for (auto _ : state) {
    found = tabulon::ExpandFolder(root, pattern, ui).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["files"] = double(found);
}
BENCHMARK_CAPTURE(BM_FolderImport, ppt, "ppt*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FolderImport, all, "*")->Unit(benchmark::kMillisecond);

// The whole button: prompt and folder answered in advance, the walk with the
// window's own event pump, every path appended to the window's list.
void BM_FolderImportIntoList(benchmark::State& state) {
  tabulon::test::FakeServices desktop;
  const QString& root = Tree();
  tabulon::Dialogs::setScripted(true);
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<tabulon::MainWindow>(desktop);
    form->show();
    QCoreApplication::processEvents();
    tabulon::Dialogs::queueAnswer(QStringLiteral("ppt*"));
    tabulon::Dialogs::queueAnswer(root);
    state.ResumeTiming();
    tabulon::WindowFileList list(*form);
    tabulon::AddChosenFolder(list);
    state.PauseTiming();
    added = form->count();
    form.reset();
    state.ResumeTiming();
  }
  tabulon::Dialogs::setScripted(false);
  state.counters["files"] = double(added);
}
BENCHMARK(BM_FolderImportIntoList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendToList(benchmark::State& state) {
  tabulon::test::FakeServices desktop;
  QStringList paths;
  for (int i = 0; i < 100000; ++i) {
    paths << QStringLiteral("/home/user/Presentations/Project %1/Meeting %2/Deck %3.pptx")
                 .arg(i / 5000)
                 .arg(i / 20)
                 .arg(i % 20);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<tabulon::MainWindow>(desktop);
    form->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    for (const QString& path : std::as_const(paths)) form->AddPath(path);
    QCoreApplication::processEvents();  // the list repaints
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.counters["paths"] = double(paths.size());
}
BENCHMARK(BM_AppendToList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-tree") == 0) {
    QCoreApplication app(argc, argv);
    MakeTree(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--walk") == 0) {
    QCoreApplication app(argc, argv);
    PumpingUi ui;
    ui.pump = argc == 4 || std::strcmp(argv[4], "--no-events") != 0;
    const auto add = [](const QString& path) {
      const QByteArray bytes = path.toUtf8();
      std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
      std::fputc('\n', stdout);
    };
    tabulon::ExpandFolder(QString::fromLocal8Bit(argv[2]),
                          tabulon::FolderSearchPattern(QString::fromLocal8Bit(argv[3])), ui, add);
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The folder import stores its settings: never in the user's own.
  QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
