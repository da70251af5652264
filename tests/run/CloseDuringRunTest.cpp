// Closing the window in the middle of an import run ends the program at once
// and leaves no exchange file behind. The run happens in a child process, so
// that the program's end does not end the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <cstdio>

#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/ChildProcess.h"
#include "support/DeckBuilder.h"
#include "support/WindowDriver.h"
#include "window/MainWindow.h"

namespace tabulon {
namespace {

constexpr char kChildVariable[] = "TABULON_CLOSE_DURING_RUN_CHILD";

// The child: starts a per-sheet run over a few decks and, as soon as an
// exchange file exists on disk, imports a folder (which ends with the default
// pointer while the run goes on) and closes the window. Disabled: it runs
// only in the child process that the test below starts.
TEST(CloseDuringRun, DISABLED_Child) {
  ASSERT_TRUE(qEnvironmentVariableIsSet(kChildVariable));
  QTemporaryDir decks(qEnvironmentVariable("DECKS_DIR") + "/XXXXXX");
  test::FakeServices desktop;
  desktop.onOpen = [](const QString&) { std::printf("the workbook was opened\n"); };
  MainWindow window(desktop);
  ASSERT_TRUE(test::ShowAsStarted(window));
  for (const char* name : {"a.pptx", "b.pptx", "c.pptx"}) {
    const QString path = decks.filePath(name);
    test::WriteZip(path, test::Pptx({test::TextBox({"text"})}));
    window.AddPath(path);
  }
  test::Control<QAbstractButton>(window, "Option6")->click();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty()) {
      watch.stop();
      Dialogs::setScripted(true);
      Dialogs::queueAnswer(QStringLiteral("pptx"));
      Dialogs::queueAnswer(decks.path());
      // Started as a program would: the user's own press is dropped while
      // the window is busy.
      test::Control<QAbstractButton>(window, "PushButton4")->click();
      std::printf("closing with an exchange file, %s\n", window.isBusy() ? "busy" : "not busy");
      std::fflush(stdout);
      window.close();
    }
  });
  watch.start(0);
  test::Click(window, "PushButton2");
  std::printf("the run went on after the window closed\n");
}

TEST(CloseDuringRun, EndsAtOnceAndLeavesNoExchangeFile) {
  QTemporaryDir temp;
  QTemporaryDir decks;
  const test::ChildRun child = test::RunDisabledTest(
      "CloseDuringRun.DISABLED_Child",
      {{kChildVariable, "1"}, {"TMPDIR", temp.path()}, {"DECKS_DIR", decks.path()}});
  ASSERT_TRUE(child.finished);
  const QString& out = child.out;
  EXPECT_EQ(child.exitStatus, QProcess::NormalExit);
  EXPECT_EQ(child.exitCode, 0);
  // The folder import left the default pointer: the run ends all the same.
  EXPECT_TRUE(out.contains("closing with an exchange file, not busy")) << out.toStdString();
  EXPECT_FALSE(out.contains("the run went on")) << out.toStdString();
  EXPECT_FALSE(out.contains("the workbook was opened")) << out.toStdString();
  EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The child: drops 600 files on the list and closes the window while the
// drop adds them. Disabled: it runs only in the child process that the test
// below starts.
TEST(CloseDuringDrop, DISABLED_Child) {
  ASSERT_TRUE(qEnvironmentVariableIsSet(kChildVariable));
  QTemporaryDir files(qEnvironmentVariable("DECKS_DIR") + "/XXXXXX");
  QList<QUrl> urls;
  for (int i = 0; i < 600; ++i) {
    const QString path = files.filePath(QStringLiteral("deck %1.pptx").arg(i));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    urls << QUrl::fromLocalFile(path);
  }
  test::FakeServices desktop;
  MainWindow window(desktop);
  ASSERT_TRUE(test::ShowAsStarted(window));
  QMimeData data;
  data.setUrls(urls);
  QWidget* list = window.listView()->viewport();
  QTimer::singleShot(0, &window, [&] {
    std::printf("closing with %d entries\n", window.count());
    std::fflush(stdout);
    window.close();
  });
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &drop);
  std::printf("the drop went on to %d entries\n", window.count());
}

TEST(CloseDuringDrop, EndsAtOnce) {
  QTemporaryDir files;
  const test::ChildRun child = test::RunDisabledTest(
      "CloseDuringDrop.DISABLED_Child", {{kChildVariable, "1"}, {"DECKS_DIR", files.path()}});
  ASSERT_TRUE(child.finished);
  const QString& out = child.out;
  EXPECT_EQ(child.exitStatus, QProcess::NormalExit);
  EXPECT_EQ(child.exitCode, 0);
  EXPECT_TRUE(out.contains("closing with ")) << out.toStdString();
  EXPECT_FALSE(out.contains("closing with 600")) << out.toStdString();
  EXPECT_FALSE(out.contains("the drop went on")) << out.toStdString();
}

}  // namespace
}  // namespace tabulon
