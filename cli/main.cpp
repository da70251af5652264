// tabulon-import: drives the import engine without a window.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <new>
#include <optional>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/ProcessLimits.h"
#include "cli/CliImport.h"
#include "engine/SlideText.h"

namespace {

using tabulon::cli::kExitFailure;
using tabulon::cli::kExitOk;
using tabulon::cli::kExitUsage;

// Writes the text of one presentation, byte for byte as UTF-8.
int DumpText(const QString& path) {
  try {
    const QByteArray bytes = tabulon::GetPowerPointText(path).toUtf8();
    if (!tabulon::cli::WriteStandardOutput(bytes) || !tabulon::cli::FinishStandardOutput()) {
      return kExitFailure;
    }
    return kExitOk;
  } catch (const tabulon::Failure& failure) {
    const QString line = tabulon::cli::FailureLine(failure.description(), path) + '\n';
    std::fputs(tabulon::DisplayName(line).toUtf8().constData(), stderr);
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::fputs("tabulon-import: Out of memory\n", stderr);
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  tabulon::RaiseOpenFileLimit();
  // The arguments as the bytes they are: a path need not be UTF-8, and
  // QCoreApplication::arguments() would turn what is not into U+FFFD.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << tabulon::FileNameFromBytes(argv[i]);
  QCoreApplication app(argc, argv);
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
  try {
    return tabulon::cli::RunCommand(options);
  } catch (const std::bad_alloc&) {
    // Where the run could not say more: what it held is let go by now, and
    // what it was writing removed on the way out.
    std::fputs("tabulon-import: Out of memory\n", stderr);
    return kExitFailure;
  }
}
