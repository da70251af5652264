// The command line's rules, in-process: arguments in, the options or the
// usage error's exact text out. The child-process tests check the exit
// statuses and the hint line around these texts.
#include "cli/Arguments.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace tabulon::cli {
namespace {

using Action = CommandLine::Action;

// The options in one line, so that a table row can say what they must be.
QString Summary(const ImportOptions& o) {
  // Each source prints as its text, with a "list:" prefix for one named by --files-from, so a row
  // can tell "--files-from l.txt" from the path "l.txt" while keeping the order the sources were
  // given in.
  QStringList sources;
  for (const PathSource& source : o.sources) {
    sources << (source.isList ? QStringLiteral("list:") : QString()) + source.text;
  }
  // Indexed by the format enum's integer value, so this order has to follow that enum's
  // declaration; an enumerator past the third would read past the array.
  static const char* const kFormats[] = {"xlsx", "csv", "jsonl"};
  // The bracketed sources and the format always lead the summary, so every expected row in the
  // tables below starts with "[...] format=".
  QStringList parts{QStringLiteral("[%1]").arg(sources.join(QLatin1Char(',')))};
  parts << QStringLiteral("format=") + QLatin1String(kFormats[static_cast<int>(o.format)]);
  // Each optional part below appears only when it differs from its unset state, so a row lists
  // just what the arguments changed.
  if (!o.pattern.isEmpty()) parts << QStringLiteral("pattern=") + o.pattern;
  if (o.allFiles) parts << QStringLiteral("all-files");
  if (o.perSheet) parts << QStringLiteral("per-sheet");
  // Indexed by the split mode's integer value like kFormats; the mode's text is appended right
  // after its name, so "--split=text=;;" prints as "split=text=;;" and the other modes add their
  // text too, presumably empty.
  static const char* const kSplits[] = {"none", "space", "comma", "tab", "text="};
  // Only a split that was given is printed; the default mode never shows, which keeps rows without
  // --split free of it.
  if (o.splitGiven) {
    parts << QStringLiteral("split=") + QLatin1String(kSplits[static_cast<int>(o.split.split)]) +
                 o.split.text;
  }
  if (o.outputGiven) parts << QStringLiteral("output=") + o.output;
  if (o.force) parts << QStringLiteral("force");
  if (o.open) parts << QStringLiteral("open");
  if (o.nulSeparated) parts << QStringLiteral("null");
  // A zero job count reads as not given; a given "-j 0" is a usage error, so a printed count is
  // always at least one.
  if (o.jobs != 0) parts << QStringLiteral("jobs=%1").arg(o.jobs);
  // Kinds print in this fixed order whatever order they were named in: "--include=notes,groups"
  // yields "groups notes", and "all" yields the five kinds but not skip-hidden.
  if (o.include.tables) parts << QStringLiteral("tables");
  if (o.include.groups) parts << QStringLiteral("groups");
  if (o.include.notes) parts << QStringLiteral("notes");
  if (o.include.charts) parts << QStringLiteral("charts");
  if (o.include.smartart) parts << QStringLiteral("smartart");
  if (o.include.skipHidden) parts << QStringLiteral("skip-hidden");
  return parts.join(QLatin1Char(' '));
}

// Each row's arguments must parse to an Import whose summary equals the expected text exactly.
TEST(Arguments, OptionsAsGiven) {
  const struct {
    QStringList arguments;
    const char* options;
  } cases[] = {
      {{"a.pptx"}, "[a.pptx] format=xlsx"},
      {{"a.pptx", "dir", "b.ppt"}, "[a.pptx,dir,b.ppt] format=xlsx"},
      // Lists and paths keep their order.
      {{"a.pptx", "--files-from", "l.txt", "b.odp", "--files-from=-"},
       "[a.pptx,list:l.txt,b.odp,list:-] format=xlsx"},
      {{"--null", "--files-from", "-"}, "[list:-] format=xlsx null"},
      // After "--" everything is a path.
      {{"--", "-o", "--help", "-"}, "[-o,--help,-] format=xlsx"},
      {{"--pattern", "ppt*", "d"}, "[d] format=xlsx pattern=ppt*"},
      {{"--pattern=*.odp", "d"}, "[d] format=xlsx pattern=*.odp"},
      {{"--all-files", "d"}, "[d] format=xlsx all-files"},
      {{"--per-sheet", "--open", "a"}, "[a] format=xlsx per-sheet open"},
      {{"--split", "comma", "a"}, "[a] format=xlsx split=comma"},
      {{"--split=text=;;", "a"}, "[a] format=xlsx split=text=;;"},
      // The format: given, or from -o's extension in any case, else xlsx.
      {{"-o", "out.xlsx", "a"}, "[a] format=xlsx output=out.xlsx"},
      {{"-oout.CSV", "a"}, "[a] format=csv output=out.CSV"},
      {{"--output=out.jsonl", "a"}, "[a] format=jsonl output=out.jsonl"},
      {{"-o", "book", "a"}, "[a] format=xlsx output=book"},
      {{"--format", "xlsx", "-o", "t.txt", "a"}, "[a] format=xlsx output=t.txt"},
      {{"--format=csv", "a"}, "[a] format=csv"},
      {{"--format", "jsonl", "-o", "-", "a"}, "[a] format=jsonl output=-"},
      {{"--format", "csv", "--split", "tab", "a"}, "[a] format=csv split=tab"},
      {{"--force", "-o", "x.xlsx", "a"}, "[a] format=xlsx output=x.xlsx force"},
      {{"-j", "3", "a"}, "[a] format=xlsx jobs=3"},
      {{"-j4", "a"}, "[a] format=xlsx jobs=4"},
      {{"--jobs=2", "a"}, "[a] format=xlsx jobs=2"},
      // --include adds kinds; repeated, it adds more.
      {{"--include", "tables", "a"}, "[a] format=xlsx tables"},
      {{"--include=notes,groups", "--format", "jsonl", "a"}, "[a] format=jsonl groups notes"},
      {{"--include", "all", "a"}, "[a] format=xlsx tables groups notes charts smartart"},
      {{"--include=smartart,charts", "--skip-hidden", "a"},
       "[a] format=xlsx charts smartart skip-hidden"},
      {{"--skip-hidden", "--include", "all", "a"},
       "[a] format=xlsx tables groups notes charts smartart skip-hidden"},
      {{"--include=tables", "--include", "notes", "a"}, "[a] format=xlsx tables notes"},
      // A later value replaces an earlier one.
      {{"-o", "a.csv", "-o", "b.jsonl", "a"}, "[a] format=jsonl output=b.jsonl"},
  };
  // The row's arguments, joined with spaces, label any failing expectation.
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    const std::string given = c.arguments.join(' ').toStdString();
    // ASSERT rather than EXPECT: once a row fails to give an Import, the test stops and prints the
    // parser's problem text, since a summary of options from a failed parse says nothing.
    ASSERT_EQ(command.action, Action::Import) << given << ": " << command.problem.toStdString();
    EXPECT_EQ(Summary(command.options), QString::fromUtf8(c.options)) << given;
  }
}

// Each row must give a Usage action and the problem's exact wording, which the child-process tests
// then check inside the full error output.
TEST(Arguments, UsageErrorsSayWhatIsWrong) {
  const struct {
    QStringList arguments;
    const char* problem;
  } cases[] = {
      {{}, "no files or folders given"},
      {{"--bogus", "a"}, "unrecognized option '--bogus'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"--split", "semicolon", "a"}, "unknown split mode 'semicolon'"},
      {{"--split"}, "option '--split' requires an argument"},
      {{"-o"}, "option '-o' requires an argument"},
      {{"--pattern"}, "option '--pattern' requires an argument"},
      {{"--files-from"}, "option '--files-from' requires an argument"},
      {{"--format"}, "option '--format' requires an argument"},
      {{"-j"}, "option '-j' requires an argument"},
      {{"--pattern=", "a"}, "--pattern needs a pattern"},
      {{"--dump-text", "a.pptx", "--per-sheet"},
       "--dump-text takes exactly one FILE and no other option but --include and --skip-hidden"},
      {{"--dump-text"},
       "--dump-text takes exactly one FILE and no other option but --include and --skip-hidden"},
      {{"a", "--dump-text", "b"},
       "--dump-text takes exactly one FILE and no other option but --include and --skip-hidden"},
      {{"--include", "tables", "--dump-text"},
       "--dump-text takes exactly one FILE and no other option but --include and --skip-hidden"},
      {{"--include", "pictures", "a"},
       "unknown kind 'pictures' for --include (tables, groups, notes, charts, smartart or all)"},
      {{"--include=tables,", "a"},
       "unknown kind '' for --include (tables, groups, notes, charts, smartart or all)"},
      {{"--include"}, "option '--include' requires an argument"},
      {{"--include", "chart", "--dump-text", "a"},
       "unknown kind 'chart' for --include (tables, groups, notes, charts, smartart or all)"},
      {{"-"}, "'-' is not a PATH; to read paths from standard input, use --files-from -"},
      {{"", "a"}, "an empty PATH names no file"},
      {{"-o", "", "a"}, "an empty FILE names no file"},
      {{"--files-from="}, "an empty LIST names no file"},
      {{"--format", "pdf", "a"}, "unknown format 'pdf' (xlsx, csv or jsonl)"},
      {{"--format", "csv", "--per-sheet", "a"}, "--per-sheet applies to xlsx only"},
      {{"--format", "csv", "--open", "a"}, "--open applies to xlsx only"},
      {{"--format", "jsonl", "--split", "comma", "a"}, "--split applies to xlsx and csv only"},
      {{"-o", "-", "a"}, "-o - needs --format csv or --format jsonl"},
      {{"--format", "xlsx", "-o", "-", "a"}, "a workbook is not written to standard output"},
      {{"-o", "out.txt", "a"},
       "the format of 'out.txt' is unknown; give --format xlsx, csv or jsonl"},
      {{"-j", "0", "a"}, "invalid number of jobs '0'"},
      {{"--jobs", "many", "a"}, "invalid number of jobs 'many'"},
      {{"--all-files", "--pattern", "ppt*", "a"},
       "--all-files and --pattern cannot be used together"},
      {{"--null", "a"}, "--null applies to --files-from only"},
      // The first problem decides, also before a --help further on.
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
      {{"--split", "x", "--format", "pdf", "a"}, "unknown split mode 'x'"},
  };
  // Every row is checked even after one fails, so a single run reports each wrong message.
  for (const auto& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    const std::string given = c.arguments.join(' ').toStdString();
    EXPECT_EQ(command.action, Action::Usage) << given;
    EXPECT_EQ(command.problem, QString::fromUtf8(c.problem)) << given;
  }
}

// Help, version and dump-text are actions of their own rather than imports; a row passes on the
// action alone.
TEST(Arguments, HelpVersionAndDumpTextStandAlone) {
  const struct {
    QStringList arguments;
    Action action;
  } cases[] = {
      {{"--help"}, Action::Help},
      {{"-h"}, Action::Help},
      // --help where it stands: what follows is not read.
      {{"a", "--help", "--bogus"}, Action::Help},
      {{"--version", "-o"}, Action::Version},
      {{"--dump-text", "a.pptx"}, Action::DumpText},
  };
  // Only the action is compared here; what else the parse fills in is checked separately below.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.arguments).action, c.action)
        << c.arguments.join(' ').toStdString();
  }
  // The argument after --dump-text is taken as its FILE even when it looks like an option, so
  // "--help" there names a file instead of asking for help.
  EXPECT_EQ(ParseCommandLine({"--dump-text", "--help"}).file, "--help");
  // --include and --skip-hidden go with --dump-text, before or after it.
  for (const QStringList& arguments :
       {QStringList{"--include", "tables,notes", "--dump-text", "a.pptx"},
        QStringList{"--dump-text", "a.pptx", "--include=tables,notes"},
        QStringList{"--skip-hidden", "--dump-text", "a.pptx", "--include=tables,notes"}}) {
    // The three lists place --include and --skip-hidden before and after --dump-text; each must
    // still give DumpText with the same file.
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, Action::DumpText) << arguments.join(' ').toStdString();
    EXPECT_EQ(command.file, "a.pptx");
    // Aggregate initialization sets the Include type's first three members in its declared order;
    // the expected value is the same for all three lists because each names "tables,notes".
    Include include{false, true, true};
    // Only the third list gives --skip-hidden, so the expected flag is taken from the list itself.
    include.skipHidden = arguments.contains("--skip-hidden");
    EXPECT_EQ(command.options.include, include);
  }
  // Only the usage text's first line is pinned here; the rest may change without breaking this
  // test.
  EXPECT_TRUE(UsageText().startsWith("Usage: tabulon-import [OPTION]... PATH...\n"));
  // The program name, the TABULON_VERSION macro and a newline are joined by literal concatenation,
  // so the macro must expand to a string literal.
  EXPECT_EQ(VersionText(), "tabulon-import " TABULON_VERSION "\n");
}

}  // namespace
}  // namespace tabulon::cli
