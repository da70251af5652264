/*
 * Turns the arguments after the program name into a CommandLine. ParseCommandLine reads them left
 * to right, with SplitOf and AddKinds checking the values of --split and --include, while
 * UsageText and VersionText give the texts for --help and --version. An exact --dump-text anywhere
 * switches to a separate, narrower pass that admits only --include and --skip-hidden beside its
 * one FILE. Otherwise options and paths may come in any order; once every argument is read, the
 * combination is checked and the output format is settled from --format or from the extension of
 * -o's FILE. Each problem returns at once as a Usage action carrying its message.
 */
#include "cli/Arguments.h"

#include <QFileInfo>
#include <optional>

#include "engine/deck/DeckTexts.h"

namespace tabulon::cli {

namespace {

// The column split a --split MODE names; nothing for a mode not known.
std::optional<ColumnSplit> SplitOf(const QString& mode) {
  // Modes match exactly and case-sensitively, so "Space" or "none " is not known and gives
  // nothing.
  if (mode == QLatin1String("none")) return ColumnSplit{Split::None, {}};
  if (mode == QLatin1String("space")) return ColumnSplit{Split::Space, {}};
  if (mode == QLatin1String("comma")) return ColumnSplit{Split::Comma, {}};
  if (mode == QLatin1String("tab")) return ColumnSplit{Split::Tab, {}};
  // The rest after the five characters of "text=" becomes the split's text as given: "text=::"
  // gives "::", and "text=" alone gives an empty text.
  if (mode.startsWith(QLatin1String("text="))) return ColumnSplit{Split::Text, mode.mid(5)};
  return std::nullopt;
}

// Adds the kinds of an --include value ("tables,notes", "all") to `include`;
// the problem in words when a kind is not known.
QString AddKinds(const QString& value, Include& include) {
  // Kinds are added one at a time, so the kinds before an unknown one are already in `include`
  // when the problem returns; the command is then a usage error anyway.
  for (const QString& kind : value.split(QLatin1Char(','))) {
    if (!AddIncludeKind(kind, include)) {
      return QStringLiteral("unknown kind '%1' for --include (%2)")
          .arg(kind, QLatin1String(IncludeKindList()));
    }
  }
  // An empty string means every kind in the value was known.
  return QString();
}

}  // namespace

QString UsageText() {
  return QStringLiteral(
      "Usage: tabulon-import [OPTION]... PATH...\n"
      "  or:  tabulon-import [OPTION]... --files-from LIST [PATH]...\n"
      "  or:  tabulon-import [--include KINDS] [--skip-hidden] --dump-text FILE\n"
      "Copy the text of presentations (.pptx, .ppt, .odp and their relatives) into\n"
      "a workbook, or write it as CSV or JSON Lines.\n"
      "\n"
      "Files are taken as given. A folder gives the presentation files in it and\n"
      "in all its subfolders (by name, regardless of case), in the folder import's\n"
      "order.\n"
      "\n"
      "Selection:\n"
      "      --pattern PATTERN  folders give the files matching PATTERN instead: an\n"
      "                         extension as the folder import takes it (ppt* is\n"
      "                         *.ppt*), or a pattern with a dot for the whole\n"
      "                         name (*.odp)\n"
      "      --all-files        folders give every file, as a drop does\n"
      "      --files-from LIST  also read the paths in LIST, one per line\n"
      "                         (- is standard input)\n"
      "      --null             paths in LIST end with NUL, not a line end\n"
      "\n"
      "Output:\n"
      "      --format FORMAT    xlsx, csv or jsonl (default: from the extension of\n"
      "                         -o's FILE, else xlsx)\n"
      "  -o, --output FILE      write to FILE; - is standard output (csv, jsonl).\n"
      "                         Without -o a workbook is saved in the results\n"
      "                         folder ~/.cache/Tabulon/results (under\n"
      "                         $XDG_CACHE_HOME when set; empty it whenever you\n"
      "                         like) and its path printed; csv and jsonl go to\n"
      "                         standard output\n"
      "      --force            replace FILE if it exists\n"
      "      --open             open the workbook with the desktop's program for\n"
      "                         .xlsx files (LibreOffice Calc opens it as a new,\n"
      "                         untitled document); without it nothing is opened\n"
      "      --per-sheet        one sheet per file, named after the file (xlsx)\n"
      "      --split MODE       split each line into columns at every: none\n"
      "                         (default), space, comma, tab, or text=TEXT\n"
      "                         (xlsx, csv)\n"
      "      --include KINDS    also take, in every format and in --dump-text, the\n"
      "                         text of: tables (at the table's place; in xlsx\n"
      "                         and csv one row per table row, one cell per\n"
      "                         cell, never split), groups (each member, at the\n"
      "                         group's place), notes (the notes page's text,\n"
      "                         after the slide's shapes), charts (the title and\n"
      "                         data as stored, as a grid like a table's: series\n"
      "                         across, categories down; .ppt charts give\n"
      "                         nothing), smartart (each node's text in outline\n"
      "                         order; .pptx family), or all; KINDS is one or\n"
      "                         more of these, separated by commas\n"
      "      --skip-hidden      leave out the slides hidden in the slide show\n"
      "                         (the other slides keep their numbers)\n"
      "\n"
      "  csv: the rows and columns of the single-sheet workbook, RFC 4180, UTF-8.\n"
      "  jsonl: one line per shape with a text frame:\n"
      "    {\"file\": PATH, \"slide\": N, \"shape\": N, \"text\": TEXT}\n"
      "  slides and shapes counted from 1; a paragraph break in TEXT is \\n.\n"
      "  A line of a hidden slide has \"hidden\": true; a placeholder's line has\n"
      "  \"placeholder\": \"title\", \"subtitle\", \"body\" or \"other\".\n"
      "  With --include, such a line also has \"kind\": \"group\", \"table\",\n"
      "  \"notes\", \"chart\" or \"smartart\"; a group member its \"path\" (its\n"
      "  positions from the top-level group down), a table cell or chart data cell\n"
      "  its \"row\" and \"column\" (from 1; a chart's title has neither), a\n"
      "  SmartArt node its \"level\" (from 1), a notes text its \"shape\" counted\n"
      "  on the notes page.\n"
      "  A PATH that is not UTF-8 shows each byte that is not as U+FFFD and is\n"
      "  followed by \"file_bytes\": the path's exact bytes in base64.\n"
      "\n"
      "Other options:\n"
      "  -j, --jobs N           read N files at a time (default: one per processor)\n"
      "      --dump-text FILE   print the exact text taken from one presentation\n"
      "                         (with --include, that text too, one text a line)\n"
      "  -h, --help             show this help and exit\n"
      "      --version          show the version and exit\n"
      "\n"
      "Exit status: 0 every file was read and the output written; 1 some file or\n"
      "folder could not be read (the rest is still written; each is named on\n"
      "standard error), nothing was left to import, FILE exists without\n"
      "--force, writing failed, or with --open no program opened the workbook;\n"
      "2 the command line is wrong.\n");
}

QString VersionText() {
  // TABULON_VERSION must expand to a string literal, since it is joined to the text around it by
  // literal concatenation.
  return QStringLiteral("tabulon-import " TABULON_VERSION "\n");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine command;
  // Returns a copy of `command` with the action set to Usage; options set before the problem stay
  // in it but mean nothing.
  auto usageError = [&command](const QString& text) {
    command.action = CommandLine::Action::Usage;
    command.problem = text;
    return command;
  };
  // --dump-text FILE: the text taken from one presentation, nothing else but
  // what --include adds to it and --skip-hidden leaves out.
  if (arguments.contains(QLatin1String("--dump-text"))) {
    // Every argument that is not one of the two admitted options lands here, and it must end as
    // exactly "--dump-text" FILE.
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
      const QString& arg = arguments[i];
      QString kinds;
      // The test rest.size() != 1 makes the argument right after a leading --dump-text its FILE
      // even when it reads like an option: "--dump-text --skip-hidden" dumps a file named
      // --skip-hidden.
      if (arg == QLatin1String("--skip-hidden") && rest.size() != 1) {
        command.options.include.skipHidden = true;
        continue;
      }
      // A trailing --include with no value falls through into `rest`, which then holds too many
      // entries and fails the check below.
      if (arg == QLatin1String("--include") && i + 1 < arguments.size() && rest.size() != 1) {
        kinds = arguments[++i];
      } else if (arg.startsWith(QLatin1String("--include=")) && rest.size() != 1) {
        // Ten characters are "--include="; "--include=" alone hands AddKinds an empty value.
        kinds = arg.mid(10);
      } else {
        rest << arg;
        continue;
      }
      const QString problem = AddKinds(kinds, command.options.include);
      if (!problem.isEmpty()) return usageError(problem);
    }
    // Here `rest` must be exactly two arguments with --dump-text first, so "FILE --dump-text", a
    // second FILE or any other option fails.
    if (rest.size() != 2 || rest[0] != QLatin1String("--dump-text")) {
      return usageError(
          QStringLiteral("--dump-text takes exactly one FILE and no other option but "
                         "--include and --skip-hidden"));
    }
    command.action = CommandLine::Action::DumpText;
    command.file = rest[1];
    return command;
  }
  // Without the exact argument --dump-text, "--dump-text=FILE" comes through this loop and is an
  // unrecognized option.
  ImportOptions& options = command.options;
  // After "--", every argument is a path, even "-", an empty one or one that starts with a dash.
  bool onlyPaths = false;
  bool formatGiven = false;
  // --format's value is kept and checked only after the loop, so a later --format replaces an
  // earlier one and an unknown one fails only if nothing returned before.
  QString format;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // An option's value: the rest of "--name=value", or the next argument.
    QString value;
    bool hasValue = false;
    // Three spellings are taken. The exact name takes the next argument whatever it looks like
    // ("-o --force" writes to a file named --force). "--name=value" takes what follows the sign. A
    // short name also takes a value glued on ("-j4", "-oout.csv"). An exact name that ends the
    // arguments returns true with hasValue false, which the caller reports as missing.
    auto takes = [&](const char* longName, const char* shortName = nullptr) {
      const QString name = QLatin1String(longName);
      if (arg == name || (shortName && arg == QLatin1String(shortName))) {
        if (i + 1 < arguments.size()) {
          value = arguments[++i];
          hasValue = true;
        }
        return true;
      }
      if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        hasValue = true;
        return true;
      }
      if (shortName && arg.size() > 2 && arg.startsWith(QLatin1String(shortName))) {
        value = arg.mid(2);
        hasValue = true;
        return true;
      }
      return false;
    };
    auto missing = [&] {
      // Names the option as it was typed, so "-o" or "--split" appears in the message.
      return usageError(QStringLiteral("option '%1' requires an argument").arg(arg));
    };
    // A non-empty argument without a leading dash is a path wherever it stands, so paths and
    // options can be mixed.
    if (onlyPaths || (!arg.startsWith(QLatin1Char('-')) && !arg.isEmpty())) {
      options.sources.append({arg, false});
    } else if (arg.isEmpty()) {
      return usageError(QStringLiteral("an empty PATH names no file"));
    } else if (arg == QLatin1String("-")) {
      return usageError(
          QStringLiteral("'-' is not a PATH; to read paths from standard input, use "
                         "--files-from -"));
    } else if (arg == QLatin1String("--")) {
      onlyPaths = true;
    } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
      command.action = CommandLine::Action::Help;
      return command;
    } else if (arg == QLatin1String("--version")) {
      command.action = CommandLine::Action::Version;
      return command;
    } else if (arg == QLatin1String("--per-sheet")) {
      options.perSheet = true;
    } else if (arg == QLatin1String("--force")) {
      options.force = true;
    } else if (arg == QLatin1String("--open")) {
      options.open = true;
    } else if (arg == QLatin1String("--all-files")) {
      options.allFiles = true;
    } else if (arg == QLatin1String("--null")) {
      options.nulSeparated = true;
    } else if (arg == QLatin1String("--skip-hidden")) {
      options.include.skipHidden = true;
    } else if (takes("--split")) {
      // "--split=" gives an empty value, which SplitOf does not know.
      if (!hasValue) return missing();
      const std::optional<ColumnSplit> split = SplitOf(value);
      if (!split) return usageError(QStringLiteral("unknown split mode '%1'").arg(value));
      options.split = *split;
      // This records that --split was written at all, even as "none", which equals the default;
      // the jsonl check below depends on it.
      options.splitGiven = true;
    } else if (takes("--include")) {
      if (!hasValue) return missing();
      const QString problem = AddKinds(value, options.include);
      // --include may be given more than once, and each value adds to the kinds already taken.
      if (!problem.isEmpty()) return usageError(problem);
    } else if (takes("--pattern")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("--pattern needs a pattern"));
      options.pattern = value;
    } else if (takes("--output", "-o")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("an empty FILE names no file"));
      options.output = value;
      // outputGiven lets the format be taken from FILE's extension below.
      options.outputGiven = true;
    } else if (takes("--files-from")) {
      if (!hasValue) return missing();
      if (value.isEmpty()) return usageError(QStringLiteral("an empty LIST names no file"));
      // A list is kept among the sources with isList set, so lists and paths keep the order in
      // which they were given.
      options.sources.append({value, true});
    } else if (takes("--format")) {
      if (!hasValue) return missing();
      format = value;
      formatGiven = true;
    } else if (takes("--jobs", "-j")) {
      if (!hasValue) return missing();
      bool ok = false;
      // toInt fails on anything but a whole number, and 0 is refused like a negative, although 0
      // in options.jobs is the default of one thread per processor.
      const int jobs = value.toInt(&ok);
      if (!ok || jobs < 1) {
        return usageError(QStringLiteral("invalid number of jobs '%1'").arg(value));
      }
      options.jobs = jobs;
    } else {
      return usageError(QStringLiteral("unrecognized option '%1'").arg(arg));
    }
  }

  // Checked only after the loop, so "--help" alone still succeeds, and a problem found inside the
  // loop is reported before this one.
  if (options.sources.isEmpty()) return usageError(QStringLiteral("no files or folders given"));
  if (options.allFiles && !options.pattern.isEmpty()) {
    return usageError(QStringLiteral("--all-files and --pattern cannot be used together"));
  }
  bool hasList = false;
  // --null is accepted once any source, in any position, is a --files-from list.
  for (const PathSource& source : std::as_const(options.sources)) hasList |= source.isList;
  if (options.nulSeparated && !hasList) {
    return usageError(QStringLiteral("--null applies to --files-from only"));
  }

  const bool toStandardOutput = options.output == QLatin1String("-");
  // Without --format and without -o, options.format keeps its default, xlsx.
  if (formatGiven) {
    if (format == QLatin1String("xlsx")) {
      options.format = OutputFormat::Xlsx;
    } else if (format == QLatin1String("csv")) {
      options.format = OutputFormat::Csv;
    } else if (format == QLatin1String("jsonl")) {
      options.format = OutputFormat::Jsonl;
    } else {
      return usageError(QStringLiteral("unknown format '%1' (xlsx, csv or jsonl)").arg(format));
    }
  } else if (toStandardOutput) {
    // "-o -" has no extension to go by, so without --format it is refused rather than taken as
    // xlsx.
    return usageError(QStringLiteral("-o - needs --format csv or --format jsonl"));
  } else if (options.outputGiven) {
    // The extension is compared in lower case: "out.CSV" gives csv, "out" gives xlsx, and
    // "notes.txt" fails.
    const QString suffix = QFileInfo(options.output).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
      options.format = OutputFormat::Csv;
    } else if (suffix == QLatin1String("jsonl")) {
      options.format = OutputFormat::Jsonl;
    } else if (suffix == QLatin1String("xlsx") || suffix.isEmpty()) {
      options.format = OutputFormat::Xlsx;
    } else {
      return usageError(
          QStringLiteral("the format of '%1' is unknown; give --format xlsx, csv or jsonl")
              .arg(options.output));
    }
  }
  // Reachable only with an explicit --format xlsx, since "-o -" without --format was refused
  // above.
  if (options.format == OutputFormat::Xlsx && toStandardOutput) {
    return usageError(QStringLiteral("a workbook is not written to standard output"));
  }
  // These checks come after the format is settled, so "-o out.csv --open" fails just as "--format
  // csv --open" does.
  if (options.format != OutputFormat::Xlsx && options.open) {
    return usageError(QStringLiteral("--open applies to xlsx only"));
  }
  if (options.format != OutputFormat::Xlsx && options.perSheet) {
    return usageError(QStringLiteral("--per-sheet applies to xlsx only"));
  }
  // splitGiven decides, not the value, so "--split none" with jsonl fails too.
  if (options.format == OutputFormat::Jsonl && options.splitGiven) {
    return usageError(QStringLiteral("--split applies to xlsx and csv only"));
  }
  // The action is still Import, its default.
  return command;
}

}  // namespace tabulon::cli
