// Runs the built tabulon-import as a user would, for the command's tests.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>

#include "support/TestPaths.h"

namespace tabulon::test {

struct ImportCommand {
  QStringList arguments;
  QByteArray input;            // standard input, then closed
  QString workingDirectory;    // empty: the test's own
  QString standardOutputFile;  // e.g. /dev/full; empty: captured
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  std::function<void()> childSetup;  // runs in the child before the program
  int timeoutMs = 60000;
};

struct CommandResult {
  int status = -1;
  QByteArray out;
  QString err;
};

inline CommandResult RunImportCommand(const ImportCommand& command) {
  QProcess process;
  process.setProcessEnvironment(command.environment);
  if (!command.workingDirectory.isEmpty()) process.setWorkingDirectory(command.workingDirectory);
  if (!command.standardOutputFile.isEmpty()) {
    process.setStandardOutputFile(command.standardOutputFile);
  }
  if (command.childSetup) process.setChildProcessModifier(command.childSetup);
  process.start(BinDir() + QStringLiteral("/tabulon-import"), command.arguments);
  process.write(command.input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(command.timeoutMs));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), process.readAllStandardOutput(),
          QString::fromUtf8(process.readAllStandardError())};
}

inline CommandResult RunImportCommand(const QStringList& arguments) {
  ImportCommand command;
  command.arguments = arguments;
  return RunImportCommand(command);
}

}  // namespace tabulon::test
