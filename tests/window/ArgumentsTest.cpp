// Starting the program with arguments gives the same window as starting it
// without: Qt's own options (-reverse, -style, -stylesheet, -platform) change
// nothing. Each start runs in a child process that builds its application
// exactly as the program does and describes the window it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "startup/Startup.h"
#include "support/ChildProcess.h"
#include "support/WindowDriver.h"
#include "window/Dialogs.h"
#include "window/MainWindow.h"

namespace tabulon {
namespace {

constexpr char kChildVariable[] = "TABULON_ARGUMENTS_CHILD";

// The child: the program's start-up with whatever arguments it was given;
// prints what decides the window's look and a digest of its picture.
int DescribeWindow(int argc, char** argv) {
  const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
  Dialogs::setScripted(true);
  test::FakeServices desktop;
  MainWindow window(desktop);
  if (!test::ShowAsStarted(window, {QStringLiteral("/home/ana/Talks/Quarterly review.pptx")})) {
    return 3;
  }
  QByteArray picture;
  const QImage image = window.grab().toImage();
  picture = QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  std::printf("platform=%s\nstyle=%s\ndirection=%d\nsheet=%s\npicture=%s\n",
              qPrintable(QGuiApplication::platformName()),
              qPrintable(QApplication::style()->name()), int(QGuiApplication::layoutDirection()),
              qPrintable(qApp->styleSheet() + window.styleSheet()),
              QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex().constData());
  return 0;
}

QString Describe(const QStringList& arguments) {
  const test::ChildRun child = test::RunThisProgram(arguments, {{kChildVariable, "1"}});
  if (!child.finished) return QStringLiteral("<no end>");
  if (child.exitStatus != QProcess::NormalExit || child.exitCode != 0) {
    return QStringLiteral("<failed %1>\n").arg(child.exitCode) + child.out + child.err;
  }
  return child.out;
}

TEST(Arguments, AreIgnoredAlsoByQt) {
  QTemporaryDir folder;
  const QString sheet = folder.filePath("red.qss");
  QFile file(sheet);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("QWidget { background: red; color: yellow; }");
  file.close();
  const QString plain = Describe({});
  EXPECT_TRUE(plain.contains("direction=0")) << plain.toStdString();
  EXPECT_TRUE(plain.contains("platform=offscreen")) << plain.toStdString();
  const QStringList starts[] = {
      {"-reverse"},
      {"-style", "windows"},
      {"-stylesheet", sheet},
      {"-platform", "minimal"},
      {"-reverse", "-style=windows", "-stylesheet=" + sheet, "/some/deck.pptx", "--help"},
  };
  for (const QStringList& arguments : starts) {
    EXPECT_EQ(Describe(arguments).toStdString(), plain.toStdString())
        << arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace tabulon

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(tabulon::kChildVariable)) {
    return tabulon::DescribeWindow(argc, argv);
  }
  int programOnly = 1;
  QCoreApplication app(programOnly, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
