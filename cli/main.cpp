// tabulon-import: drives the import engine without a window.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <new>

#include "base/FileName.h"
#include "base/ProcessLimits.h"
#include "cli/Arguments.h"
#include "cli/Console.h"
#include "cli/ImportCommand.h"
#include "cli/TextCommand.h"

int main(int argc, char** argv) {
  using namespace tabulon::cli;
  tabulon::RaiseOpenFileLimit();
  // The arguments as the bytes they are: a path need not be UTF-8, and
  // QCoreApplication::arguments() would turn what is not into U+FFFD.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << tabulon::FileNameFromBytes(argv[i]);
  QCoreApplication app(argc, argv);
  const CommandLine command = ParseCommandLine(arguments);
  switch (command.action) {
    case CommandLine::Action::Help:
      Print(stdout, UsageText());
      return kExitOk;
    case CommandLine::Action::Version:
      Print(stdout, VersionText());
      return kExitOk;
    case CommandLine::Action::Usage:
      PrintUsageError(command.problem);
      return kExitUsage;
    case CommandLine::Action::DumpText:
      return DumpText(command.file, command.options.include);
    case CommandLine::Action::Import:
      break;
  }
  try {
    return RunCommand(command.options);
  } catch (const std::bad_alloc&) {
    // Where the run could not say more: what it held is let go by now, and
    // what it was writing removed on the way out.
    std::fputs("tabulon-import: Out of memory\n", stderr);
    return kExitFailure;
  }
}
