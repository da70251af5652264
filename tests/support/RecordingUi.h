#pragma once

#include <QStringList>

#include "base/ErrorReport.h"
#include "base/UserInterface.h"

namespace tabulon::test {

// A user interface that records every box instead of showing it and answers
// Yes/No questions from a preset value.
class RecordingUi : public UserInterface {
 public:
  QString applicationTitle() const override { return title; }
  void message(const QString& boxTitle, const QString& text) override {
    messages << boxTitle + QStringLiteral(" | ") + text;
  }
  bool askYesNo(const QString& boxTitle, const QString& text) override {
    questions << boxTitle + QStringLiteral(" | ") + text;
    return answerYes;
  }
  void errorReport(const ErrorReport& report) override {
    reports << report.text();
    subjects << report.subject;
  }
  void processEvents() override { ++pumps; }

  QString title = QStringLiteral("Tabulon");
  bool answerYes = true;
  QStringList messages;
  QStringList questions;
  QStringList reports;
  QStringList subjects;  // the subject of each report
  int pumps = 0;
};

}  // namespace tabulon::test
