#include "window/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "base/ErrorReport.h"
#include "base/FileName.h"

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
// A file name in the text that is not UTF-8 shows as a file manager shows it.
QString ForLabel(const QString& given) {
  QString text = DisplayName(given);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void record(Dialogs::Kind kind, const QString& title, const QString& text,
            const QString& extra = {}) {
  script().shown.append({kind, title, text, extra});
}
// Qt's own file-open dialog with multiple selection, which returns the names
// typed into its name box as they were typed: also the names the active
// filter hides and the names of files that do not exist.
//
// Qt's own dialog is used, not the desktop's: the desktop portal's file
// chooser only lets the user pick existing files and matches the filters'
// patterns with their letter case, so a typed name of a missing file, or a
// deck named TALK.PPTX under the first filter, would be lost there.
class OpenFilesDialog : public QFileDialog {
 public:
  OpenFilesDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    setFileMode(QFileDialog::ExistingFiles);
    setOption(QFileDialog::DontUseNativeDialog);
    setSidebarUrls(DesktopPlaces());
    // The dialog's own "File not found" check is not made: accept() below
    // decides.
    nameBox_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The dialog greys out Open while the name box holds a name of no file
    // in the folder shown; a typed name counts all the same, so Open stays
    // usable for the mouse as Return is for the keyboard.
    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      openButton_ = buttons->button(QDialogButtonBox::Open);
    }
    if (openButton_ && nameBox_) {
      openButton_->installEventFilter(this);
      connect(nameBox_, &QLineEdit::textChanged, this, [this] { keepOpenUsable(); });
    }
  }

  QStringList chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == openButton_ && event->type() == QEvent::EnabledChange) keepOpenUsable();
    return QFileDialog::eventFilter(watched, event);
  }

  void accept() override {
    const QString typed = nameBox_ ? nameBox_->text().trimmed() : QString();
    if (typed.isEmpty()) {
      // Nothing in the box: the dialog's own rules (nothing chosen, nothing
      // happens).
      QFileDialog::accept();
      chosen_ = selectedFiles();
      return;
    }
    QStringList paths = selectedFiles();
    // Unless the box holds what the dialog wrote for the files clicked, the
    // typed names count, each in the folder shown.
    if (typed != TextForSelection(paths)) {
      paths.clear();
      const QDir folder = directory();
      for (const QString& name : TypedNames(typed)) paths.append(Resolve(folder, name));
    }
    // One folder opens it, as in the dialog.
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
      QFileDialog::accept();
      return;
    }
    if (paths.isEmpty()) return;
    chosen_ = paths;
    QDialog::accept();
  }

 private:
  // The places the desktop offers: the home folder and the user's standard
  // folders that exist, then the root.
  static QList<QUrl> DesktopPlaces() {
    QList<QUrl> places;
    QStringList seen;
    for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
                          QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation}) {
      const QString path = QStandardPaths::writableLocation(location);
      if (path.isEmpty() || seen.contains(path) || !QFileInfo(path).isDir()) continue;
      seen.append(path);
      places.append(QUrl::fromLocalFile(path));
    }
    places.append(QUrl::fromLocalFile(QDir::rootPath()));
    return places;
  }

  // What the dialog writes into its name box for a selection: one name as
  // it is, several names each in double quotes.
  static QString TextForSelection(const QStringList& files) {
    QStringList names;
    for (const QString& file : files) names.append(QFileInfo(file).fileName());
    if (names.size() == 1) return names.first();
    for (QString& name : names) name = u'"' + name + u'"';
    return names.join(u' ');
  }

  // The names in the box: several names each in double quotes, or else the
  // whole text as one name.
  static QStringList TypedNames(const QString& text) {
    if (!text.contains(u'"')) return {text};
    QStringList names;
    const QStringList parts = text.split(u'"');
    for (qsizetype i = 1; i < parts.size(); i += 2) {
      if (!parts[i].isEmpty()) names.append(parts[i]);
    }
    return names;
  }

  static QString Resolve(const QDir& folder, const QString& name) {
    if (name == u'~' || name.startsWith(QStringLiteral("~/"))) {
      return QDir::cleanPath(QDir::homePath() + name.mid(1));
    }
    return QDir::cleanPath(folder.absoluteFilePath(name));
  }

  void keepOpenUsable() {
    if (!openButton_->isEnabled() && !nameBox_->text().trimmed().isEmpty()) {
      openButton_->setEnabled(true);
    }
  }

  QLineEdit* nameBox_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QStringList chosen_;
};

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

void Dialogs::errorReport(const ErrorReport& report) {
  const QString text = report.text();
  if (scripted()) {
    record(Kind::ErrorReport, QLatin1String(kErrorReportTitle), text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QLatin1String(kErrorReportTitle), ForLabel(text),
                  QMessageBox::Ok, owner_);
  box.exec();
}

namespace {
int pumpDepth = 0;
}  // namespace

void Dialogs::processEvents() {
  ++pumpDepth;
  QCoreApplication::processEvents();
  --pumpDepth;
}

void Dialogs::processEventsFor(int milliseconds) {
  ++pumpDepth;
  QCoreApplication::processEvents();
  if (milliseconds > 0) {
    // Ends the wait below, also when nothing else arrives.
    bool due = false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [&due] { due = true; });
    wake.start(milliseconds);
    while (!due) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  --pumpDepth;
}

bool Dialogs::pumping() {
  return pumpDepth > 0;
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
  OpenFilesDialog dialog(owner_, title);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.chosen();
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
