/*
 * Adapts MainWindow to two engine interfaces: WindowFileList serves the gathering handlers and
 * WindowImportHost serves the import run. Each holds only a reference to the window and forwards
 * every call to it, so the window must outlive both hosts. Positions pass through unchanged, so
 * both hosts use the window's 1-based list positions, and a bad position throws the window's
 * Failure.
 */
#include "window/WindowHosts.h"

#include "base/FileName.h"
#include "base/Settings.h"
#include "engine/deck/DeckTexts.h"
#include "window/MainWindow.h"

namespace tabulon {

UserInterface& WindowFileList::ui() {
  return window_.dialogs();
}

Services& WindowFileList::services() {
  return window_.services();
}

QStringList WindowFileList::chooseFiles(const QString& title, const QStringList& filters) {
  return window_.dialogs().getOpenFileNames(title, filters);
}

std::optional<QString> WindowFileList::askText(const QString& title, const QString& label,
                                               const QString& defaultText) {
  return window_.dialogs().getText(title, label, defaultText);
}

QString WindowFileList::chooseFolder(const QString& title, const QString& startFolder) {
  return window_.dialogs().getExistingDirectory(title, startFolder);
}

void WindowFileList::addPath(const QString& path) {
  window_.AddPath(path);
}

int WindowFileList::entryCount() {
  return window_.count();
}

QString WindowFileList::entryText(int position) {
  return window_.entryText(position);
}

void WindowFileList::setBusy(bool busy) {
  window_.setBusy(busy);
}

UserInterface& WindowImportHost::ui() {
  return window_.dialogs();
}

Services& WindowImportHost::services() {
  return window_.services();
}

int WindowImportHost::entryCount() {
  return window_.count();
}

QString WindowImportHost::entryText(int position) {
  return window_.entryText(position);
}

bool WindowImportHost::singleSheet() {
  return window_.singleSheet();
}

ColumnSplit WindowImportHost::columnSplit() {
  return window_.columnSplit();
}

Include WindowImportHost::include() {
  // The setting holds --include's words; a word that names no kind (a typing
  // slip in the file) is passed over rather than stopping the import.
  Include include;
  const QString value = GetSetting(setting::kInclude);
  // Words are split at commas with empty pieces dropped, then trimmed: "notes,,slides" gives
  // "notes" and "slides", and "a, b" gives "a" and "b".
  for (const QString& kind : value.split(u',', Qt::SkipEmptyParts)) {
    AddIncludeKind(kind.trimmed(), include);
  }
  return include;
}

void WindowImportHost::fileStarted(int position, int count, const QString& path) {
  // Progress is the share of files started: file 3 of 4 gives 75.
  window_.setProgress(static_cast<double>(position) / count * 100.0,
                      QStringLiteral("Processing: ") + DisplayName(GetFileName(path)));
}

void WindowImportHost::runFinished() {
  // Resets the bar to empty with its resting caption.
  window_.setProgress(0, QStringLiteral("Progress Bar"));
}

void WindowImportHost::setBusy(bool busy) {
  window_.setBusy(busy);
}

}  // namespace tabulon
