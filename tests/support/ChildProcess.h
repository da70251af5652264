// Tests whose subject ends the program, or starts it afresh, run their
// subject in a child: this test program started again.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tabulon::test {

struct ChildRun {
  bool finished = false;  // within the time given
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts this test program again with `arguments`, its environment plus
// `variables`, and waits up to a minute for its end.
inline ChildRun RunThisProgram(const QStringList& arguments,
                               const QMap<QString, QString>& variables) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (auto it = variables.begin(); it != variables.end(); ++it) env.insert(it.key(), it.value());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  ChildRun run;
  run.finished = child.waitForFinished(60000);
  run.exitStatus = child.exitStatus();
  run.exitCode = child.exitCode();
  run.out = QString::fromUtf8(child.readAllStandardOutput());
  run.err = QString::fromUtf8(child.readAllStandardError());
  return run;
}

// Runs the one disabled Google Test `test` ("Suite.DISABLED_Name") in a child
// of this test program.
inline ChildRun RunDisabledTest(const QString& test, const QMap<QString, QString>& variables) {
  return RunThisProgram(
      {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test},
      variables);
}

}  // namespace tabulon::test
