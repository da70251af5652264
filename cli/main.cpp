// tabulon-import: drives the import engine without a window.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "cli/CliImport.h"
#include "engine/Failure.h"
#include "engine/SlideText.h"

namespace {

using tabulon::cli::kExitOk;
using tabulon::cli::kExitSomeFilesUnread;
using tabulon::cli::kExitUsage;
constexpr int kExitFailure = kExitSomeFilesUnread;

// Writes the text of one presentation, byte for byte as UTF-8.
int DumpText(const QString& path) {
  try {
    const QByteArray bytes = tabulon::GetPowerPointText(path).toUtf8();
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(stdout) != 0) {
      std::fputs("tabulon-import: cannot write to standard output\n", stderr);
      return kExitFailure;
    }
    return kExitOk;
  } catch (const tabulon::Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.description().toUtf8().constData());
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  // --dump-text FILE: the text taken from one presentation, nothing else.
  if (arguments.size() == 2 && arguments[0] == QLatin1String("--dump-text")) {
    return DumpText(arguments[1]);
  }
  if (arguments.contains(QLatin1String("--dump-text"))) {
    tabulon::cli::PrintUsageError(
        QStringLiteral("--dump-text takes exactly one FILE and no other option"));
    return kExitUsage;
  }
  tabulon::cli::ImportOptions options;
  const int parsed = tabulon::cli::ParseImportArguments(arguments, options);
  if (parsed < 0) return kExitOk;
  if (parsed != kExitOk) return parsed;
  return tabulon::cli::RunImport(options);
}
