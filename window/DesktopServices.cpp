/*
 * Implements Services on the running Qt desktop. Each method passes straight to one Qt call or to
 * the workbook hand-over routine.
 */
#include "window/DesktopServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "window/HandOverMessage.h"

namespace tabulon {

bool DesktopServices::openWorkbook(const QString& path) {
  OpenHandedOverWorkbook(path);
  // Returns true without waiting for the hand-over to finish.
  return true;
}

void DesktopServices::copyToClipboard(const std::function<QString()>& text) {
  // The text callable runs only when a clipboard exists.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text());
}

void DesktopServices::showFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QDate DesktopServices::today() {
  return QDate::currentDate();
}

QPoint DesktopServices::pointerPosition() {
  return QCursor::pos();
}

void DesktopServices::endProgram() {
  QCoreApplication::quit();
}

}  // namespace tabulon
