#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tabulon {

// The MIME type of the workbooks handed over to the user.
inline constexpr char kWorkbookMimeType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The desktop's opener, used for every program other than LibreOffice Calc.
inline constexpr char kDesktopOpener[] = "xdg-open";

// The desktop entry (for example "libreoffice-calc.desktop") that the desktop
// opens files of `mimeType` with, found as `xdg-mime query default` finds it:
// the [Default Applications] of the mimeapps.list files in $XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications
// (in each folder the lists of the desktops in $XDG_CURRENT_DESKTOP before the
// plain one; an entry counts when its desktop file and program are there),
// then defaults.list and mimeinfo.cache, then the installed entry that names
// the type with the highest InitialPreference. Empty when no program handles
// the type.
QString DefaultDesktopEntry(const QString& mimeType);

// The value of `key` in the group `group` of a desktop file or MIME list (the
// first one; keys in other languages are other keys); empty when it has none.
QString IniValue(const QByteArray& text, const QString& group, const QString& key);

// The desktop file of the entry `id` in $XDG_DATA_HOME and $XDG_DATA_DIRS;
// empty when it is not installed.
QString FindDesktopFile(const QString& id);

// True for the names under which LibreOffice Calc is installed:
// libreoffice-calc.desktop, versioned ones such as libreoffice7.6-calc.desktop,
// and the bundled ones (org.libreoffice.LibreOffice.calc.desktop, ...).
bool IsLibreOfficeCalc(const QString& desktopEntryId);

// The arguments of a desktop entry's Exec line, unquoted as the desktop entry
// format says, with the file codes (%f %F %u %U) replaced by `files` and the
// other field codes dropped. Empty when the line cannot be read.
QStringList ExecArguments(const QString& exec, const QStringList& files);

// One program started with an argument list (never a shell command line).
struct HandOverCommand {
  QString program;
  QStringList arguments;
  friend bool operator==(const HandOverCommand&, const HandOverCommand&) = default;
};

// How the workbook `path` is opened for the user: when the desktop's program
// for .xlsx is LibreOffice Calc, its own command with "-n" before the file, so
// the workbook opens as a new untitled document and Save asks where to keep
// it; otherwise the desktop's opener on the file. No value when no program
// handles .xlsx.
std::optional<HandOverCommand> HandOverCommandFor(const QString& path);

// Starts a command and reports, once, how it ended: an empty text when it
// ended well, otherwise why not, in plain words. The default launcher starts a
// process and watches it without blocking; tests put their own in its place.
using LaunchEnded = std::function<void(const QString& problem)>;
using Launcher = std::function<void(const HandOverCommand& command, LaunchEnded ended)>;
// An empty launcher restores the default.
void SetHandOverLauncher(Launcher launcher);

// The message shown when a workbook could not be opened for the user.
QString HandOverFailureText(const QString& path, const QString& problem);

// Opens the saved workbook `path` for the user and watches the program that
// opens it to its end. `ended` is called once, from the event loop: with an
// empty text when the program ended well, otherwise with the message of
// HandOverFailureText. The workbook file stays either way. When no program
// handles .xlsx, `ended` is called before this returns.
using HandOverEnded = std::function<void(const QString& failure)>;
void HandOverWorkbook(const QString& path, HandOverEnded ended);

// HandOverWorkbook for a caller without an event loop of its own: runs one
// until the program has ended, or has kept running for `settleMs` (a program
// that stays open with the workbook counts as opened). Returns the failure
// message, empty when the workbook was opened.
QString HandOverWorkbookAndWait(const QString& path, int settleMs = 5000);

}  // namespace tabulon
