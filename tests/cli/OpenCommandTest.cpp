// tabulon-import --open: the workbook handed over as the window hands it over,
// through a desktop whose opener is a fake that writes down what it was asked
// to open and ends as the test says.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/DeckBuilder.h"
#include "support/Files.h"
#include "support/ImportCommand.h"
#include "support/TestPaths.h"

namespace tabulon {
namespace {

// Status starts at -1, so a run that never reports one cannot pass for a success; out is decoded
// from UTF-8 by Import.
struct Result {
  int status = -1;
  QString out;
  QString err;
};

// Each test gets its own temporary folder, in which SetUp writes the desktop's choice of program
// for .xlsx and a one-slide deck saying "hello".
class OpenCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some spreadsheet program is the desktop's choice for .xlsx, and
    // xdg-open is reached for it.
    ASSERT_TRUE(test::WriteSpreadsheetDesktop(dir_.path()));
    deck_ = Path("deck.pptx");
    test::WriteZip(deck_, test::Pptx({test::TextBox({"hello"})}));
  }
  QString Path(const QString& relative) const { return dir_.filePath(relative); }
  void Write(const QString& relative, const QByteArray& text, bool executable = false) {
    ASSERT_TRUE(test::WriteFile(Path(relative), text, executable));
  }
  // Writes an executable shell script that appends its arguments as one line to "opened" and exits
  // with the given status. For example, Opener(3) makes every hand-over fail with status 3.
  void Opener(int status) {
    Write("bin/xdg-open",
          "#!/bin/sh\necho \"$@\" >> \"" + Path("opened").toUtf8() + "\"\nexit " +
              QByteArray::number(status) + "\n",
          true);
  }
  QString Opened() const { return QString::fromUtf8(test::ReadAll(Path("opened"))); }
  // Points every XDG folder into the temporary folder, with the system-wide ones at a folder that
  // does not exist, and puts bin first on PATH so the fake xdg-open is found before any real one.
  Result Import(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("XDG_CONFIG_DIRS", Path("none"));
    env.insert("XDG_DATA_HOME", Path("data"));
    env.insert("XDG_DATA_DIRS", Path("none"));
    env.insert("XDG_CACHE_HOME", Path("cache"));
    env.insert("PATH", Path("bin") + ":/usr/bin:/bin");
    test::ImportCommand command;
    command.arguments = arguments;
    command.environment = env;
    const test::CommandResult run = test::RunImportCommand(command);
    return {run.status, QString::fromUtf8(run.out), run.err};
  }
  // Where a workbook lands when no -o is given: under the cache folder Import sets, numbered from
  // 1 for the first run.
  QString Saved(int n) const {
    return Path(QStringLiteral("cache/Tabulon/results/Book%1.xlsx").arg(n));
  }

  QTemporaryDir dir_;
  QString deck_;
};

TEST_F(OpenCommandTest, WithoutOpenNothingIsOpened) {
  Opener(0);
  const Result result = Import({deck_});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, "Workbook: " + Saved(1) + "\n");
  // The opener never ran, so "opened" has no line in it.
  EXPECT_EQ(Opened(), QString());
  const Result help = Import({"--help"});
  EXPECT_TRUE(help.out.contains("without it nothing is opened")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("~/.cache/Tabulon/results")) << help.out.toStdString();
}

TEST_F(OpenCommandTest, OpenHandsTheWorkbookOver) {
  Opener(0);
  const Result result = Import({"--open", deck_});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, QString());
  EXPECT_EQ(Opened(), Saved(1) + "\n");
}

TEST_F(OpenCommandTest, AFailedHandOverIsToldAndFailsTheCommandAndTheFileStays) {
  Opener(3);
  const Result result = Import({"--open", deck_});
  EXPECT_EQ(result.status, 1);
  // The status the fake opener exits with, here 3, is quoted at the end of the message.
  EXPECT_EQ(result.err, "tabulon-import: The workbook was saved as \"" + Saved(1) +
                            "\", but no program opened it. \"xdg-open\" found no program "
                            "for .xlsx files (status 3)\n");
  EXPECT_EQ(Opened(), Saved(1) + "\n");
  // The saved workbook is kept even though opening it failed.
  EXPECT_TRUE(QFileInfo(Saved(1)).isFile());
}

TEST_F(OpenCommandTest, AChosenFileIsOpenedToo) {
  Opener(0);
  const QString out = Path("chosen.xlsx");
  const Result result = Import({"--open", "-o", out, deck_});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  // With -o, the chosen path is handed to the opener instead of a path in the cache.
  EXPECT_EQ(Opened(), out + "\n");
}

}  // namespace
}  // namespace tabulon
