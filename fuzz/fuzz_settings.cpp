// The settings file as anyone may have left it: reading never fails, and a
// value stored is read back exactly.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "base/Failure.h"
#include "base/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir* home = [] {
    auto* dir = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
    return dir;
  }();
  const QString path = tabulon::SettingsFilePath(QStringLiteral("Quillfen"));
  QDir(QFileInfo(path).absolutePath()).removeRecursively();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  try {
    tabulon::GetSetting(tabulon::setting::kExtension);
  } catch (const tabulon::Failure&) {
    std::abort();  // every file's content is read as Qt's settings classes read it
  }
  // The value is the input itself, as text: whatever it holds comes back.
  const QString value =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
          .left(200);
  try {
    tabulon::SaveSetting(tabulon::setting::kSeparatorText, value);
  } catch (const tabulon::Failure& failure) {
    // A readable file takes a write, unless a section hides [Tabulon] from
    // every reader of the file.
    if (failure.description().contains(QLatin1String("hides the section"))) return 0;
    std::abort();
  }
  if (tabulon::GetSetting(tabulon::setting::kSeparatorText) != value) std::abort();
  (void)home;
  return 0;
}
