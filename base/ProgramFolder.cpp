/*
 * Gives the folder set by SetProgramFolder, read under a mutex, or the application's own folder
 * when that setting is empty.
 */
#include "base/ProgramFolder.h"

#include <QCoreApplication>
#include <QMutex>

namespace tabulon {

namespace {

QMutex folderMutex;
QString folderOverride;

}  // namespace

QString ProgramFolder() {
  {
    QMutexLocker lock(&folderMutex);
    if (!folderOverride.isEmpty()) return folderOverride;
  }
  return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) {
  QMutexLocker lock(&folderMutex);
  folderOverride = folder;
}

}  // namespace tabulon
