/*
 * Adapts the window to two interfaces: FormFileList gives the gathering handlers the window's
 * dialogs and file list, and FormImportHost gives the import run the list, the selected options,
 * the separator text and the progress bar. Each holds only a reference to the form, so the form
 * must outlive it. Every call forwards to the form when it is made, so values reflect the window
 * at that moment.
 */
#include "window/FormHosts.h"

#include "base/FileName.h"

#include "window/Form1.h"

namespace tabulon {

UserInterface& FormFileList::ui() {
  return form_.dialogs();
}

Services& FormFileList::services() {
  return form_.services();
}

QStringList FormFileList::chooseFiles(const QString& title, const QStringList& filters) {
  return form_.dialogs().getOpenFileNames(title, filters);
}

std::optional<QString> FormFileList::askText(const QString& title, const QString& label,
                                             const QString& defaultText) {
  return form_.dialogs().getText(title, label, defaultText);
}

QString FormFileList::chooseFolder(const QString& title, const QString& startFolder) {
  return form_.dialogs().getExistingDirectory(title, startFolder);
}

void FormFileList::addPath(const QString& path) {
  form_.AddPath(path);
}

int FormFileList::entryCount() {
  return form_.count();
}

QString FormFileList::entryText(int position) {
  return form_.entryText(position);
}

void FormFileList::setBusy(bool busy) {
  form_.setBusy(busy);
}

UserInterface& FormImportHost::ui() {
  return form_.dialogs();
}

Services& FormImportHost::services() {
  return form_.services();
}

int FormImportHost::entryCount() {
  return form_.count();
}

QString FormImportHost::entryText(int position) {
  return form_.entryText(position);
}

bool FormImportHost::singleSheet() {
  return form_.optionSelected(5);
}

// Built anew on each call, so a change the user makes mid-run shows in the next read.
SeparatorOptions FormImportHost::separatorOptions() {
  SeparatorOptions options;
  options.option2 = form_.optionSelected(2);
  options.option3 = form_.optionSelected(3);
  options.option4 = form_.optionSelected(4);
  options.option7 = form_.optionSelected(7);
  options.text1 = form_.separatorText();
  return options;
}

void FormImportHost::fileStarted(int position, int count, const QString& path) {
  // The percentage is position over count; for example, file 2 of 4 gives 2 / 4 * 100 = 50.
  form_.setProgress(static_cast<double>(position) / count * 100.0,
                    QStringLiteral("Processing: ") + DisplayName(GetFileName(path)));
}

void FormImportHost::runFinished() {
  // Returns the bar to zero with its idle caption.
  form_.setProgress(0, QStringLiteral("Progress Bar"));
}

void FormImportHost::setBusy(bool busy) {
  form_.setBusy(busy);
}

}  // namespace tabulon
