/*
 * Reads and writes string settings in an INI file under the user's configuration folder, one file
 * per application name, grouped by section. The overloads taking a SettingKey fill in the
 * program's own application, section and default value. GetSetting falls back on the default only
 * when the key is absent. SaveSetting checks that the file is readable and creates its folder
 * before writing, and reports any failure as a Failure.
 */
#include "shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "engine/Failure.h"

namespace tabulon {

QString SettingsFilePath(const QString& application) {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one; with either, application "app" gives
  // ~/.config/app/app.ini.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
  return base + '/' + application + '/' + application + ".ini";
}

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
  QSettings store(SettingsFilePath(application), QSettings::IniFormat);
  store.beginGroup(section);
  const QVariant value = store.value(key);
  // Only a missing key is invalid; a key stored with an empty value reads back as an empty string,
  // not the default.
  if (!value.isValid()) return defaultValue;
  // A value stored as a list (a comma in a hand-edited file) reads back joined.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
  const QString path = SettingsFilePath(application);
  const QFileInfo info(path);
  // A store that exists but cannot be read would be replaced by a file that
  // holds only this key; refuse instead, so no stored value is lost.
  if (info.exists() && !info.isReadable()) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be read.")
                      .arg(key, QDir::toNativeSeparators(path)));
  }
  if (!QDir().mkpath(info.absolutePath())) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: the folder %2 cannot "
                                 "be created.")
                      .arg(key, info.absolutePath()));
  }
  QSettings store(path, QSettings::IniFormat);
  store.beginGroup(section);
  store.setValue(key, value);
  store.endGroup();
  // Write errors only show in status() after sync, so the check must come after it.
  store.sync();
  if (store.status() == QSettings::AccessError) {
    throw Failure(QStringLiteral("The setting \"%1\" could not be stored: %2 cannot be written.")
                      .arg(key, path));
  }
}

QString GetSetting(const SettingKey& key) {
  return GetSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
                    QLatin1String(key.name), QLatin1String(key.defaultValue));
}

void SaveSetting(const SettingKey& key, const QString& value) {
  SaveSetting(QLatin1String(kSettingsApplication), QLatin1String(kSettingsSection),
              QLatin1String(key.name), value);
}

}  // namespace tabulon
