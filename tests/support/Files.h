// Files the tests lay out and read back, whole.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tabulon::test {

// Writes `bytes` to `path` in place of what was there, making its folders;
// an executable file is one its owner may run. False when it cannot.
inline bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    return false;
  }
  file.close();
  return !executable || file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desktop below `root` whose program for .xlsx is some spreadsheet program:
// root/bin/sheets, named by root/data/applications/sheets.desktop and chosen
// in root/config/mimeapps.list. False when it cannot be written.
inline bool WriteSpreadsheetDesktop(const QString& root) {
  return WriteFile(root + QStringLiteral("/bin/sheets"), "#!/bin/sh\nexit 0\n", true) &&
         WriteFile(root + QStringLiteral("/data/applications/sheets.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Sheets\nExec=sheets %f\n") &&
         WriteFile(root + QStringLiteral("/config/mimeapps.list"),
                   "[Default Applications]\n"
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet="
                   "sheets.desktop\n");
}

}  // namespace tabulon::test
