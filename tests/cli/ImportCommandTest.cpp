// tabulon-import as a user of command-line tools runs it: arguments and lists
// in; workbook, CSV or JSON Lines, one-line messages and exit status out.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/DeckBuilder.h"
#include "support/Files.h"
#include "support/ImportCommand.h"
#include "support/TempTree.h"
#include "support/TestPaths.h"
#include "support/WorkbookReader.h"

namespace tabulon {
namespace {

using Grid = std::vector<QStringList>;

using Result = test::CommandResult;

// Everything one run can be given besides its arguments: bytes for standard input, the folder it
// starts in, and a file that takes the place of standard output.
struct Invocation {
  QStringList arguments;
  QByteArray input;
  QString workingDirectory;
  QString standardOutputFile;  // e.g. /dev/full
};

Result Import(const Invocation& run) {
  test::ImportCommand command;
  command.arguments = run.arguments;
  command.input = run.input;
  command.workingDirectory = run.workingDirectory;
  command.standardOutputFile = run.standardOutputFile;
  return test::RunImportCommand(command);
}

// This overload runs the command with arguments alone.
Result Import(const QStringList& arguments) {
  return test::RunImportCommand(arguments);
}

using test::ReadAll;

// The lines of standard error.
QStringList Lines(const QString& err) {
  QStringList lines = err.split('\n');
  // A trailing newline leaves an empty last piece after the split. Dropping it gives one entry per
  // message, e.g. "a\nb\n" gives {a, b}.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class ImportCommandTest : public ::testing::Test {
 protected:
  QString Deck(const QString& name, const std::string& text) {
    return test::WriteDeck(dir_, name, test::Pptx({test::TextBox({text})}));
  }
  QString Out(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(ImportCommandTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  const QString deck = Deck("deck.pptx", "x");
  // Each case must be refused as a usage error. Examples are options missing their value, unknown
  // choices, options that conflict with the format, empty names, "-" as a file or as a workbook
  // output, a jobs count of 0, and --null without --files-from.
  const QList<QStringList> cases = {
      {},
      {"--bogus", deck},
      {"--split", "semicolon", deck},
      {"--split"},
      {"-o"},
      {"--pattern"},
      {"--pattern=", deck},
      {"--dump-text", "a.pptx", "--per-sheet"},
      {"-"},
      {"", deck},
      {"-o", "", deck},
      {"--format", "pdf", deck},
      {"--format", "csv", "--per-sheet", deck},
      {"--format", "jsonl", "--split", "comma", deck},
      {"-o", "-", deck},
      {"--format", "xlsx", "-o", "-", deck},
      {"-o", "out.txt", deck},
      {"-j", "0", deck},
      {"--jobs", "many", deck},
      {"--all-files", "--pattern", "ppt*", deck},
      {"--null", deck},
      {"--files-from"},
  };
  for (const QStringList& arguments : cases) {
    const Result result = Import(arguments);
    EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(result.err.startsWith("tabulon-import: ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith("Try 'tabulon-import --help' for more information.\n"));
    EXPECT_TRUE(result.out.isEmpty());
  }
  // TABULON_VERSION must expand to a string literal, which is joined to the prefix at compile
  // time.
  EXPECT_EQ(Import({"--version"}).out.trimmed(), "tabulon-import " TABULON_VERSION);
}

TEST_F(ImportCommandTest, ExitStatuses) {
  const QString deck = Deck("deck.pptx", "a,b");
  const QString broken = Out("broken.pptx");
  test::WriteBytes(broken, "nothing like a presentation");
  const QString existing = Out("existing.xlsx");
  test::WriteBytes(existing, "mine");
  const QString replaced = Out("replaced.csv");
  test::WriteBytes(replaced, "old");
  QDir().mkpath(Out("empty"));
  struct Case {
    const char* what;
    QStringList arguments;
    int status;
    QString standardOutputFile;
  };
  // Status 1 covers any failure to read or write when the command line itself was valid. Status 2
  // is kept for usage errors.
  const std::vector<Case> cases = {
      {"every file read and written", {"-o", Out("a.xlsx"), deck}, 0, {}},
      {"csv to standard output", {"--format", "csv", deck}, 0, {}},
      {"a file unreadable", {"-o", Out("b.xlsx"), deck, broken}, 1, {}},
      {"a file missing", {"--format", "jsonl", deck, Out("missing.pptx")}, 1, {}},
      {"nothing to import", {"-o", Out("c.xlsx"), Out("empty")}, 1, {}},
      {"output exists without --force", {"-o", existing, deck}, 1, {}},
      {"output exists, --force", {"--force", "-o", replaced, deck}, 0, {}},
      {"--force on a folder", {"--force", "-o", Out("empty"), deck}, 1, {}},
      {"--force on a device", {"--force", "--format", "csv", "-o", "/dev/null", deck}, 1, {}},
      {"workbook into a missing folder", {"-o", Out("no/such/e.xlsx"), deck}, 1, {}},
      {"csv into a missing folder", {"-o", Out("no/such/e.csv"), deck}, 1, {}},
      {"jsonl to a full device", {"--format", "jsonl", deck}, 1, "/dev/full"},
      {"the Workbook: line to a full device", {deck}, 1, "/dev/full"},
      {"--dump-text to a full device", {"--dump-text", deck}, 1, "/dev/full"},
      {"usage error", {"--per-sheet", "--format", "csv", deck}, 2, {}},
  };
  for (const Case& c : cases) {
    const Result result = Import(Invocation{c.arguments, {}, {}, c.standardOutputFile});
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err.toStdString();
    if (c.status == 1) {
      EXPECT_FALSE(result.err.isEmpty()) << c.what;
    }
  }
  EXPECT_EQ(ReadAll(existing), "mine") << "the existing file is untouched";
  // --force replaced the old CSV. A field holding a comma is quoted, and the row ends with CR LF.
  EXPECT_EQ(ReadAll(replaced), "\"a,b\"\r\n");
  EXPECT_FALSE(QFile::exists(Out("c.xlsx"))) << "nothing to import writes nothing";
  // One unreadable file fails the run, but the readable deck's text is still written.
  EXPECT_EQ(test::ReadXlsx(Out("b.xlsx")).sheets[0].grid(), (Grid{{"a,b"}}))
      << "the rest is still written";
}

TEST_F(ImportCommandTest, ForceKeepsTheOutputWhenNoFileCouldBeRead) {
  const QString good = Deck("good.pptx", "fresh");
  const QString broken = Out("broken.pptx");
  test::WriteBytes(broken, "nothing like a presentation");
  const QString missing = Out("missing.pptx");
  QDir().mkpath(Out("nodecks"));
  test::WriteBytes(Out("nodecks/notes.txt"), "not a deck");
  struct Case {
    const char* what;
    QStringList inputs;
    bool notWrittenLine;  // told that the output was not written for want of text
  };
  const std::vector<Case> cases = {
      {"every file missing", {missing}, true},
      {"every file unreadable", {broken, missing}, true},
      {"nothing left after the folder is filtered", {Out("nodecks")}, false},
  };
  // "per-sheet" is not a format name. In this test it selects the xlsx layout with --per-sheet.
  const QStringList formats = {"xlsx", "per-sheet", "csv", "jsonl"};
  for (const QString& format : formats) {
    const QString output = Out(format == "per-sheet" ? "per-sheet.xlsx" : "old." + format);
    const QStringList options = format == "per-sheet"
                                    ? QStringList{"--per-sheet", "--force", "-o", output}
                                    : QStringList{"--force", "-o", output};
    const QByteArray mine = "the user's own " + format.toUtf8();
    for (const Case& c : cases) {
      SCOPED_TRACE(format.toStdString() + ": " + c.what);
      // The user's file is rewritten before each case, so every case starts from the same
      // contents.
      test::WriteBytes(output, mine);
      const Result result = Import(options + c.inputs);
      EXPECT_EQ(result.status, 1);
      // Even with --force, the output is not replaced when no input gave any text.
      EXPECT_EQ(ReadAll(output), mine);
      if (c.notWrittenLine) {
        EXPECT_TRUE(
            Lines(result.err)
                .contains("tabulon-import: " + output + ": not written, as no file could be read"))
            << result.err.toStdString();
      }
      // No hidden partial file may be left beside the output.
      EXPECT_EQ(QDir(dir_.path()).entryList({".tabulon-*"}, QDir::Files | QDir::Hidden),
                QStringList());
    }
    // Without an old file, none is made.
    QFile::remove(output);
    // With no old file and nothing read, no output is created.
    EXPECT_EQ(Import(options + QStringList{broken}).status, 1);
    EXPECT_FALSE(QFile::exists(output)) << format.toStdString();
    // One file read is enough for the output to be replaced.
    test::WriteBytes(output, mine);
    // Once one deck is read, --force replaces the old file, although the run still exits with 1.
    const Result partial = Import(options + QStringList{broken, good});
    EXPECT_EQ(partial.status, 1);
    if (format == "csv") {
      EXPECT_EQ(ReadAll(output), "fresh\r\n");
    } else if (format == "jsonl") {
      EXPECT_TRUE(ReadAll(output).contains("fresh")) << ReadAll(output).toStdString();
    } else {
      const test::ReadWorkbook book = test::ReadXlsx(output);
      ASSERT_FALSE(book.sheets.empty()) << format.toStdString();
      // A single-sheet workbook has the text in its first sheet. With --per-sheet it is under the
      // deck's sheet name.
      EXPECT_EQ((format == "xlsx" ? book.sheets[0] : book.sheet("goodpptx")).grid(),
                (Grid{{"fresh"}}));
    }
  }
}

TEST_F(ImportCommandTest, EachFailureIsOneLineNamingThePathAsGiven) {
  Deck("one.pptx", "one");
  test::WriteBytes(Out("broken.pptx"), "nothing like a presentation");
  for (const QString format : {"xlsx", "csv", "jsonl"}) {
    // The paths are relative to the working folder, and messages must show them exactly as given.
    const Result result = Import(Invocation{
        {"--format", format, "-o", "out." + format, "one.pptx", "broken.pptx", "sub/missing.pptx"},
        {},
        dir_.path(),
        {}});
    EXPECT_EQ(result.status, 1) << format.toStdString();
    const QStringList lines = Lines(result.err);
    // one.pptx reads fine. The broken and the missing file give one line each.
    ASSERT_EQ(lines.size(), 2) << result.err.toStdString();
    EXPECT_EQ(lines[0],
              "tabulon-import: broken.pptx: is not a presentation: its contents are in no "
              "format a presentation is saved in");
    EXPECT_EQ(lines[1],
              "tabulon-import: sub/missing.pptx: cannot be opened: No such file or directory");
    QFile::remove(Out("out." + format));
  }
  const Result dump = Import(Invocation{{"--dump-text", "broken.pptx"}, {}, dir_.path(), {}});
  EXPECT_EQ(Lines(dump.err), QStringList{"tabulon-import: broken.pptx: is not a presentation: "
                                         "its contents are in no format a presentation is "
                                         "saved in"});
}

TEST_F(ImportCommandTest, FoldersGivePresentationsOrWhatThePatternSelects) {
  const QString root = dir_.filePath("tree");
  Deck("tree/b.pptx", "b");
  Deck("tree/a.PPTX", "a");
  Deck("tree/sub/c.pptm", "c");
  test::WriteZip(root + "/sub/d.OdP", test::Odp({test::OdpTextFrame({"d"})}));
  Deck("tree/.hidden.pptx", "hidden");
  Deck("tree/~$lock.pptx", "lock");
  test::WriteBytes(root + "/notes.txt", "not a deck");
  test::WriteBytes(root + "/scan.pdf", "not a deck");
  // Runs the selection on the tree, checks the status and returns the CSV rows. SkipEmptyParts
  // drops the empty piece after the last CR LF.
  auto rows = [&](const QStringList& selection, int status) {
    const QString out = Out("out.csv");
    QFile::remove(out);
    const Result result = Import(QStringList{"-o", out} + selection + QStringList{root});
    EXPECT_EQ(result.status, status) << result.err.toStdString();
    return QString::fromUtf8(ReadAll(out)).split("\r\n", Qt::SkipEmptyParts);
  };
  // By default, extensions match regardless of case and subfolders are searched. The hidden file,
  // the ~$ file, the text file and the PDF give nothing.
  EXPECT_EQ(rows({}, 0), (QStringList{"a", "b", "c", "d"}));
  // ppt* matches pptx and pptm but not odp. *.odp matches d.OdP, so patterns also ignore case.
  EXPECT_EQ(rows({"--pattern", "ppt*"}, 0), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(rows({"--pattern", "*.odp"}, 0), (QStringList{"d"}));
  EXPECT_EQ(rows({"--pattern", "?.pptx"}, 0), (QStringList{"a", "b"}));
  // Every file, as a drop takes them: the text files fail, one line each.
  EXPECT_EQ(rows({"--all-files"}, 1), (QStringList{"a", "b", "c", "d"}));
  const Result all = Import({"--all-files", "--format", "jsonl", root});
  EXPECT_EQ(Lines(all.err).size(), 2);
  EXPECT_TRUE(all.err.contains(root + "/notes.txt: ")) << all.err.toStdString();

  const Result none = Import({"--pattern", "*.key", "-o", Out("none.xlsx"), root});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(Lines(none.err),
            (QStringList{"tabulon-import: the folder " + root + " holds no file to import",
                         "tabulon-import: no files to import; nothing written"}));
  EXPECT_FALSE(QFile::exists(Out("none.xlsx")));
}

TEST_F(ImportCommandTest, PathsComeFromListsInTheirPlace) {
  const QString a = Deck("a.pptx", "a");
  const QString b = Deck("dir with space/b.pptx", "b");
  const QString c = Deck("c.pptx", "c");
  const QString list = Out("list.txt");
  // Lists accept both CR LF and LF line ends and skip empty lines. Entries take the list's place
  // among the arguments, which is why c comes before b and a.
  test::WriteBytes(list, (b + "\r\n\n" + a + "\n").toUtf8());
  Result result = Import({"--format", "csv", c, "--files-from", list});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, "c\r\nb\r\na\r\n");

  // Here the list comes from standard input. An entry may name a folder, and the deck inside it is
  // read in the entry's place.
  result = Import(Invocation{{"--format", "csv", "--null", "--files-from", "-", a},
                             (c + QChar('\0') + dir_.filePath("dir with space")).toUtf8(),
                             {},
                             {}});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, "c\r\nb\r\na\r\n");

  // A missing list stops the run with one line, and no workbook is created.
  result = Import({"--files-from", Out("no-list.txt"), "-o", Out("x.xlsx")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err),
            QStringList{"tabulon-import: " + Out("no-list.txt") + ": No such file or directory"});
  EXPECT_FALSE(QFile::exists(Out("x.xlsx")));
}

TEST_F(ImportCommandTest, NamesAreBytesAndNothingNamedIsLeftOutUnsaid) {
  // In /tmp, so that an unprivileged run can reach the tree.
  test::TempTree tree(QStringLiteral("/tmp"));
  const QByteArray root = tree.root().toUtf8();
  ::chmod(root.constData(), 0755);
  const QString rootText = tree.root();
  // Each deck is built as made.pptx, then its bytes are copied to the byte-named path. The path is
  // opened with open() on the raw bytes, without O_CREAT, so fileBytes must already have created
  // it.
  auto place = [&](const QByteArray& relative, const std::string& text) {
    const QString made = Deck("made.pptx", text);
    test::TempTree::fileBytes(root + '/' + relative);
    QFile target;
    const int fd = ::open((root + '/' + relative).constData(), O_WRONLY | O_TRUNC);
    ASSERT_TRUE(target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    target.write(ReadAll(made));
  };
  // Folders whose names hold a line end, a byte that is not UTF-8, and one that will be closed.
  for (const char* folder : {"new\nline", "bad\xff", "closed"}) {
    ASSERT_EQ(::mkdir((root + '/' + folder).constData(), 0755), 0);
  }
  place("caf\xe9.pptx", "latin");
  place("new\nline/a.pptx", "newline");
  place("bad\xff/\xe9t\xe9.pptx", "bad");
  place("closed/c.pptx", "closed");
  test::TempTree::fileBytes(root + "/new\nline/broken.pptx");
  ::chmod((root + "/closed").constData(), 0);

  // A folder: every deck, whatever its name, but the closed folder's, which
  // is named; the command fails. Names are shown as a file manager shows
  // them, and given exactly in base64 where they are not UTF-8.
  test::ImportCommand command;
  command.arguments = QStringList{"--format", "jsonl", rootText};
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  command.childSetup = [uid, gid] {
    // Root reads every folder: the command runs as another user.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
      ::_exit(99);
    }
  };
  Result result = test::RunImportCommand(command);
  ::chmod((root + "/closed").constData(), 0755);
  EXPECT_EQ(result.status, 1);
  // One line each, a line end in a name shown as U+FFFD.
  EXPECT_EQ(result.err, "tabulon-import: the folder " + rootText +
                            "/closed cannot be read: Permission denied\n"
                            "tabulon-import: " +
                            rootText + QStringLiteral(u"/new\uFFFDline/broken.pptx: ") +
                            "is not a presentation: it is empty\n");
  // Builds one expected JSON Lines record. file_bytes, the base64 of the raw path, is added only
  // when bytes are given, as for the names that are not UTF-8.
  auto record = [&](const QString& shown, const QByteArray& bytes, const char* text) {
    QByteArray line = "{\"file\": \"" + shown.toUtf8() + "\", ";
    if (!bytes.isEmpty()) line += "\"file_bytes\": \"" + bytes.toBase64() + "\", ";
    return line + "\"slide\": 1, \"shape\": 1, \"text\": \"" + text + "\"}\n";
  };
  // The new\nline name is valid UTF-8, so it is escaped as \n and has no file_bytes. Bytes that
  // are not UTF-8 show as U+FFFD.
  EXPECT_EQ(result.out,
            record(rootText + QStringLiteral(u"/caf\uFFFD.pptx"), root + "/caf\xe9.pptx", "latin") +
                record(rootText + QStringLiteral(u"/bad\uFFFD/\uFFFDt\uFFFD.pptx"),
                       root + "/bad\xff/\xe9t\xe9.pptx", "bad") +
                record(rootText + "/new\\nline/a.pptx", {}, "newline"));

  // The same file named directly, as a shell passes it.
  command.arguments = QStringList{"-c", R"(exec "$0" --format csv "$1/caf$(printf '\351').pptx")",
                                  test::BinDir() + "/tabulon-import", rootText};
  command.childSetup = {};
  QProcess shell;
  shell.start("/bin/sh", command.arguments);
  ASSERT_TRUE(shell.waitForFinished(60000));
  EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
  EXPECT_EQ(shell.readAllStandardOutput(), "latin\r\n");

  // And in a list, with one that is not there.
  result = Import(Invocation{{"--format", "csv", "--files-from", "-"},
                             root + "/bad\xff/\xe9t\xe9.pptx\n" + root + "/gone\xe9.pptx\n",
                             {},
                             {}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "bad\r\n");
  EXPECT_EQ(result.err,
            "tabulon-import: " + rootText +
                QStringLiteral(u"/gone\uFFFD.pptx: cannot be opened: No such file or directory\n"));
}

TEST_F(ImportCommandTest, FormatFollowsTheOutputsExtension) {
  const QString deck = Deck("deck.pptx", "x");
  // The extension decides the format, regardless of case, so .CSV gives CSV.
  EXPECT_EQ(Import({"-o", Out("t.CSV"), deck}).status, 0);
  EXPECT_EQ(ReadAll(Out("t.CSV")), "x\r\n");
  EXPECT_EQ(Import({"-o", Out("t.jsonl"), deck}).status, 0);
  EXPECT_EQ(ReadAll(Out("t.jsonl")),
            "{\"file\": \"" + deck.toUtf8() + "\", \"slide\": 1, \"shape\": 1, \"text\": \"x\"}\n");
  // A name without an extension gives a workbook.
  EXPECT_EQ(Import({"-o", Out("book"), deck}).status, 0);
  EXPECT_EQ(test::ReadXlsx(Out("book")).sheets[0].grid(), (Grid{{"x"}}));
  // --format xlsx accepts an extension that no format takes. The ZIP signature "PK" shows a
  // workbook was written.
  EXPECT_EQ(Import({"--format", "xlsx", "-o", Out("t.txt"), deck}).status, 0);
  EXPECT_EQ(ReadAll(Out("t.txt")).left(2), "PK");
}

TEST_F(ImportCommandTest, WithoutOutputTheWorkbookGoesToTheResultsFolder) {
  const Result result = Import({Deck("deck.pptx", "x")});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  const QString folder = qEnvironmentVariable("XDG_CACHE_HOME") + "/Tabulon/results/";
  ASSERT_TRUE(result.out.startsWith("Workbook: " + folder.toUtf8())) << result.out.toStdString();
  ASSERT_TRUE(result.out.endsWith(".xlsx\n"));
  // Drops the 10-character "Workbook: " prefix and the final newline, leaving the saved path.
  const QString saved = QString::fromUtf8(result.out.mid(10).chopped(1));
  EXPECT_EQ(test::ReadXlsx(saved).sheets[0].grid(), (Grid{{"x"}}));
}

TEST_F(ImportCommandTest, PerSheetWorkbookAsTheWindowMakesIt) {
  const QString root = dir_.filePath("tree");
  Deck("tree/b.pptx", "b");
  Deck("tree/a.pptx", "a");
  Deck("tree/sub/c.pptx", "c");
  const QString out = Out("out.xlsx");
  const Result result = Import({"--per-sheet", "-o", out, root});
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  // The expected sheet order is c, b, a, the reverse of the paths' order, followed by Sheet1.
  EXPECT_EQ(test::ReadXlsx(out).sheetNames(), (QStringList{"cpptx", "bpptx", "apptx", "Sheet1"}));
}

// Help, README and manual say the same.
TEST(ImportManuals, HelpIsInTheReadmeAndEveryOptionInTheManualAndCompletion) {
  const Result help = Import(QStringList{"--help"});
  EXPECT_EQ(help.status, 0);
  const QString source = test::SourceDir();
  const QByteArray readme = ReadAll(source + "/README.md");
  EXPECT_TRUE(readme.contains("```text\n" + help.out + "```\n"))
      << "README.md must show the output of tabulon-import --help";
  const QString manual = QString::fromUtf8(ReadAll(source + "/docs/man/tabulon-import.1"));
  const QByteArray completion = ReadAll(source + "/cli/completion/tabulon-import.bash");
  ASSERT_FALSE(manual.isEmpty());
  ASSERT_FALSE(completion.isEmpty());
  // Matches -x or --long-name only where the dash does not follow a word character or another
  // dash. The "-import" inside "tabulon-import" is therefore not counted.
  static const QRegularExpression option(R"((?<![\w-])(--?[a-z][a-z-]*))");
  int options = 0;
  for (auto it = option.globalMatch(QString::fromUtf8(help.out)); it.hasNext();) {
    const QString name = it.next().captured(1);
    ++options;
    QString roff = name;
    // Roff writes a hyphen as \-, so the option is turned into that form before the manual is
    // searched.
    roff.replace('-', "\\-");
    EXPECT_TRUE(manual.contains(roff)) << "manual lacks " << name.toStdString();
    // The leading space makes the match begin at the start of the option name in the completion
    // script.
    EXPECT_TRUE(completion.contains(" " + name.toUtf8()))
        << "completion lacks " << name.toStdString();
  }
  // At least 15 matches are required, which catches a help text the pattern has stopped matching.
  EXPECT_GE(options, 15);
}

}  // namespace
}  // namespace tabulon
