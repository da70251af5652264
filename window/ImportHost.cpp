#include "window/ImportHost.h"

#include <QClipboard>
#include <QGuiApplication>

#include "engine/Failure.h"
#include "engine/run/ImportRun.h"
#include "engine/spreadsheet/ExcelApplication.h"
#include "window/Form1.h"
#include "window/HandOverMessage.h"

namespace tabulon {

namespace {

// The window as the import run sees it: the list by position, the options
// and the separator text read at the moment the run asks.
class FormImportHost final : public ImportHost {
 public:
  explicit FormImportHost(Form1& form) : form_(form) {}

  UserInterface& ui() override { return form_.dialogs(); }
  int entryCount() override { return form_.count(); }
  QString entryText(int position) override {
    if (position < 1 || position > form_.count()) {
      throw Failure(QStringLiteral("Invalid procedure call or argument"));
    }
    return form_.entryText(position);
  }
  bool singleSheet() override { return form_.optionSelected(5); }
  SeparatorOptions separatorOptions() override {
    SeparatorOptions options;
    options.option2 = form_.optionSelected(2);
    options.option3 = form_.optionSelected(3);
    options.option4 = form_.optionSelected(4);
    options.option7 = form_.optionSelected(7);
    options.text1 = form_.separatorText();
    return options;
  }
  void setProgressValue(double value) override { form_.setProgress(value, form_.progressText()); }
  void setProgressText(const QString& text) override {
    form_.setProgress(form_.progressValue(), text);
  }
  void setBusy(bool busy) override { form_.setBusy(busy); }

 private:
  Form1& form_;
};

}  // namespace

void ConnectImportToDesktop() {
  ExcelApplication::SetClipboardHook([](const std::shared_ptr<const CellRange>& cells) {
    if (cells && QGuiApplication::clipboard()) {
      QGuiApplication::clipboard()->setText(cells->tabSeparatedText());
    }
  });
  // The run goes on at once; a program that cannot open the workbook is
  // reported when it has ended.
  ExcelApplication::SetOpener([](const QString& path) {
    OpenHandedOverWorkbook(path);
    return true;
  });
}

void RunImport(Form1& form) {
  FormImportHost host(form);
  PushButton2_Click(host);
}

}  // namespace tabulon
