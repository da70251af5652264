#pragma once

#include <QString>

namespace tabulon {

// Every setting lives under this application name and section.
inline constexpr char kSettingsApplication[] = "Quillfen";
inline constexpr char kSettingsSection[] = "Tabulon";

// The keys, each with the default its readers pass.
struct SettingKey {
  const char* name;
  const char* defaultValue;
};
namespace setting {
inline constexpr SettingKey kExtension{"Extension", "ppt*"};
inline constexpr SettingKey kLastFolder{"LastFolder", ""};
// The custom column separator; stored under the name of its box.
inline constexpr SettingKey kSeparatorText{"Text1", ""};
inline constexpr SettingKey kSnapshot{"Snapshot", ""};
// What the window's import takes beyond the text frames of top-level shapes,
// in the words of tabulon-import's --include ("tables,charts"); set by hand.
inline constexpr SettingKey kInclude{"Include", ""};
}  // namespace setting

// The per-user file that holds an application's settings:
// $XDG_CONFIG_HOME/<application>/<application>.ini (default ~/.config).
QString SettingsFilePath(const QString& application);

// The file is in the INI form of Qt's QSettings, shared with the maker's other
// programs: every value reads as QSettings reads it, and a write changes only
// the bytes of the value it stores.

// The stored text of the key, or `defaultValue` when the key was never
// written. A missing or unreadable store reads as empty, and so does a link
// that leads to a free name (a write creates the file there). Every file is
// read as QSettings reads it, one with a section line that no "]" closes too.
// A link that leads round in a loop is moved aside once, with a Failure that
// names both; every read after that is empty. A file too large to read is
// left as it is and reported once in a run with a Failure; after that it
// reads as empty and takes no write.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue);

// Stores the text under the key; complete when it returns. Takes the same
// lock file as QSettings while it reads, changes and replaces the file. Throws
// Failure when the value could not be written, and for a read-only file.
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// The same two for the program's own application name and section.
QString GetSetting(const SettingKey& key);
void SaveSetting(const SettingKey& key, const QString& value);

}  // namespace tabulon
