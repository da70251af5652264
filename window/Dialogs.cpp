#include "window/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "shell/ErrorReport.h"

namespace tabulon {

namespace {
struct Script {
  bool on = false;
  QList<QVariant> answers;
  QList<Dialogs::Shown> shown;
};
Script& script() {
  static Script s;
  return s;
}
std::optional<QVariant> nextAnswer() {
  if (script().answers.isEmpty()) return std::nullopt;
  return script().answers.takeFirst();
}
// The texts carry CR and CR LF line ends; a Qt label breaks lines at LF only.
QString ForLabel(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void record(Dialogs::Kind kind, const QString& title, const QString& text,
            const QString& extra = {}) {
  script().shown.append({kind, title, text, extra});
}
}  // namespace

void Dialogs::setScripted(bool scripted) {
  script().on = scripted;
  script().answers.clear();
  script().shown.clear();
}
bool Dialogs::scripted() {
  return script().on;
}
void Dialogs::queueAnswer(const QVariant& answer) {
  script().answers.append(answer);
}
const QList<Dialogs::Shown>& Dialogs::shown() {
  return script().shown;
}
QList<Dialogs::Shown> Dialogs::takeShown() {
  return std::exchange(script().shown, {});
}

void Dialogs::message(const QString& title, const QString& text) {
  if (scripted()) {
    record(Kind::Message, title, text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, ForLabel(text), QMessageBox::Ok, owner_);
  box.exec();
}

bool Dialogs::askYesNo(const QString& title, const QString& text) {
  if (scripted()) {
    record(Kind::YesNo, title, text);
    const auto answer = nextAnswer();
    return answer && answer->toBool();
  }
  QMessageBox box(QMessageBox::NoIcon, title, ForLabel(text), QMessageBox::Yes | QMessageBox::No,
                  owner_);
  return box.exec() == QMessageBox::Yes;
}

void Dialogs::errorReport(const QString& text) {
  if (scripted()) {
    record(Kind::ErrorReport, QLatin1String(kErrorReportTitle), text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QLatin1String(kErrorReportTitle), ForLabel(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

void Dialogs::processEvents() {
  QCoreApplication::processEvents();
}

std::optional<QString> Dialogs::getText(const QString& title, const QString& label,
                                        const QString& defaultText) {
  if (scripted()) {
    record(Kind::TextPrompt, title, label, defaultText);
    const auto answer = nextAnswer();
    if (!answer || !answer->isValid()) return std::nullopt;
    return answer->toString();
  }
  bool ok = false;
  QString text =
      QInputDialog::getText(owner_, title, ForLabel(label), QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

QStringList Dialogs::getOpenFileNames(const QString& title, const QStringList& filters) {
  if (scripted()) {
    record(Kind::OpenFiles, title, QString(), filters.join(QStringLiteral(";;")));
    const auto answer = nextAnswer();
    return answer ? answer->toStringList() : QStringList();
  }
  QFileDialog dialog(owner_, title);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's own dialog matches the filters' letters regardless of case (a
  // deck named TALK.PPTX is shown); some desktops' dialogs do not.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString Dialogs::getExistingDirectory(const QString& title, const QString& startFolder) {
  if (scripted()) {
    record(Kind::Folder, title, QString(), startFolder);
    const auto answer = nextAnswer();
    return answer ? answer->toString() : QString();
  }
  return QFileDialog::getExistingDirectory(owner_, title, startFolder, QFileDialog::ShowDirsOnly);
}

}  // namespace tabulon
