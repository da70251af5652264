// tabulon-import as a user runs it: arguments in, workbook and exit status out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/ZipFixture.h"
#include "support/TestPaths.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using Grid = std::vector<QStringList>;

struct Result {
  int status = -1;
  QString out;
  QString err;
};

Result Import(const QStringList& arguments) {
  QProcess process;
  process.start(test::BinDir() + "/tabulon-import", arguments);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

class ImportCommandTest : public ::testing::Test {
 protected:
  QString Deck(const QString& name, const std::string& text) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::WriteZip(path, test::Pptx({test::TextBox({text})}));
    return path;
  }
  QString Out(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(ImportCommandTest, UsageErrorsExitWithTwo) {
  const QList<QStringList> cases = {
      {},     {"--bogus", "x.pptx"}, {"--split", "semicolon", "x.pptx"},      {"--split"},
      {"-o"}, {"--pattern"},         {"--dump-text", "a.pptx", "--per-sheet"}};
  for (const QStringList& arguments : cases) {
    const Result result = Import(arguments);
    EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
    EXPECT_FALSE(result.err.isEmpty());
  }
  const Result help = Import({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: tabulon-import [OPTIONS] PATH..."));
  EXPECT_EQ(Import({"--version"}).out.trimmed(), "tabulon-import " TABULON_VERSION);
}

TEST_F(ImportCommandTest, WritesTheWorkbookAndRefusesToOverwriteWithoutForce) {
  const QString deck = Deck("deck.pptx", "a,b");
  const QString out = Out("out.xlsx");
  Result result = Import({"--split", "comma", "-o", out, deck});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(test::ReadXlsx(out).sheets[0].grid(), (Grid{{"a", "b"}}));

  const QByteArray before = [&] {
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  result = Import({"-o", out, deck});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.contains("--force"));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before) << "the existing file is untouched";
  f.close();

  result = Import({"--force", "-o", out, deck});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(test::ReadXlsx(out).sheets[0].grid(), (Grid{{"a,b"}}));
}

TEST_F(ImportCommandTest, UnreadableFilesGiveOneAndTheRestIsStillWritten) {
  const QString broken = Out("broken.pptx");
  test::WriteBytes(broken, "nothing like a presentation");
  const QString out = Out("out.xlsx");
  const Result result = Import(
      {"-o", out, Deck("one.pptx", "one"), broken, Out("missing.pptx"), Deck("two.pptx", "two")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.count("Application Error: "), 2);
  EXPECT_TRUE(result.err.contains(broken));
  EXPECT_TRUE(result.err.contains("in Slidetab2021/08/31.Form1.PushButton2_Click at line 120\n"));
  EXPECT_EQ(test::ReadXlsx(out).sheets[0].grid(), (Grid{{"one"}, {"two"}}));
}

TEST_F(ImportCommandTest, FoldersExpandAsTheFolderImportDoes) {
  const QString root = dir_.filePath("tree");
  Deck("tree/b.pptx", "b");
  Deck("tree/a.PPTX", "a");
  Deck("tree/sub/c.pptx", "c");
  Deck("tree/.hidden.pptx", "hidden");
  Deck("tree/~$lock.pptx", "lock");
  test::WriteBytes(root + "/notes.txt", "not a deck");
  const QString out = Out("out.xlsx");
  Result result = Import({"--pattern", "ppt*", "--per-sheet", "-o", out, root});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(test::ReadXlsx(out).sheetNames(), (QStringList{"cpptx", "bpptx", "aPPTX", "Sheet1"}));

  // Without a pattern every file is taken, so the text file fails to read.
  result = Import({"--force", "-o", out, root});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains(root + "/notes.txt"));
  EXPECT_EQ(test::ReadXlsx(out).sheets[0].grid(), (Grid{{"a"}, {"b"}, {"c"}}));
}

TEST_F(ImportCommandTest, WithoutOutputTheWorkbookGoesToTheResultsFolder) {
  const Result result = Import({Deck("deck.pptx", "x")});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  const QString expected = qEnvironmentVariable("XDG_CACHE_HOME") + "/Tabulon/results/Book1.xlsx";
  EXPECT_TRUE(result.out.contains(expected)) << result.out.toStdString();
  EXPECT_EQ(test::ReadXlsx(expected).sheets[0].grid(), (Grid{{"x"}}));
}

}  // namespace
}  // namespace tabulon
