// Handing the finished workbook to the user: which program the desktop opens
// .xlsx files with, the command that opens it (LibreOffice Calc as a new,
// untitled document), and how the opener's end is told.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "desktop/HandOver.h"
#include "support/Files.h"
#include "support/QtPrinters.h"

namespace tabulon {
namespace {

const QString kXlsx = QString::fromLatin1(kWorkbookMimeType);

// A desktop of its own: every XDG folder, PATH and the desktop's name point
// into a temporary folder, restored afterwards.
class HandOverTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* name : kVariables) saved_[name] = qgetenv(name);
    Fresh();
  }
  // A new, empty desktop.
  void Fresh() {
    // Replacing dir_ deletes the previous temporary folder, so each case run in a loop starts
    // without the files written by the case before.
    dir_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", Path("etc-xdg").toUtf8());
    qputenv("XDG_DATA_HOME", Path("data").toUtf8());
    // XDG_DATA_DIRS is a colon-separated list: usr-local comes before usr, so a file in usr-local
    // would be found first.
    qputenv("XDG_DATA_DIRS", (Path("usr-local") + ':' + Path("usr")).toUtf8());
    // Unsetting these keeps the real session's desktop-specific lists out of every case, unless a
    // case sets XDG_CURRENT_DESKTOP itself.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_MENU_PREFIX");
    // The fake programs first, then what the shell tools need.
    qputenv("PATH", (Path("bin") + QStringLiteral(":/usr/bin:/bin")).toUtf8());
    // The first PATH folder exists even in cases that write no program.
    QDir().mkpath(Path("bin"));
    // An empty launcher leaves the real process start in place, which TheOpenersEndIsWatched
    // relies on; a launcher from an earlier case or test must not carry over.
    SetHandOverLauncher({});
  }
  void TearDown() override {
    // Launchers set in tests capture the test's locals by reference, so they are cleared before
    // those locals are gone.
    SetHandOverLauncher({});
    for (const auto& [name, value] : saved_) {
      // qgetenv gives a null array for a variable that was not set, and such a variable is unset
      // again rather than set to empty.
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }

  // Every path in the cases resolves inside the temporary folder; for example Path("config") is
  // the XDG_CONFIG_HOME set in Fresh.
  QString Path(const QString& relative) const { return dir_->filePath(relative); }

  void Write(const QString& relative, const QByteArray& text, bool executable = false) {
    // A failed ASSERT returns only from this helper, so the calling test goes on, but the test is
    // already marked failed.
    ASSERT_TRUE(test::WriteFile(Path(relative), text, executable));
  }
  // A fake program on PATH: a shell script.
  void Program(const QString& name, const QByteArray& body) {
    // For example Program("calc", "exit 0") writes an executable bin/calc holding "#!/bin/sh\nexit
    // 0\n", which is found first on PATH.
    Write(QStringLiteral("bin/") + name, "#!/bin/sh\n" + body + "\n", true);
  }
  // An installed desktop entry `file` (below an applications folder) whose
  // program is `program`.
  void Entry(const QString& file, const QString& program, const QByteArray& extra = {}) {
    // The program is the first word of Exec, followed by " %U". `extra` follows on its own lines,
    // such as MimeType= and InitialPreference=.
    Write(file, "[Desktop Entry]\nType=Application\nName=Sheets\nExec=" + program.toUtf8() +
                    " %U\n" + extra);
  }
  void MimeList(const QString& file, const QString& ids,
                const QString& group = QStringLiteral("Default Applications")) {
    // Besides the workbook line, the list names elsewhere.desktop under Added Associations, which
    // no case installs, and puts a text/plain line ahead of the workbook type. The reader must
    // therefore pick the right section and key.
    Write(file, "[Added Associations]\n" + kXlsx.toUtf8() + "=elsewhere.desktop;\n[" +
                    group.toUtf8() + "]\ntext/plain=editor.desktop\n" + kXlsx.toUtf8() + "=" +
                    ids.toUtf8() + "\n");
  }

  // What xdg-mime answers in the same environment.
  static QString XdgMimeDefault() {
    // The child inherits this process's environment, so xdg-mime reads the same temporary folders;
    // trimmed() drops its trailing newline.
    QProcess process;
    process.start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"), kXlsx});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

  // These are exactly the variables that Fresh and the case lambdas change. For example,
  // XDG_CURRENT_DESKTOP set by a case is restored in TearDown.
  static constexpr const char* kVariables[] = {
      "XDG_CONFIG_HOME",     "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
      "XDG_CURRENT_DESKTOP", "XDG_MENU_PREFIX", "PATH"};
  // Keys are the pointers from kVariables and compare by address; this works because SetUp and
  // TearDown both iterate the same array.
  std::map<const char*, QByteArray> saved_;
  std::unique_ptr<QTemporaryDir> dir_;
};

// Each case lays out a desktop; the answer must be the one expected, and the
// one xdg-mime gives where xdg-mime follows the same rules.
struct DesktopCase {
  const char* what;
  // Lays out the desktop after Fresh has emptied it.
  std::function<void(HandOverTest&)> lay;
  // An empty string means no program is expected.
  QString expected;
  bool sameAsXdgMime = true;
};

TEST_F(HandOverTest, FindsTheDesktopsProgramForWorkbooksAsXdgMimeDoes) {
  const std::vector<DesktopCase> cases = {
      {"the user's list names Calc",
       [](HandOverTest& d) {
         d.Program("calc", "exit 0");
         d.Entry("usr/applications/libreoffice-calc.desktop", "calc");
         d.MimeList("config/mimeapps.list", "libreoffice-calc.desktop;");
       },
       "libreoffice-calc.desktop"},
      {"the user's list beats the system's, the desktop's own list beats the plain one",
       [](HandOverTest& d) {
         // The desktop names are read as a colon-separated list, so the GNOME part selects
         // etc-xdg/gnome-mimeapps.list. That list names grid, the plain etc-xdg list names Calc
         // and usr/applications names sheets. The answer grid.desktop (installed in XDG_DATA_HOME)
         // shows that the desktop-specific config list is read first.
         qputenv("XDG_CURRENT_DESKTOP", "Test:GNOME");
         d.Program("calc", "exit 0");
         d.Program("sheets", "exit 0");
         d.Program("grid", "exit 0");
         d.Entry("usr/applications/libreoffice-calc.desktop", "calc");
         d.Entry("usr/applications/sheets.desktop", "sheets");
         d.Entry("data/applications/grid.desktop", "grid");
         d.MimeList("usr/applications/mimeapps.list", "sheets.desktop");
         d.MimeList("etc-xdg/mimeapps.list", "libreoffice-calc.desktop");
         d.MimeList("etc-xdg/gnome-mimeapps.list", "grid.desktop");
       },
       "grid.desktop"},
      {"an entry whose desktop file or program is missing is passed over",
       [](HandOverTest& d) {
         d.Program("sheets", "exit 0");
         d.Entry("usr/applications/sheets.desktop", "sheets");
         // gone.desktop is installed, but its program is not on PATH. missing.desktop has no file
         // at all. The search therefore falls through config and data/applications to
         // usr/applications.
         d.Entry("usr/applications/gone.desktop", "no-such-program");
         d.MimeList("config/mimeapps.list", "gone.desktop");
         d.MimeList("data/applications/mimeapps.list", "missing.desktop");
         d.MimeList("usr/applications/mimeapps.list", "sheets.desktop");
       },
       "sheets.desktop"},
      {"later entries of a list are tried in turn",
       [](HandOverTest& d) {
         d.Program("sheets", "exit 0");
         d.Entry("usr/applications/sheets.desktop", "sheets");
         d.MimeList("config/mimeapps.list", "missing.desktop;sheets.desktop;");
       },
       "sheets.desktop", /*sameAsXdgMime=*/false},  // xdg-mime reads the first entry only
      {"a vendor folder stands for the part before the dash",
       [](HandOverTest& d) {
         d.Program("calc", "exit 0");
         // The file libreoffice/calc.desktop is found under the id libreoffice-calc.desktop:
         // folder name, dash, file name.
         d.Entry("usr/applications/libreoffice/calc.desktop", "calc");
         d.MimeList("config/mimeapps.list", "libreoffice-calc.desktop");
       },
       "libreoffice-calc.desktop"},
      {"without lists, the cache of desktop-file-utils",
       [](HandOverTest& d) {
         d.Program("calc", "exit 0");
         d.Entry("usr/applications/libreoffice-calc.desktop", "calc");
         // Calc is listed first for the workbook type; the text/csv line ahead of it must not be
         // taken.
         d.Write("usr/applications/mimeinfo.cache",
                 "[MIME Cache]\ntext/csv=sheets.desktop;\n" + kXlsx.toUtf8() +
                     "=libreoffice-calc.desktop;sheets.desktop;\n");
       },
       "libreoffice-calc.desktop"},
      {"without lists or cache, the entry naming the type with the highest preference",
       [](HandOverTest& d) {
         d.Program("calc", "exit 0");
         d.Program("sheets", "exit 0");
         // a-sheets sorts before libreoffice-calc, so it is the preference (3 against 5), not the
         // file order, that decides; viewer lists no workbook type.
         d.Entry("usr/applications/a-sheets.desktop", "sheets",
                 "MimeType=text/csv;" + kXlsx.toUtf8() + ";\nInitialPreference=3\n");
         d.Entry("usr/applications/libreoffice-calc.desktop", "calc",
                 "MimeType=" + kXlsx.toUtf8() + ";\nInitialPreference=5\n");
         d.Entry("usr/applications/viewer.desktop", "calc", "MimeType=text/plain;\n");
       },
       "libreoffice-calc.desktop"},
      {"no program for the type", [](HandOverTest&) {}, QString()},
  };
  for (const DesktopCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.lay(*this);
    // Gives the desktop id, or an empty string when no installed entry with a runnable program is
    // found.
    EXPECT_EQ(DefaultDesktopEntry(kXlsx), c.expected);
    if (c.sameAsXdgMime) {
      EXPECT_EQ(XdgMimeDefault(), c.expected);
    }
  }
}

// The files are inserted as given, so "-n" and a path with a space each stay one argument. %U or
// %F expands in place, and the files are appended when Exec has no file code. In the %i %c %k case
// the files appear once. An unclosed quote, an empty line, or a line that is only a field code
// gives no command.
TEST(ExecArgumentsTest, UnquotesAndPlacesTheFiles) {
  const QStringList files{QStringLiteral("-n"), QStringLiteral("/r/Book 1.xlsx")};
  struct Case {
    QString exec;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"libreoffice --calc %U", {"libreoffice", "--calc", "-n", "/r/Book 1.xlsx"}},
      {"\"/opt/My Office/soffice\" --calc %F --x",
       {"/opt/My Office/soffice", "--calc", "-n", "/r/Book 1.xlsx", "--x"}},
      {"soffice --calc", {"soffice", "--calc", "-n", "/r/Book 1.xlsx"}},
      {"soffice %i %c %k --calc %u %f", {"soffice", "--calc", "-n", "/r/Book 1.xlsx"}},
      {"run 100%% \"say \\\"%U\\\"\"", {"run", "100%", "say \"%U\"", "-n", "/r/Book 1.xlsx"}},
      {"\"my\\sprogram\"\t--calc  %U", {"my program", "--calc", "-n", "/r/Book 1.xlsx"}},
      {"flatpak run --command=libreoffice org.libreoffice.LibreOffice --calc @@u %U @@",
       {"flatpak", "run", "--command=libreoffice", "org.libreoffice.LibreOffice", "--calc", "@@u",
        "-n", "/r/Book 1.xlsx", "@@"}},
      {"\"soffice --calc %U", {}},
      {"", {}},
      {"%U", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecArguments(c.exec, files), c.expected) << c.exec.toStdString();
  }
}

TEST(IsLibreOfficeCalcTest, KnowsTheNamesCalcIsInstalledUnder) {
  for (const char* id : {"libreoffice-calc.desktop", "libreoffice7.6-calc.desktop",
                         "org.libreoffice.LibreOffice.calc.desktop", "libreoffice_calc.desktop"}) {
    EXPECT_TRUE(IsLibreOfficeCalc(QString::fromLatin1(id))) << id;
  }
  for (const char* id : {"libreoffice-writer.desktop", "gnumeric.desktop", "libreoffice-calc",
                         "calc.desktop", "my-libreoffice-calc.desktop", ""}) {
    EXPECT_FALSE(IsLibreOfficeCalc(QString::fromLatin1(id))) << id;
  }
}

TEST_F(HandOverTest, CalcOpensTheWorkbookAsANewDocument) {
  Program("calc", "exit 0");
  Write("usr/applications/libreoffice-calc.desktop",
        "[Desktop Entry]\nExec=calc --calc %U\n[Desktop Action New]\nExec=calc --new\n");
  Write("config/mimeapps.list",
        "[Default Applications]\n" + kXlsx.toUtf8() + "=libreoffice-calc.desktop;\n");
  QList<HandOverCommand> launched;
  SetHandOverLauncher([&](const HandOverCommand& command, LaunchEnded ended) {
    launched << command;
    // Reporting the end at once with an empty result lets HandOverWorkbook finish before it
    // returns.
    ended({});
  });
  const QString workbook = Path("results/Book1.xlsx");
  // Starts non-empty so the final check shows the callback was called with an empty text.
  QString failure = QStringLiteral("not called");
  HandOverWorkbook(workbook, [&](const QString& text) { failure = text; });
  ASSERT_EQ(launched.size(), 1);
  EXPECT_EQ(launched[0].program, QStringLiteral("calc"));
  EXPECT_EQ(launched[0].arguments, (QStringList{"--calc", "-n", workbook}));
  EXPECT_EQ(failure, QString());
}

TEST_F(HandOverTest, AnyOtherProgramGetsTheFileThroughTheDesktopsOpener) {
  Program("sheets", "exit 0");
  Entry("data/applications/sheets.desktop", "sheets");
  MimeList("config/mimeapps.list", "sheets.desktop");
  // An entry that is not Calc is not run directly: the command hands the path to xdg-open.
  const auto command = HandOverCommandFor(QStringLiteral("/r/Book1.xlsx"));
  ASSERT_TRUE(command);
  EXPECT_EQ(*command, (HandOverCommand{"xdg-open", {"/r/Book1.xlsx"}}));
}

TEST_F(HandOverTest, NoProgramForWorkbooksIsToldAtOnceAndNothingStarts) {
  bool launched = false;
  // Fails the check below if any launch is attempted, since no entry names the workbook type.
  SetHandOverLauncher([&](const HandOverCommand&, LaunchEnded) { launched = true; });
  QString failure;
  HandOverWorkbook(QStringLiteral("/r/Book1.xlsx"), [&](const QString& text) { failure = text; });
  EXPECT_FALSE(launched);
  EXPECT_EQ(failure, QStringLiteral("The workbook was saved as \"/r/Book1.xlsx\", but no program "
                                    "opened it.\n\nThis desktop has no program for .xlsx files."));
}

// The real process start: the opener's end decides, the window is never held.
TEST_F(HandOverTest, TheOpenersEndIsWatched) {
  Program("sheets", "exit 0");
  Entry("usr/applications/sheets.desktop", "sheets");
  MimeList("config/mimeapps.list", "sheets.desktop");
  const QString workbook = Path("Book1.xlsx");
  struct Case {
    const char* what;
    std::optional<QByteArray> opener;  // no value: no xdg-open at all
    QString problem;                   // empty: opened
  };
  const std::vector<Case> cases = {
      {"opened", QByteArray("[ \"$1\" = \"" + workbook.toUtf8() + "\" ] || exit 9"), {}},
      {"no program", QByteArray("exit 3"),
       "\"xdg-open\" found no program for .xlsx files (status 3)."},
      {"failed", QByteArray("exit 4"), "\"xdg-open\" ended with status 4."},
      {"crashed", QByteArray("kill -SEGV $$"), "\"xdg-open\" ended unexpectedly."},
      {"still open after the settling time counts as opened", QByteArray("sleep 2"), {}},
      {"missing", std::nullopt, "\"xdg-open\" could not be started: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's opener so the missing case finds none.
    QFile::remove(Path("bin/xdg-open"));
    if (c.opener) {
      Program(QStringLiteral("xdg-open"), *c.opener);
    } else {
      // Only the temporary bin folder stays on PATH, so no system xdg-open can be found either.
      qputenv("PATH", Path("bin").toUtf8());  // not even the system's own
    }
    // Waits at most 1000 ms; the sleep 2 opener is still running then, and that case expects it to
    // count as opened.
    const QString failure = HandOverWorkbookAndWait(workbook, 1000);
    if (c.problem.isEmpty()) {
      EXPECT_EQ(failure, QString());
    } else if (c.problem.endsWith(u' ')) {  // the system's own words follow
      EXPECT_TRUE(failure.startsWith(HandOverFailureText(workbook, c.problem)))
          << failure.toStdString();
    } else {
      EXPECT_EQ(failure, HandOverFailureText(workbook, c.problem));
    }
  }
}

}  // namespace
}  // namespace tabulon
