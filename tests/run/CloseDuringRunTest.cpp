// Closing the window in the middle of an import run ends the program at once
// and leaves no exchange file behind. The run happens in a child process, so
// that the program's end does not end the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "engine/ZipFixture.h"
#include "engine/spreadsheet/ExcelApplication.h"
#include "shell/Startup.h"
#include "window/Form1.h"

namespace tabulon {
namespace {

constexpr char kChildVariable[] = "TABULON_CLOSE_DURING_RUN_CHILD";

// The child: starts a per-sheet run over a few decks and closes the window as
// soon as an exchange file exists on disk. Disabled: it runs only in the
// child process that the test below starts.
TEST(CloseDuringRun, DISABLED_Child) {
  ASSERT_TRUE(qEnvironmentVariableIsSet(kChildVariable));
  QTemporaryDir decks(qEnvironmentVariable("DECKS_DIR") + "/XXXXXX");
  Form1 form;
  ASSERT_TRUE(Form_Load(form));
  form.show();
  for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) {
    const QString path = decks.filePath(name);
    test::WriteZip(path, test::Pptx({test::TextBox({"text"})}));
    form.AddPath(path);
  }
  form.findChild<QAbstractButton*>("Option6")->click();
  ExcelApplication::SetOpener([](const QString&) { return true; });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty()) {
      std::printf("closing with an exchange file\n");
      std::fflush(stdout);
      form.close();
    }
  });
  watch.start(0);
  QTest::mouseClick(form.findChild<QPushButton*>("PushButton2"), Qt::LeftButton);
  std::printf("the run went on after the window closed\n");
}

TEST(CloseDuringRun, EndsAtOnceAndLeavesNoExchangeFile) {
  QTemporaryDir temp;
  QTemporaryDir decks;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  env.insert("TMPDIR", temp.path());
  env.insert("DECKS_DIR", decks.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=CloseDuringRun.DISABLED_Child"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_TRUE(out.contains("closing with an exchange file")) << out.toStdString();
  EXPECT_FALSE(out.contains("the run went on")) << out.toStdString();
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace tabulon
