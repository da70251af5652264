// tabulon-import --dump-text: the text of one file on standard output, byte
// for byte; failures on standard error.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "support/DeckBuilder.h"
#include "support/ImportCommand.h"
#include "support/TestPaths.h"

namespace tabulon {
namespace {

// Holds what one run gave: its exit status and the raw bytes it wrote to standard output and
// standard error, so the tests compare bytes rather than decoded text.
struct Result {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

Result RunImport(const QStringList& arguments) {
  const test::CommandResult run = test::RunImportCommand(arguments);
  // Standard error comes back as text and is turned into UTF-8 bytes here, so every field of the
  // result is read the same way.
  return {run.status, run.out, run.err.toUtf8()};
}

TEST(DumpText, WritesTheTextAsUtf8WithEveryLineEnd) {
  QTemporaryDir dir;
  const QString path =
      test::WriteDeck(dir, "deck.pptx",
                      test::Pptx({test::TextBox({"Sales", "café\tx"}) + test::TextBox({""}), ""}));
  const Result r = RunImport({"--dump-text", path});
  EXPECT_EQ(r.exitCode, 0);
  // Paragraphs in one text box are split by a bare CR and the box ends with CR LF. The second box,
  // whose only paragraph is empty, still gives its own CR LF. The tab passes through unchanged,
  // and é appears as its two UTF-8 bytes.
  EXPECT_EQ(r.out, QByteArray("Sales\rcaf\xC3\xA9\tx\r\n\r\n"));
  EXPECT_TRUE(r.err.isEmpty());
}

TEST(DumpText, UnreadableFileFailsOnStandardError) {
  QTemporaryDir dir;
  const QString path = dir.filePath("notes.pptx");
  test::WriteBytes(path, "plain text");
  const Result r = RunImport({"--dump-text", path});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(path.toUtf8())) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("not a presentation")) << r.err.toStdString();
}

TEST(DumpText, BadCommandLinesShowUsage) {
  // The three cases are no arguments, --dump-text without a file, and an unknown option. Each must
  // end with status 2 and the usage hint.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{"--dump-text"}, QStringList{"--no-such-option"}}) {
    const Result r = RunImport(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith("tabulon-import: "));
    EXPECT_TRUE(r.err.endsWith("Try 'tabulon-import --help' for more information.\n"));
  }
}

}  // namespace
}  // namespace tabulon
