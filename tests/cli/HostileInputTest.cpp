// tabulon-import at the edges: text that does not fit a sheet, named pipes,
// full disks, outputs that are not files, and signals in the middle of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "engine/SlideText.h"
#include "engine/spreadsheet/CellGrid.h"
#include "support/DeckBuilder.h"
#include "support/ImportCommand.h"
#include "support/PptBuilder.h"
#include "support/TestPaths.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using Result = test::CommandResult;

// Runs tabulon-import; `fileSizeLimit` > 0 stands for a disk that is full
// once a file reaches that size.
Result Import(const QStringList& arguments, rlim_t fileSizeLimit = 0) {
  test::ImportCommand command;
  command.arguments = arguments;
  // The lambda is handed to the command as its child setup. It returns at once when no limit was
  // asked for, so ordinary runs are left as they are.
  command.childSetup = [fileSizeLimit] {
    if (fileSizeLimit == 0) return;
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    // The soft and hard limits are equal, so the run cannot raise its limit again. A write that
    // reaches the limit fails with EFBIG, which the tests expect to see as "File too large".
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  return test::RunImportCommand(command);
}

// Stops a child and waits until the kernel has stopped it: true once it
// stands still, false when it has ended.
bool StopChild(pid_t pid) {
  ::kill(pid, SIGSTOP);
  // The Linux proc file for the pid gives the process state in the field that follows the command
  // name in parentheses.
  const QString statPath = QStringLiteral("/proc/%1/stat").arg(pid);
  for (;;) {
    QFile stat(statPath);
    // If the stat file can no longer be opened, the process is gone.
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');  // the name may hold spaces
    // The state letter sits two bytes past the last ')', after a space. A line too short to hold
    // it is treated as an ended process.
    if (end < 0 || end + 2 >= line.size()) return false;
    const char state = line[end + 2];
    // 'T' means stopped. 'Z' and 'X' mean the child has ended and will never stop.
    if (state == 'T') return true;
    if (state == 'Z' || state == 'X') return false;
    // SIGSTOP is delivered asynchronously, so the loop keeps polling until the kernel reports the
    // stop.
    QThread::yieldCurrentThread();
  }
}

// Lists what a run leaves in a folder: exchange files and partial workbooks. The partial workbooks
// start with a dot, which is why QDir::Hidden is needed to see them.
QStringList Leftovers(const QString& folder) {
  return QDir(folder).entryList({"tabulon-exchange-*", ".tabulon-workbook-*"},
                                QDir::Files | QDir::Hidden | QDir::System);
}

// Gives each test its own temporary folder. Deck writes a one-slide pptx there, with one text box
// holding the given paragraphs, and Out names a path inside that folder.
class HostileInputTest : public ::testing::Test {
 protected:
  QString Deck(const QString& name, const std::vector<std::string>& paragraphs) {
    return test::WriteDeck(dir_, name, test::Pptx({test::TextBox(paragraphs)}));
  }
  QString Out(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(HostileInputTest, TextThatDoesNotFitIsCutWithOneReportAndNeverReplacedByAnotherFile) {
  const QString good = Deck("good.pptx", {"good"});
  // 40000 characters exceed the 32,767 a cell may hold, so this paragraph is cut. "tail" is a
  // separate paragraph and keeps a row of its own.
  const QString longDeck = Deck("long.pptx", {std::string(40000, 'x'), "tail"});
  // Both layouts, one sheet per file and one sheet for all files, must report the cut the same way
  // and must still write the good file's text.
  for (const bool perSheet : {true, false}) {
    const QString out = Out(perSheet ? "per-sheet.xlsx" : "single.xlsx");
    QStringList arguments{"-o", out, good, longDeck};
    if (perSheet) arguments.prepend("--per-sheet");
    const Result result = Import(arguments);
    EXPECT_EQ(result.status, 1);
    // Exactly one message on exactly one line: the cut is reported once per file, not once per
    // cell or per sheet.
    EXPECT_EQ(result.err.count("tabulon-import: "), 1) << result.err.toStdString();
    EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(longDeck + " does not fit a sheet whole: 1 cell was cut at "
                                               "32,767 characters"))
        << result.err.toStdString();
    const test::ReadWorkbook book = test::ReadXlsx(out);
    const QString cut(32767, u'x');
    if (perSheet) {
      // Sheets are named after the file name with its dot removed, e.g. good.pptx gives goodpptx.
      EXPECT_EQ(book.sheet("goodpptx").grid(), (std::vector<QStringList>{{"good"}}));
      EXPECT_EQ(book.sheet("longpptx").grid(), (std::vector<QStringList>{{cut}, {"tail"}}));
    } else {
      EXPECT_EQ(book.sheets[0].grid(), (std::vector<QStringList>{{"good"}, {cut}, {"tail"}}));
    }
  }
}

TEST_F(HostileInputTest, ALinePastTheLastColumnIsCutThere) {
  std::string wide;
  // The numbers 0 to 16389 joined by commas give 16390 fields, which is six more than the 16,384
  // columns a sheet holds.
  for (int c = 0; c < 16390; ++c) {
    if (c > 0) wide += ',';
    wide += std::to_string(c);
  }
  const QString deck = Deck("wide.pptx", {wide, "next"});
  const QString out = Out("wide.xlsx");
  const Result result = Import({"--split", "comma", "-o", out, deck});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("1 line was cut at column 16,384")) << result.err.toStdString();
  const test::ReadSheet sheet = test::ReadXlsx(out).sheets[0];
  // The row keeps exactly 16,384 cells, and the last one holds field 16383. The next paragraph
  // still starts row 1 at column 0.
  EXPECT_EQ(sheet.rows[0].size(), 16384);
  EXPECT_EQ(sheet.cell(0, 16383), "16383");
  EXPECT_EQ(sheet.cell(1, 0), "next");
}

// What --include adds but cannot be read costs only that: the deck's text
// comes in every output, one line on standard error names the file and what
// was left out, in the same words for every format, and the exit status is 0.
TEST_F(HostileInputTest, WhatAnIncludeCannotReadIsLeftOutNamedAndNoFailure) {
  const std::string kept = test::TextBox({"kept"});
  // 65 groups, one in another, on the slide; the innermost member is lost.
  std::string pptxGroups = test::TextBox({"lost"});
  std::string odpGroups = test::OdpTextFrame({"lost"});
  QByteArray pptGroups = pptfixture::Group({pptfixture::TextShape(
      {pptfixture::TextHeader(), pptfixture::Chars(QStringLiteral("lost"))})});
  // Each pass wraps the previous content in one more group. The .ppt content already starts as one
  // group, so it skips the first pass. That way all three formats end at the same 65 levels.
  for (int i = 0; i < 65; ++i) {
    pptxGroups = R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="G"/><p:cNvGrpSpPr/><p:nvPr/>)"
                 R"(</p:nvGrpSpPr><p:grpSpPr/>)" +
                 pptxGroups + "</p:grpSp>";
    odpGroups = "<draw:g>" + odpGroups + "</draw:g>";
    if (i > 0) pptGroups = pptfixture::Group({pptGroups});
  }
  const QByteArray pptKept =
      pptfixture::TextShape({pptfixture::TextHeader(), pptfixture::Chars(QStringLiteral("kept"))});
  // A slide whose relationships name a notes page the package does not hold.
  std::vector<test::ZipEntry> pptxNotes = test::Pptx({kept});
  // The relationships file names a notes slide and a chart, and the package holds neither part.
  // This deck has no chart frame, so only its notes are left out.
  pptxNotes.push_back(
      {"ppt/slides/_rels/slide1.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?>)"
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide" Target="../notesSlides/notesSlide1.xml"/>)"
       R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart" Target="../charts/chart1.xml"/>)"
       R"(</Relationships>)"});
  // A chart frame whose chart part is missing.
  const std::string pptxChart =
      R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="C"/><p:cNvGraphicFramePr/>)"
      R"(<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
      R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId3"/>)"
      R"(</a:graphicData></a:graphic></p:graphicFrame>)";
  std::vector<test::ZipEntry> pptxChartDeck = test::Pptx({kept + pptxChart});
  // The chart deck reuses that relationships file. The notes relationship is erased from where
  // rId2 starts up to where rId3 starts, so only the chart reference remains.
  pptxChartDeck.push_back(pptxNotes.back());
  pptxChartDeck.back().data.erase(pptxChartDeck.back().data.find("<Relationship Id=\"rId2\""),
                                  pptxChartDeck.back().data.find("<Relationship Id=\"rId3\"") -
                                      pptxChartDeck.back().data.find("<Relationship Id=\"rId2\""));
  // The frame points to an embedded object folder. The manifest entries below list that folder,
  // but the package holds nothing under it.
  const std::string odpChart =
      R"(<draw:frame draw:name="Chart"><draw:object xlink:href="./Object 1"/></draw:frame>)";
  const std::string odpManifest =
      R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
      R"(<manifest:file-entry manifest:full-path="Object 1/" manifest:media-type="application/vnd.oasis.opendocument.chart"/>)";
  // A .ppt slide that refers to notes its notes list does not hold.
  const QString groups = "the members of groups nested more than 64 deep on slide 1";
  const QString notes = "the notes of slide 1 (its notes page is missing)";
  const QString chart = "a chart on slide 1 (its contents are missing)";
  // A case is either a zip package or raw bytes. An empty bytes field selects the package.
  struct Case {
    QString name;
    QString leftOut;
    std::vector<test::ZipEntry> package;  // or
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"groups.pptx", groups, test::Pptx({kept + pptxGroups}), {}},
      {"groups.odp", groups, test::Odp({test::OdpTextFrame({"kept"}) + odpGroups}), {}},
      {"groups.ppt", groups, {}, pptfixture::DeckWithNotes({{{pptKept, pptGroups}}})},
      {"notes.pptx", notes, pptxNotes, {}},
      {"notes.ppt", notes, {}, pptfixture::DeckWithNotes({{{pptKept}, 9}})},
      {"chart.pptx", chart, pptxChartDeck, {}},
      {"chart.odp", chart, test::Odp({test::OdpTextFrame({"kept"}) + odpChart}, odpManifest), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString deck = Out(c.name);
    // Zip cases are assembled from their entries. The .ppt cases are written as the bytes already
    // built.
    if (c.bytes.isEmpty()) {
      test::WriteZip(deck, c.package);
    } else {
      test::WriteBytes(deck, c.bytes);
    }
    // This is the one line every output must print: the same wording for the text dump, CSV, JSON
    // Lines and the workbook.
    const QString line = "tabulon-import: " + deck + ": left out " + c.leftOut + "\n";
    const QString xlsx = Out(c.name + ".xlsx");
    const std::vector<QStringList> runs = {
        {"--include", "all", "--dump-text", deck},
        {"--include", "all", "--format", "csv", deck},
        {"--include", "all", "--format", "jsonl", deck},
        {"--include", "all", "-o", xlsx, deck},
    };
    for (const QStringList& arguments : runs) {
      SCOPED_TRACE(arguments.join(' ').toStdString());
      const Result result = Import(arguments);
      // Leaving something out is not a failure. The status stays 0, and standard error holds only
      // the line naming what was left out.
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, line);
      if (arguments.contains("-o")) {
        EXPECT_EQ(test::ReadXlsx(xlsx).sheets.at(0).grid(), (std::vector<QStringList>{{"kept"}}));
      } else {
        EXPECT_TRUE(result.out.contains("kept")) << result.out.toStdString();
        // "lost" is only in the innermost group member, so its absence shows that member was
        // dropped rather than read.
        EXPECT_FALSE(result.out.contains("lost")) << result.out.toStdString();
      }
    }
    // Without --include nothing is left out, and nothing is said.
    const Result plain = Import({"--format", "csv", deck});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
  }
}

// FitToSheet is given the text, a row variable starting at the case's row, and a SheetFit tally.
// It returns the part that fits and counts the rows dropped and the cells cut.
TEST(SheetFitTest, RowsPastTheLastRowAreLeftOutAndCountedOnlyWithText) {
  const QString mark{QChar(kColumnMark)};
  struct Case {
    std::uint64_t startRow;
    QString text;
    QString kept;
    std::uint64_t rowsDropped;
  };
  const std::vector<Case> cases = {
      {0, "a\r\nb\r\n", "a\r\nb\r\n", 0},
      {kMaxRows - 1, "a\r\nb\r\nc\r\n", "a\r\n", 2},
      {kMaxRows - 1, QStringLiteral("a\r\n\r\n") + mark + "\r\n", "a\r\n", 0},
      {kMaxRows, "x\ry\n", "", 2},
  };
  for (const Case& c : cases) {
    std::uint64_t row = c.startRow;
    SheetFit fit;
    EXPECT_EQ(FitToSheet(c.text, row, fit), c.kept) << c.text.toStdString();
    EXPECT_EQ(fit.rowsDropped, c.rowsDropped) << c.text.toStdString();
  }
  // A character of two code units is never split by the cut.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  std::uint64_t row = 0;
  SheetFit fit;
  // With kMaxCellLength - 1 letters in front, only the first code unit of the pair would still
  // fit. The cut drops both units, leaving the letters alone, and counts one cut cell.
  const QString cut = FitToSheet(QString(kMaxCellLength - 1, u'a') + emoji, row, fit);
  EXPECT_EQ(cut, QString(kMaxCellLength - 1, u'a'));
  EXPECT_EQ(fit.cellsCut, 1u);
}

TEST_F(HostileInputTest, NamedPipesFailAtOnceAndFolderWalksSkipThem) {
  const QString pipe = dir_.filePath("folder/y.pptx");
  QDir().mkpath(dir_.filePath("folder"));
  // This is a FIFO with a deck's name. Opening it for reading would block until a writer appears,
  // so the command has to refuse it by its kind.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  Deck("folder/deck.pptx", {"deck text"});

  const Result dump = Import({"--dump-text", pipe});
  EXPECT_EQ(dump.status, 1);
  EXPECT_TRUE(dump.err.contains(pipe + ": cannot be read: it is a named pipe, not a file\n"))
      << dump.err.toStdString();

  // A pipe named as an input of a workbook run fails as well, not only with --dump-text.
  const Result named = Import({"-o", Out("named.xlsx"), pipe});
  EXPECT_EQ(named.status, 1);
  EXPECT_TRUE(named.err.contains("named pipe"));

  const QString out = Out("folder.xlsx");
  // A folder walk passes over the pipe without a message. The status is 0, and only the real
  // deck's text is written.
  const Result folder = Import({"-o", out, dir_.filePath("folder")});
  EXPECT_EQ(folder.status, 0) << folder.err.toStdString();
  EXPECT_EQ(test::ReadXlsx(out).sheets[0].grid(), (std::vector<QStringList>{{"deck text"}}));
}

TEST_F(HostileInputTest, AFullDiskIsReportedInPlainWordsAndLeavesNoPartialFile) {
  // Many short rows: the exchange file stays small, the sheet does not.
  std::vector<std::string> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back(std::string("r").append(std::to_string(i)));
  const QString deck = Deck("rows.pptx", rows);
  const QString out = Out("full.xlsx");
  // With a 400 KiB limit, the workbook write fails. The second run below uses 16 KiB and fails
  // earlier, at the exchange file.
  Result result = Import({"-o", out, deck}, 400 * 1024);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      result.err.contains("The workbook " + out + " could not be written: File too large\n"))
      << result.err.toStdString();
  // The user sees plain words, with no log-style tag in the message.
  EXPECT_FALSE(result.err.contains("[ERROR]")) << result.err.toStdString();
  // Neither the named output nor a hidden partial workbook beside it may remain after the failure.
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(Leftovers(dir_.path()), QStringList());

  // The temporary folder full: the exchange file cannot be written, and no
  // empty workbook is handed over in place of the text.
  result = Import({"-o", out, deck}, 16 * 1024);
  EXPECT_EQ(result.status, 1);
  // One line only: a failed exchange file stops that run before any workbook message is added.
  EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("The text of " + deck +
                                  " could not be passed on to the spreadsheet: the exchange file"))
      << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("File too large\n")) << result.err.toStdString();
  EXPECT_FALSE(QFile::exists(out));
  // Exchange files are made in the system temporary folder, so that is where leftovers are
  // checked.
  EXPECT_EQ(Leftovers(QDir::tempPath()), QStringList());
}

TEST_F(HostileInputTest, TextOutputsOnAFullDiskGiveTheSystemsReason) {
  std::vector<std::string> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back("r" + std::to_string(i));
  const QString deck = Deck("rows.pptx", rows);
  // The -o extension selects CSV or JSON Lines. For these formats the message is just the output
  // path and the system's reason.
  for (const QString format : {"csv", "jsonl"}) {
    const QString out = Out("full." + format);
    const Result result = Import({"-o", out, deck}, 16 * 1024);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tabulon-import: " + out + ": File too large\n");
    EXPECT_FALSE(QFile::exists(out));
    // A failed text output leaves neither the file nor a partial one in the output folder.
    EXPECT_EQ(Leftovers(dir_.path()), QStringList());
  }
  // Standard output on a full device.
  test::ImportCommand command;
  command.arguments = QStringList{"--format", "csv", deck};
  // /dev/full opens normally but fails every write with ENOSPC, so writing to standard output
  // fails with the system's "No space left on device".
  command.standardOutputFile = "/dev/full";
  EXPECT_EQ(test::RunImportCommand(command).err,
            "tabulon-import: standard output: No space left on device\n");
}

TEST_F(HostileInputTest, AFolderThatGivesNothingIsNamed) {
  const QString empty = dir_.filePath("empty");
  QDir().mkpath(empty);
  const Result result = Import({"-o", Out("none.xlsx"), empty});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("the folder " + empty + " holds no file to import"))
      << result.err.toStdString();
  // Two lines follow: one names the empty folder, and one says that nothing was written.
  EXPECT_TRUE(result.err.contains("tabulon-import: no files to import; nothing written\n"));
}

TEST_F(HostileInputTest, AListedNameHoldingNulIsRefusedNotCutShort) {
  // "a.pptx\0.txt" would open a.pptx if cut at the NUL: the line is named and
  // left out, the other lines are read, and the command fails.
  const QString a = Deck("a.pptx", {"from a"});
  const QString b = Deck("b.pptx", {"from b"});
  const QString list = Out("list.txt");
  // The length is given explicitly because the literal holds a NUL. Without it the QByteArray
  // would end at the NUL.
  test::WriteBytes(list, a.toUtf8() + QByteArray("\0.txt\n", 6) + b.toUtf8() + "\n");
  const Result result = Import({"--format", "csv", "--files-from", list});
  EXPECT_EQ(result.status, 1);
  // Only b's text comes out. The line holding the NUL is skipped whole rather than opened as
  // a.pptx.
  EXPECT_EQ(result.out, "from b\r\n");
  EXPECT_TRUE(result.err.contains("tabulon-import: " + list +
                                  ": line 1 holds a NUL byte, which no file name can hold"))
      << result.err.toStdString();
  // With --null the same bytes are two entries, as that format says.
  EXPECT_EQ(Import({"--format", "csv", "--null", "--files-from", list}).out.left(8), "from a\r\n");
}

TEST_F(HostileInputTest, OnlyARegularFileIsReplacedAndTheOutputNeedsAName) {
  const QString deck = Deck("deck.pptx", {"x"});
  const QString pipe = Out("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString folder = Out("folder");
  QDir().mkpath(folder);
  const QString link = Out("link.xlsx");
  // The link points to a file that does not exist. Even with --force, the link itself must be
  // refused.
  ASSERT_TRUE(QFile::link(Out("elsewhere.xlsx"), link));
  for (const QString& target : {pipe, folder, link}) {
    const Result result = Import({"--force", "-o", target, deck});
    EXPECT_EQ(result.status, 1) << target.toStdString();
    EXPECT_TRUE(result.err.contains("only a file is replaced")) << result.err.toStdString();
  }
  struct stat st {};
  // lstat does not follow links. It reports the pipe itself and shows it was not replaced by a
  // regular file.
  ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // An empty output name is a usage error, with status 2.
  EXPECT_EQ(Import({"-o", "", deck}).status, 2);
}

TEST_F(HostileInputTest, AResultsFolderOthersMayWriteToIsRefused) {
  const QString deck = Deck("deck.pptx", {"x"});
  const QString shared = Out("shared");
  QDir().mkpath(shared);
  // These flags make the folder writable by others, which is what the expected message names.
  QFile::setPermissions(shared, QFileDevice::Permissions(0x7777));
  // The results folder sits under XDG_CACHE_HOME. Linking it to the shared folder makes the run's
  // default destination a folder that others may write to.
  const QString results = qEnvironmentVariable("XDG_CACHE_HOME") + "/Tabulon/results";
  QDir(results).removeRecursively();
  QDir().mkpath(QFileInfo(results).absolutePath());
  ASSERT_TRUE(QFile::link(shared, results));
  const Result result = Import({deck});
  // The link is removed before the checks, so a failed expectation does not leave it behind for
  // later tests.
  QFile::remove(results);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.contains("The results folder " + results +
                                  " cannot be used: other users may write to it"))
      << result.err.toStdString();
  // The refused run must not write anything into the shared folder.
  EXPECT_TRUE(QDir(shared).isEmpty());
}

TEST_F(HostileInputTest, ASignalRemovesTheRunsFilesAndEndsWith128PlusTheSignal) {
  std::vector<std::string> rows;
  // 300,000 rows keep the run busy long enough to catch it while its files are on disk.
  for (int i = 0; i < 300000; ++i) rows.push_back("row " + std::to_string(i) + " of text");
  const QString deck = Deck("big.pptx", rows);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    QProcess process;
    process.start(test::BinDir() + "/tabulon-import", {"-o", Out("big.xlsx"), deck});
    ASSERT_TRUE(process.waitForStarted());
    // Interrupt the run while it has files of its own on disk (the exchange
    // file, then the workbook being written). The run is stopped while its
    // folders are looked at, so the signal lands while the files are there
    // however busy the machine is.
    const auto pid = static_cast<pid_t>(process.processId());
    // A run's files carry its pid in their names, so files belonging to other runs do not count.
    auto hasFiles = [&] {
      const QStringList mine = {QStringLiteral("tabulon-exchange-%1-*").arg(pid),
                                QStringLiteral(".tabulon-workbook-%1-*").arg(pid)};
      const auto filter = QDir::Files | QDir::Hidden;
      return !QDir(QDir::tempPath()).entryList(mine, filter).isEmpty() ||
             !QDir(dir_.path()).entryList(mine, filter).isEmpty();
    };
    bool interrupted = false;
    // Each pass freezes the child, looks for its files, and signals it only if they are there,
    // then lets it continue. The loop ends once StopChild reports that the child has ended.
    while (!interrupted && StopChild(pid)) {
      if (hasFiles()) {
        ::kill(pid, signalNumber);
        interrupted = true;
      }
      ::kill(pid, SIGCONT);
      // The test sleeps only when no file was found yet, giving the run time to create one.
      if (!interrupted) QThread::msleep(2);
    }
    ASSERT_TRUE(interrupted) << "the run ended before it wrote a file";
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The run catches the signal, removes its files and exits normally with 128 plus the signal
    // number. It does not die by the signal.
    EXPECT_EQ(process.exitCode(), 128 + signalNumber);
    EXPECT_EQ(Leftovers(QDir::tempPath()), QStringList());
    EXPECT_EQ(Leftovers(dir_.path()), QStringList());
    EXPECT_FALSE(QFile::exists(Out("big.xlsx")));
  }
}

// A deck encrypted whole or under rights management says so, in one line,
// and gives no text: not the stub document, not the placeholder slide that
// stands in for the protected content.
TEST_F(HostileInputTest, ProtectedDecksSaySoAndGiveNothing) {
  using namespace pptfixture;
  const std::string wholeManifest =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
      R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>)"
      R"(<manifest:file-entry manifest:full-path="encrypted-package" manifest:media-type="application/vnd.oasis.opendocument.presentation" manifest:size="4096">)"
      R"(<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" manifest:checksum="AA==">)"
      R"(<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2009/xmlenc11#aes256-gcm" manifest:initialisation-vector="AA=="/>)"
      R"(</manifest:encryption-data></manifest:file-entry></manifest:manifest>)";
  // This package holds only the mimetype, the manifest and one encrypted entry. There is no
  // content part to read.
  const std::vector<test::ZipEntry> whole = {
      {"mimetype", "application/vnd.oasis.opendocument.presentation", true},
      {"META-INF/manifest.xml", wholeManifest},
      {"encrypted-package", std::string(4096, '\x5A'), true}};
  // The same with the stub content an older reader opens: an empty deck.
  std::vector<test::ZipEntry> stubbed = whole;
  // The second entry of an empty Odp package is added as the stub content.xml.
  stubbed.push_back({"content.xml", test::Odp({}).at(1).data});

  // A .ppt whose own streams hold a readable placeholder slide.
  DocumentStream placeholder;
  const uint32_t slide = placeholder.add(
      SlideRecord({TextShape({TextHeader(), Chars(QStringLiteral("This deck is protected"))})}));
  const uint32_t document = placeholder.add(DocumentRecord({SlidePersist(2)}));
  // The edit maps persist id 1 to the document and id 2 to the slide that the document's
  // SlidePersist(2) names. A reader following the stream therefore reaches the placeholder text.
  const uint32_t edit = placeholder.edit({{1, document}, {2, slide}}, 1, 0);
  const QString dataSpaces = QStringLiteral(
      "\x06"
      "DataSpaces/");
  // Stream names are written as the compound file stores them, control characters included. The
  // contents are repeated single bytes.
  const std::vector<std::pair<QString, QByteArray>> rights = {
      {dataSpaces + "DataSpaceMap", QByteArray(112, '\1')},
      {dataSpaces + "DataSpaceInfo/\x09"
                    "DRMDataSpace",
       QByteArray(64, '\1')},
      {dataSpaces + "TransformInfo/\x09"
                    "DRMTransform/\x06"
                    "Primary",
       QByteArray(200, '\1')},
      {QStringLiteral("\x09"
                      "DRMContent"),
       QByteArray(5000, '\2')}};
  // The .ppt case adds Current User and PowerPoint Document streams to the rights streams. Its
  // placeholder slide would be readable if the rights streams were not recognised.
  auto ppt = rights;
  ppt.push_back({QStringLiteral("Current User"), CurrentUser(edit)});
  ppt.push_back({QStringLiteral("PowerPoint Document"), placeholder.bytes});
  // An Office Open XML package under rights management: its protected
  // content is the encrypted package, with no password information.
  std::vector<std::pair<QString, QByteArray>> pptx = {
      {dataSpaces + "DataSpaceMap", QByteArray(112, '\1')},
      {dataSpaces + "DataSpaceInfo/DRMEncryptedDataSpace", QByteArray(64, '\1')},
      {dataSpaces + "TransformInfo/DRMEncryptedTransform/\x06"
                    "Primary",
       QByteArray(200, '\1')},
      {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\2')}};

  const QString wholeOdp = test::WriteDeck(dir_, "whole.odp", whole);
  const QString stubbedOdp = test::WriteDeck(dir_, "stubbed.odp", stubbed);
  const QString rightsPptx = Out("rights.pptx");
  test::WriteBytes(rightsPptx, BuildCompoundFile(pptx).bytes);
  // These are the .ppt rights streams under a .pptx name, with no document stream. The expected
  // verdict is rights-managed all the same.
  const QString drmPptx = Out("drm-content.pptx");
  test::WriteBytes(drmPptx, BuildCompoundFile(rights).bytes);
  const QString rightsPpt = Out("rights.ppt");
  test::WriteBytes(rightsPpt, BuildCompoundFile(ppt).bytes);
  const struct {
    QString path;
    const char* says;
  } cases[] = {
      {wholeOdp, "is password-protected and cannot be read"},
      {stubbedOdp, "is password-protected and cannot be read"},
      {rightsPptx, "is rights-managed and cannot be read"},
      {drmPptx, "is rights-managed and cannot be read"},
      {rightsPpt, "is rights-managed and cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const Result csv = Import({"--format", "csv", c.path});
    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.out, QByteArray());
    EXPECT_EQ(csv.err, "tabulon-import: " + c.path + ": " + c.says + "\n");
    const QString out = Out("protected.xlsx");
    // The output is removed before each case, so the existence check below reflects this run
    // alone.
    QFile::remove(out);
    const Result xlsx = Import({"-o", out, c.path});
    EXPECT_EQ(xlsx.status, 1);
    // Two lines: first the reason, then that the workbook was not written because nothing was
    // read.
    EXPECT_EQ(xlsx.err, "tabulon-import: " + c.path + ": " + c.says + "\ntabulon-import: " + out +
                            ": not written, as no file could be read\n");
    EXPECT_FALSE(QFile::exists(out));
  }
}

TEST_F(HostileInputTest, AStartRemovesTheFilesOfProgramsThatNoLongerRun) {
  // The child exits at once, and waitpid reaps it, so its pid names no running program.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const QString temp = QDir::tempPath();
  const QStringList names = {
      QStringLiteral("tabulon-exchange-%1-AbCdEf").arg(dead),      // stale: removed
      QStringLiteral(".tabulon-workbook-%1-AbCdEf").arg(dead),     // stale: removed
      QStringLiteral("tabulon-exchange-%1-AbCdEf").arg(getpid()),  // still running
      QStringLiteral("tabulon-exchange-notapid-AbCdEf"),           // not named so
      QStringLiteral("tabulon-exchange-%1").arg(dead),             // not named so
  };
  for (const QString& name : names) {
    QFile file(temp + "/" + name);
    // Opening each file for writing creates it empty.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const Result result = Import({"-o", Out("x.xlsx"), Deck("deck.pptx", {"x"})});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  for (int i = 0; i < names.size(); ++i) {
    // Only the first two are expected to be removed: they carry a dead pid followed by a suffix.
    // The live pid, a non-numeric pid and a name without a suffix are all kept.
    EXPECT_EQ(QFile::exists(temp + "/" + names[i]), i >= 2) << names[i].toStdString();
  }
}

}  // namespace
}  // namespace tabulon
