// tabulon-import: drives the import engine without a window.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "engine/Failure.h"
#include "engine/SlideText.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: tabulon-import [OPTIONS] PATH...\n"
    "       tabulon-import --dump-text FILE\n"
    "\n"
    "  --dump-text FILE  write the text taken from FILE to standard output\n";

// What the command line asks for.
struct Options {
  std::optional<QString> dumpTextFile;
};

// Parses the arguments; returns nothing when they make no valid command.
std::optional<Options> ParseArguments(const QStringList& arguments) {
  Options options;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--dump-text")) {
      if (i + 1 >= arguments.size() || options.dumpTextFile) return std::nullopt;
      options.dumpTextFile = arguments[++i];
    } else {
      return std::nullopt;
    }
  }
  if (!options.dumpTextFile) return std::nullopt;
  return options;
}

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
  const std::optional<Options> options = ParseArguments(QCoreApplication::arguments());
  if (!options) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (options->dumpTextFile) return DumpText(*options->dumpTextFile);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
