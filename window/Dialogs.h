#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "base/UserInterface.h"

class QWidget;

namespace tabulon {

// The one layer through which the window shows message boxes, prompts and
// file and folder dialogs. Tests switch it to scripted mode: every box is
// recorded instead of shown, and answered from a queue filled in advance.
class Dialogs final : public UserInterface {
 public:
  enum class Kind { Message, YesNo, ErrorReport, TextPrompt, OpenFiles, Folder };

  // One box or dialog as it would have been shown.
  struct Shown {
    Kind kind;
    QString title;
    QString text;
    QString defaultText;  // the prompt's default, the filter, or the start folder
  };

  explicit Dialogs(QWidget* owner = nullptr) : owner_(owner) {}

  void setOwner(QWidget* owner) { owner_ = owner; }
  void setApplicationTitle(const QString& title) { applicationTitle_ = title; }

  QString applicationTitle() const override { return applicationTitle_; }
  void message(const QString& title, const QString& text) override;
  bool askYesNo(const QString& title, const QString& text) override;
  void errorReport(const ErrorReport& report) override;
  void processEvents() override;
  // Lets pending events run, then goes on letting those that arrive run
  // until `milliseconds` have passed; counts as long work letting events
  // through (see pumping).
  void processEventsFor(int milliseconds);
  // True while long work lets pending events run through processEvents:
  // an event handled now arrives in the middle of that work.
  static bool pumping();

  // A one-line text prompt; no value when cancelled.
  std::optional<QString> getText(const QString& title, const QString& label,
                                 const QString& defaultText);
  // The file-open dialog with multiple selection; empty when cancelled.
  QStringList getOpenFileNames(const QString& title, const QStringList& filters);
  // The folder browser starting at `startFolder`; empty when cancelled.
  QString getExistingDirectory(const QString& title, const QString& startFolder);

  // Scripted mode for tests. Answers are taken in order: a bool for Yes/No,
  // a QString (or an invalid QVariant to cancel) for prompts and folders, a
  // QStringList for file dialogs; message boxes and error reports take none.
  // Without a queued answer a box is answered No, cancel or empty.
  static void setScripted(bool scripted);
  static bool scripted();
  static void queueAnswer(const QVariant& answer);
  static QList<Shown> takeShown();
  static const QList<Shown>& shown();

 private:
  QWidget* owner_;
  QString applicationTitle_;
};

}  // namespace tabulon
