#include "desktop/HandOver.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <set>

#include "base/Failure.h"
#include "base/ProcessLimits.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

// Desktop files and MIME lists are small; anything larger is not one.
constexpr qint64 kLongestListFile = 1 << 20;
// Folders of desktop files are looked into this deep (vendor subfolders).
constexpr int kDeepestApplicationsFolder = 4;
// Longest desktop entry name looked up.
constexpr int kLongestEntryId = 255;

// Read as a regular file only: a named pipe of that name in the user's
// folders would otherwise keep the hand-over waiting for a writer.
QByteArray ReadSmallFile(const QString& path) {
  if (path.isEmpty()) return {};
  try {
    return ReadRegularFile(path, kLongestListFile);
  } catch (const Failure&) {
    return {};
  }
}

QString FolderFromEnvironment(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name);
  return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

QStringList FoldersFromEnvironment(const char* name, const QStringList& fallback) {
  QStringList folders;
  for (const QString& folder : qEnvironmentVariable(name).split(u':', Qt::SkipEmptyParts)) {
    if (QDir::isAbsolutePath(folder)) folders << folder;
  }
  return folders.isEmpty() ? fallback : folders;
}

QString ConfigHome() {
  return FolderFromEnvironment("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}
QStringList ConfigDirs() {
  return FoldersFromEnvironment("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}
QString DataHome() {
  return FolderFromEnvironment("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}
QStringList DataDirs() {
  return FoldersFromEnvironment("XDG_DATA_DIRS",
                                {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

// The folders that hold desktop files, most important first.
QStringList ApplicationFolders() {
  QStringList folders{DataHome() + QStringLiteral("/applications")};
  for (const QString& dir : DataDirs()) folders << dir + QStringLiteral("/applications");
  return folders;
}

// The names of the running desktop, lower case, as the MIME lists are named.
QStringList CurrentDesktops() {
  QStringList desktops;
  for (const QString& name :
       qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
    desktops << name.toLower();
  }
  return desktops;
}

// A list value of a desktop file or MIME list, split at ";", empty items left
// out.
QStringList ListValue(const QString& value) {
  return value.split(u';', Qt::SkipEmptyParts);
}

// The desktop file of `id` below `folder`: "vendor-app.desktop" may also be
// "vendor/app.desktop".
QString FindBelow(const QString& folder, const QString& id, int depth) {
  const QString direct = folder + u'/' + id;
  if (QFileInfo(direct).isFile()) return direct;
  if (depth >= kDeepestApplicationsFolder) return {};
  for (qsizetype dash = id.indexOf(u'-'); dash > 0; dash = id.indexOf(u'-', dash + 1)) {
    const QString sub = folder + u'/' + id.left(dash);
    if (QFileInfo(sub).isDir()) {
      QString found = FindBelow(sub, id.mid(dash + 1), depth + 1);
      if (!found.isEmpty()) return found;
    }
  }
  return {};
}

// The program a command names, found as the process start would find it.
bool ProgramExists(const QString& program) {
  if (program.isEmpty()) return false;
  if (program.contains(u'/')) {
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// An entry counts as installed when its file is there, is not hidden, and
// the program it starts can be found.
bool Installed(const QString& id) {
  const QString file = FindDesktopFile(id);
  if (file.isEmpty()) return false;
  const QByteArray text = ReadSmallFile(file);
  const QString group = QStringLiteral("Desktop Entry");
  if (IniValue(text, group, QStringLiteral("Hidden")) == QLatin1String("true")) return false;
  const QString tryExec = IniValue(text, group, QStringLiteral("TryExec"));
  if (!tryExec.isEmpty() && !ProgramExists(tryExec)) return false;
  const QStringList command = ExecArguments(IniValue(text, group, QStringLiteral("Exec")), {});
  return !command.isEmpty() && ProgramExists(command.first());
}

// The first installed entry of `mimeType` in one group of a list file.
QString FirstInstalled(const QString& listFile, const QString& group, const QString& mimeType) {
  if (!QFileInfo(listFile).isFile()) return {};
  const QByteArray text = ReadSmallFile(listFile);
  for (const QString& id : ListValue(IniValue(text, group, mimeType))) {
    if (id.size() <= kLongestEntryId && Installed(id)) return id;
  }
  return {};
}

// Every desktop file below `folder`, in name order, for the last resort.
void CollectDesktopFiles(const QString& folder, int depth, QStringList& files) {
  const QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
    files << info.filePath();
  }
  if (depth >= kDeepestApplicationsFolder) return;
  for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    CollectDesktopFiles(info.filePath(), depth + 1, files);
  }
}

// The entry name of a desktop file below an applications folder: its path
// there with "/" as "-".
QString EntryIdOf(const QString& applications, const QString& file) {
  return QDir(applications).relativeFilePath(file).replace(u'/', u'-');
}

QString ExitProblem(const HandOverCommand& command, int code) {
  if (command.program == QLatin1String(kDesktopOpener) && code == 3) {
    return QStringLiteral("\"%1\" found no program for .xlsx files (status 3).")
        .arg(command.program);
  }
  return QStringLiteral("\"%1\" ended with status %2.").arg(command.program).arg(code);
}

// Programs still open with a handed-over workbook. They are never ended by
// this program: the workbook and its program stay with the user when the
// window closes.
std::set<QProcess*>& Watched() {
  static auto* watched = new std::set<QProcess*>;
  return *watched;
}

void StartProcess(const HandOverCommand& command, LaunchEnded ended) {
  auto* process = new QProcess;
  Watched().insert(process);
  process->setProgram(command.program);
  process->setArguments(command.arguments);
  // No pipes: the program may outlive this one and must never write into a
  // closed one.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // A session of its own: a terminal's Ctrl+C or hang-up for this program
  // does not end the user's spreadsheet program.
  // It also gets the open-file limit this program started with.
  process->setChildProcessModifier([] {
    ::setsid();
    RestoreOpenFileLimit();
  });
  auto finished = std::make_shared<bool>(false);
  auto finish = [process, ended, finished](const QString& problem) {
    if (*finished) return;
    *finished = true;
    Watched().erase(process);
    process->deleteLater();
    ended(problem);
  };
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, command, finish](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     finish(QStringLiteral("\"%1\" could not be started: %2.")
                                .arg(command.program, process->errorString()));
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [command, finish](int code, QProcess::ExitStatus status) {
                     if (status == QProcess::CrashExit) {
                       finish(QStringLiteral("\"%1\" ended unexpectedly.").arg(command.program));
                     } else if (code != 0) {
                       finish(ExitProblem(command, code));
                     } else {
                       finish({});
                     }
                   });
  process->start();
}

Launcher& TheLauncher() {
  static Launcher launcher;
  return launcher;
}

}  // namespace

QString IniValue(const QByteArray& text, const QString& group, const QString& key) {
  bool inGroup = false;
  for (const QByteArray& rawLine : text.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      inGroup = line.size() == group.size() + 2 && line.endsWith(u']') &&
                QStringView(line).mid(1, group.size()) == group;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    if (QStringView(line).left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
  }
  return {};
}

QString FindDesktopFile(const QString& id) {
  if (id.isEmpty() || id.size() > kLongestEntryId || id.contains(u'/') ||
      !id.endsWith(QLatin1String(".desktop")) || id.startsWith(u'.')) {
    return {};
  }
  for (const QString& folder : ApplicationFolders()) {
    const QString found = FindBelow(folder, id, 0);
    if (!found.isEmpty()) return found;
  }
  return {};
}

QString DefaultDesktopEntry(const QString& mimeType) {
  const QString defaults = QStringLiteral("Default Applications");
  QStringList listFolders{ConfigHome()};
  listFolders << ConfigDirs() << ApplicationFolders();
  QStringList prefixes;
  for (const QString& desktop : CurrentDesktops()) prefixes << desktop + u'-';
  prefixes << QString();
  for (const QString& folder : listFolders) {
    for (const QString& prefix : prefixes) {
      const QString id = FirstInstalled(folder + u'/' + prefix + QStringLiteral("mimeapps.list"),
                                        defaults, mimeType);
      if (!id.isEmpty()) return id;
    }
  }
  // The older lists and the cache that desktop-file-utils keeps.
  QStringList menuPrefixes;
  const QString menuPrefix = qEnvironmentVariable("XDG_MENU_PREFIX");
  if (!menuPrefix.isEmpty() && !menuPrefix.contains(u'/')) menuPrefixes << menuPrefix;
  menuPrefixes << QString();
  for (const QString& folder : ApplicationFolders()) {
    for (const QString& prefix : menuPrefixes) {
      QString id = FirstInstalled(folder + u'/' + prefix + QStringLiteral("defaults.list"),
                                  defaults, mimeType);
      if (id.isEmpty()) {
        id = FirstInstalled(folder + u'/' + prefix + QStringLiteral("mimeinfo.cache"),
                            QStringLiteral("MIME Cache"), mimeType);
      }
      if (!id.isEmpty()) return id;
    }
  }
  // Last resort: the installed entry that names the type, highest preference
  // first; the first found wins a tie.
  QString best;
  int bestPreference = -1;
  const QString group = QStringLiteral("Desktop Entry");
  for (const QString& folder : ApplicationFolders()) {
    QStringList files;
    CollectDesktopFiles(folder, 0, files);
    for (const QString& file : files) {
      const QByteArray text = ReadSmallFile(file);
      if (!ListValue(IniValue(text, group, QStringLiteral("MimeType"))).contains(mimeType)) {
        continue;
      }
      const int preference = IniValue(text, group, QStringLiteral("InitialPreference")).toInt();
      const QString id = EntryIdOf(folder, file);
      if (preference > bestPreference && Installed(id)) {
        best = id;
        bestPreference = preference;
      }
    }
  }
  return best;
}

bool IsLibreOfficeCalc(const QString& desktopEntryId) {
  static const QRegularExpression calc(QStringLiteral(
      "^(libreoffice[0-9.]*-calc|libreoffice_calc|org\\.libreoffice\\.libreoffice\\.calc)"
      "\\.desktop$"));
  return calc.match(desktopEntryId.toLower()).hasMatch();
}

QStringList ExecArguments(const QString& exec, const QStringList& files) {
  // The string escapes of a desktop file value come first.
  QString value;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    if (exec[i] == u'\\' && i + 1 < exec.size()) {
      const QChar next = exec[++i];
      if (next == u's') {
        value += u' ';
      } else if (next == u'n') {
        value += u'\n';
      } else if (next == u't') {
        value += u'\t';
      } else if (next == u'r') {
        value += u'\r';
      } else if (next == u'\\') {
        value += u'\\';
      } else {
        value += u'\\';
        value += next;
      }
    } else {
      value += exec[i];
    }
  }
  // Then the quoting of the Exec key: arguments part at blanks; inside double
  // quotes a backslash keeps the next character.
  struct Word {
    QString text;
    bool quoted = false;
  };
  std::vector<Word> words;
  Word word;
  bool inWord = false;
  bool inQuotes = false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (inQuotes) {
      if (c == u'"') {
        inQuotes = false;
      } else if (c == u'\\' && i + 1 < value.size()) {
        word.text += value[++i];
      } else {
        word.text += c;
      }
    } else if (c == u' ' || c == u'\t' || c == u'\n') {
      if (inWord) words.push_back(std::exchange(word, {}));
      inWord = false;
    } else if (c == u'"') {
      inQuotes = true;
      inWord = true;
      word.quoted = true;
    } else {
      word.text += c;
      inWord = true;
    }
  }
  if (inQuotes) return {};
  if (inWord) words.push_back(std::move(word));
  // The first word is the program, never a field code.
  static const QRegularExpression anyCode(QStringLiteral("^%.$"));
  if (words.empty() || (!words.front().quoted && anyCode.match(words.front().text).hasMatch())) {
    return {};
  }

  // Field codes: the file codes become the files, once; the others go.
  QStringList arguments;
  bool filesPlaced = false;
  for (const Word& w : words) {
    static const QRegularExpression fileCode(QStringLiteral("^%[fFuU]$"));
    static const QRegularExpression otherCode(QStringLiteral("^%[dDnNickvm]$"));
    if (!w.quoted && fileCode.match(w.text).hasMatch()) {
      if (!filesPlaced) arguments << files;
      filesPlaced = true;
    } else if (!w.quoted && otherCode.match(w.text).hasMatch()) {
      continue;
    } else {
      QString text = w.text;
      text.replace(QStringLiteral("%%"), QStringLiteral("%"));
      arguments << text;
    }
  }
  if (!filesPlaced) arguments << files;
  return arguments;
}

std::optional<HandOverCommand> HandOverCommandFor(const QString& path) {
  const QString id = DefaultDesktopEntry(QString::fromLatin1(kWorkbookMimeType));
  if (id.isEmpty()) return std::nullopt;
  if (IsLibreOfficeCalc(id)) {
    const QByteArray entry = ReadSmallFile(FindDesktopFile(id));
    QStringList command =
        ExecArguments(IniValue(entry, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")),
                      {QStringLiteral("-n"), path});
    if (!command.isEmpty()) {
      const QString program = command.takeFirst();
      return HandOverCommand{program, command};
    }
  }
  return HandOverCommand{QString::fromLatin1(kDesktopOpener), {path}};
}

void SetHandOverLauncher(Launcher launcher) {
  TheLauncher() = std::move(launcher);
}

QString HandOverFailureText(const QString& path, const QString& problem) {
  return QStringLiteral("The workbook was saved as \"%1\", but no program opened it.\n\n%2")
      .arg(path, problem);
}

void HandOverWorkbook(const QString& path, HandOverEnded ended) {
  const std::optional<HandOverCommand> command = HandOverCommandFor(path);
  if (!command) {
    ended(
        HandOverFailureText(path, QStringLiteral("This desktop has no program for .xlsx files.")));
    return;
  }
  LaunchEnded launchEnded = [path, ended](const QString& problem) {
    ended(problem.isEmpty() ? QString() : HandOverFailureText(path, problem));
  };
  if (TheLauncher()) {
    TheLauncher()(*command, std::move(launchEnded));
  } else {
    StartProcess(*command, std::move(launchEnded));
  }
}

QString HandOverWorkbookAndWait(const QString& path, int settleMs) {
  struct State {
    bool ended = false;
    QString failure;
    QEventLoop* loop = nullptr;
  };
  auto state = std::make_shared<State>();
  HandOverWorkbook(path, [state](const QString& failure) {
    state->ended = true;
    state->failure = failure;
    if (state->loop) state->loop->quit();
  });
  if (!state->ended) {
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    loop.exec();
    state->loop = nullptr;
  }
  return state->failure;
}

}  // namespace tabulon
