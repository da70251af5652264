#include "window/WindowHosts.h"

#include "base/FileName.h"

#include "window/MainWindow.h"

namespace tabulon {

UserInterface& WindowFileList::ui() {
  return form_.dialogs();
}

Services& WindowFileList::services() {
  return form_.services();
}

QStringList WindowFileList::chooseFiles(const QString& title, const QStringList& filters) {
  return form_.dialogs().getOpenFileNames(title, filters);
}

std::optional<QString> WindowFileList::askText(const QString& title, const QString& label,
                                               const QString& defaultText) {
  return form_.dialogs().getText(title, label, defaultText);
}

QString WindowFileList::chooseFolder(const QString& title, const QString& startFolder) {
  return form_.dialogs().getExistingDirectory(title, startFolder);
}

void WindowFileList::addPath(const QString& path) {
  form_.AddPath(path);
}

int WindowFileList::entryCount() {
  return form_.count();
}

QString WindowFileList::entryText(int position) {
  return form_.entryText(position);
}

void WindowFileList::setBusy(bool busy) {
  form_.setBusy(busy);
}

UserInterface& WindowImportHost::ui() {
  return form_.dialogs();
}

Services& WindowImportHost::services() {
  return form_.services();
}

int WindowImportHost::entryCount() {
  return form_.count();
}

QString WindowImportHost::entryText(int position) {
  return form_.entryText(position);
}

bool WindowImportHost::singleSheet() {
  return form_.singleSheet();
}

ColumnSplit WindowImportHost::columnSplit() {
  return form_.columnSplit();
}

void WindowImportHost::fileStarted(int position, int count, const QString& path) {
  form_.setProgress(static_cast<double>(position) / count * 100.0,
                    QStringLiteral("Processing: ") + DisplayName(GetFileName(path)));
}

void WindowImportHost::runFinished() {
  form_.setProgress(0, QStringLiteral("Progress Bar"));
}

void WindowImportHost::setBusy(bool busy) {
  form_.setBusy(busy);
}

}  // namespace tabulon
