// The settings file as anyone may have left it, read by the store and by Qt's
// own QSettings (INI format) side by side: the same value for every key, in
// a file QSettings reports as damaged on opening it too. After a write the
// stored key reads back through QSettings, and every other key reads as it
// did before.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "base/Failure.h"
#include "base/Settings.h"

// A typed value may ask Qt for more memory than there is; Qt copes with an
// allocation that fails, so the fuzzer lets it fail instead of stopping.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

const QString kAbsent = QStringLiteral("\x01 absent");
constexpr int kMostKeys = 24;

// A file of its own, under a name never used before, for each QSettings: Qt
// caches every settings file it has read, and reads a section only when a key
// of it is asked for.
QString FreshCopy(const QString& folder, const QByteArray& bytes) {
  static unsigned number = 0;
  const QString path = folder + QStringLiteral("/reference-%1.ini").arg(++number);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  file.write(bytes);
  return path;
}

QString QtValue(const QString& folder, const QByteArray& bytes, const QString& key) {
  const QString path = FreshCopy(folder, bytes);
  QString value;
  {
    QSettings qt(path, QSettings::IniFormat);
    value = qt.value(key, kAbsent).toString();
  }
  QFile::remove(path);
  return value;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir* home = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto* dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", (dir->path() + "/config").toUtf8());
    QDir().mkpath(dir->path() + "/qt");
    return dir;
  }();
  const QString qtFolder = home->path() + "/qt";
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = tabulon::SettingsFilePath(QStringLiteral("Quillfen"));
  QDir(QFileInfo(path).absolutePath()).removeRecursively();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(bytes);
  }

  QStringList keys;
  {
    const QString copy = FreshCopy(qtFolder, bytes);
    {
      QSettings qt(copy, QSettings::IniFormat);
      keys = qt.allKeys().mid(0, kMostKeys);
    }
    QFile::remove(copy);
  }
  // QSettings reads every key of every file, one it reports as damaged
  // (FormatError) too, and so does the store: it reports none of them.
  try {
    tabulon::GetSetting(tabulon::setting::kExtension);
  } catch (const tabulon::Failure&) {
    std::abort();
  }

  for (const char* own :
       {"Tabulon/Extension", "Tabulon/LastFolder", "Tabulon/Text1", "Tabulon/Snapshot"}) {
    if (!keys.contains(QLatin1String(own))) keys.append(QLatin1String(own));
  }
  QStringList before;
  for (const QString& key : keys) {
    const QString qt = QtValue(qtFolder, bytes, key);
    before.append(qt);
    if (key.split(u'/', Qt::SkipEmptyParts).join(u'/') != key) continue;  // not addressable
    const qsizetype slash = key.indexOf(u'/');
    const QString store =
        slash < 0 ? tabulon::GetSetting("Quillfen", "", key, kAbsent)
                  : tabulon::GetSetting("Quillfen", key.left(slash), key.mid(slash + 1), kAbsent);
    if (store != qt) std::abort();
  }

  // A value made of the input itself, NULs and all.
  const QString value =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).left(48);
  try {
    tabulon::SaveSetting(tabulon::setting::kSeparatorText, value);
  } catch (const tabulon::Failure& failure) {
    // Only a section that hides [Tabulon] from every reader keeps a value out.
    if (failure.description().contains(QLatin1String("hides the section"))) return 0;
    std::abort();
  }
  const QByteArray after = ReadAll(path);
  if (QtValue(qtFolder, after, QStringLiteral("Tabulon/Text1")) != value) std::abort();
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (keys[i] == QLatin1String("Tabulon/Text1")) continue;
    if (QtValue(qtFolder, after, keys[i]) != before[i]) std::abort();
  }
  return 0;
}
