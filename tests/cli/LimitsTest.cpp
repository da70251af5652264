// tabulon-import at the limits a desktop sets: memory that runs out and
// descriptors that run short end in a message and exit status 1, never in a
// crash, and leave nothing behind.
//
// The memory tests limit the child's address space, which a sanitizer's
// shadow memory does not fit in: they carry the label address-limit, which
// the sanitizer build leaves out.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/DeckBuilder.h"
#include "support/ImportCommand.h"
#include "support/PptBuilder.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using Result = test::CommandResult;

Result Import(const QStringList& arguments, int resource, rlim_t limit) {
  test::ImportCommand command;
  command.arguments = arguments;
  command.childSetup = [resource, limit] {
    const rlimit both{limit, limit};
    ::setrlimit(resource, &both);
  };
  return test::RunImportCommand(command);
}

QStringList Leftovers(const QString& folder) {
  return QDir(folder).entryList({"tabulon-exchange-*", ".tabulon-*"},
                                QDir::Files | QDir::Hidden | QDir::System);
}

// Text that deflate cannot shrink much, so that a large part is no zip bomb.
std::string Letters(std::size_t size, std::uint32_t seed) {
  std::string text(size, ' ');
  for (char& c : text) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>('a' + (seed >> 16) % 26);
  }
  return text;
}

// 3,000 files on sheets of their own, and 60 files of 3 MB of text each on
// one sheet, in an address space of 300 MB: whichever step runs out
// (reading, marking, the workbook), the run says so and fails.
TEST(Limits, MemoryThatRunsOutFailsTheRunWithAMessage) {
  QTemporaryDir dir;
  const QString small =
      test::WriteDeck(dir, QStringLiteral("small.pptx"), test::Pptx({test::TextBox({"a b"})}));
  std::vector<std::string> paragraphs;
  for (std::uint32_t i = 0; i < 100; ++i) paragraphs.push_back(Letters(30000, i));
  const QString large =
      test::WriteDeck(dir, QStringLiteral("large.pptx"), test::Pptx({test::TextBox(paragraphs)}));
  const struct {
    const char* what;
    QString deck;
    int copies;
    bool perSheet;
  } cases[] = {
      {"many sheets", small, 3000, true},
      {"much text on one sheet", large, 60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    QStringList arguments{"-o", out};
    if (c.perSheet) arguments << "--per-sheet";
    // Each copy under a name of its own, as a folder of decks gives them.
    for (int i = 0; i < c.copies; ++i) {
      const QString copy = dir.filePath(QStringLiteral("copy%1-%2.pptx").arg(i).arg(c.copies));
      ASSERT_TRUE(QFile::exists(copy) || QFile::link(c.deck, copy));
      arguments << copy;
    }
    const Result result = Import(arguments, RLIMIT_AS, rlim_t{300} << 20);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QLatin1String("Out of memory"))) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Leftovers(dir.path()), QStringList());
  }
}

// A sheet per file needs no descriptor per sheet: 300 sheets are written
// where only 64 files may be open at once; with 7, the run says what ran
// out.
TEST(Limits, SheetsAreNotBoundByOpenFiles) {
  QTemporaryDir dir;
  const QString deck = test::WriteDeck(dir, QStringLiteral("deck.pptx"),
                                       test::Pptx({test::TextBox({"one", "two"})}));
  const QString out = dir.filePath(QStringLiteral("out.xlsx"));
  QStringList arguments{"--per-sheet", "-o", out};
  for (int i = 0; i < 300; ++i) arguments << deck;
  const Result result = Import(arguments, RLIMIT_NOFILE, 64);
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const test::ReadWorkbook book = test::ReadXlsx(out);
  int withText = 0;
  for (const auto& sheet : book.sheets) {
    if (sheet.grid() == std::vector<QStringList>{{"one"}, {"two"}}) ++withText;
  }
  EXPECT_EQ(withText, 300);
  EXPECT_EQ(Leftovers(dir.path()), QStringList());

  // With hardly any descriptor to spare, the run fails for want of them and
  // says so, not that a sheet's name was refused.
  const QString none = dir.filePath(QStringLiteral("none.xlsx"));
  const Result starved = Import({"--per-sheet", "-o", none, deck, deck}, RLIMIT_NOFILE, 7);
  EXPECT_EQ(starved.status, 1);
  EXPECT_TRUE(starved.err.contains(QLatin1String("Too many open files")))
      << starved.err.toStdString();
  EXPECT_FALSE(starved.err.contains(QLatin1String("refused"))) << starved.err.toStdString();
  EXPECT_FALSE(QFile::exists(none));
  EXPECT_EQ(Leftovers(dir.path()), QStringList());
}

// 40 decks read 16 at a time where only 12 files may be open: a deck the
// system refuses a descriptor while others are open is read again once they
// are closed, so every deck is read and the output is that of one reading
// thread with descriptors to spare. Only a deck that gets no descriptor when
// it is read alone fails, with the system's reason.
TEST(Limits, FewDescriptorsNeverMakeAGoodDeckUnreadable) {
  QTemporaryDir dir;
  QStringList decks;
  for (int i = 0; i < 40; ++i) {
    const std::string text = "deck " + std::to_string(i);
    const QString name = QStringLiteral("deck%1.").arg(i, 2, 10, QLatin1Char('0'));
    if (i % 4 == 1) {
      decks << test::WriteDeck(dir, name + "odp", test::Odp({test::OdpTextFrame({text})}));
    } else if (i % 4 == 2) {
      using namespace pptfixture;
      decks << dir.filePath(name + "ppt");
      test::WriteBytes(decks.last(),
                       SimpleDeck({{TextShape({TextHeader(), Bytes(text.c_str())})}}));
    } else {
      // Slides enough that the readings overlap.
      std::vector<std::string> slides(40, test::TextBox({Letters(200, i)}));
      slides[0] = test::TextBox({text});
      decks << test::WriteDeck(dir, name + "pptx", test::Pptx(slides));
    }
  }
  for (const QString format : {"csv", "jsonl"}) {
    const Result alone = test::RunImportCommand(QStringList{"--format", format, "-j", "1"} + decks);
    ASSERT_EQ(alone.status, 0) << alone.err.toStdString();
    ASSERT_TRUE(alone.out.contains("deck 39"));
    // With 6, beside standard input, output and error, about two decks fit
    // at once.
    for (const rlim_t limit : {12, 6}) {
      SCOPED_TRACE(format.toStdString() + " with " + std::to_string(limit) + " files");
      const Result crowded =
          Import(QStringList{"--format", format, "-j", "16"} + decks, RLIMIT_NOFILE, limit);
      EXPECT_EQ(crowded.status, 0);
      EXPECT_EQ(crowded.err, QString());
      EXPECT_EQ(crowded.out, alone.out);
    }
  }
  const QString out = dir.filePath(QStringLiteral("out.xlsx"));
  const Result workbook = Import(QStringList{"-j", "16", "-o", out} + decks, RLIMIT_NOFILE, 12);
  EXPECT_EQ(workbook.status, 0) << workbook.err.toStdString();
  const auto rows = test::ReadXlsx(out).sheets[0].grid();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const QStringList& row) { return row[0].startsWith("deck "); }),
            40);
}

}  // namespace
}  // namespace tabulon
