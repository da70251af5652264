/*
 * Tests how a failure becomes the message box text and how a Procedure carries on after one.
 * BuildErrorMessage joins the description, a line naming the procedure text and the line number,
 * and a closing request for a screenshot. Procedure runs each Step, Assign or Test through the
 * given UI: a Failure or standard exception becomes one report quoting the step's number, and the
 * next step still runs.
 */
#include <gtest/gtest.h>

#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/Procedure.h"
#include "support/RecordingUi.h"

namespace tabulon {
namespace {

TEST(ErrorReport, MessageIsBuiltByteForByte) {
  const QString message = BuildErrorMessage(QStringLiteral("File not found"),
                                            QLatin1String(procedure_text::kImportRun), 120);
  // Layout traced: description, CR LF, the procedure and line, two bare CRs, then the closing
  // request.
  EXPECT_EQ(message.toStdString(),
            "File not found\r\n"
            "in Slidetab2021/08/31.Form1.PushButton2_Click at line 120\r\r"
            "Please email screenshot of this message to support@tabulon.example");
}

TEST(ErrorReport, EmptyDescriptionLeavesFirstLineEmpty) {
  // An empty description still keeps its CR LF, so the message opens with the location line.
  const QString message =
      BuildErrorMessage(QString(), QLatin1String(procedure_text::kClearList), 100);
  EXPECT_TRUE(
      message.startsWith(QStringLiteral("\r\nin Slidetab2021/08/31.Form1.PushButton6_Click "
                                        "at line 100\r\r")));
}

// A procedure without a report of its own: its failure ends it at once.
int CalledWithoutReport(int& progress) {
  // Set before throwing, so the test can show that work done before a failure is not undone.
  progress = 1;
  throw Failure(QStringLiteral("inner failure"));
}

TEST(Procedure, EachFailingStepIsReportedAndTheProcedureGoesOn) {
  test::RecordingUi ui;
  Procedure proc(ui, QLatin1String(procedure_text::kImportRun));
  QStringList ran;
  int value = 7;
  int innerProgress = 0;

  proc.Step(118, [&] { ran << "118"; });
  proc.Step(120, [&] { throw Failure(QStringLiteral("first")); });
  proc.Assign(122, value, [&]() -> int { throw Failure(QStringLiteral("second")); });
  // The Failure comes out of a plain function with no Procedure of its own, so step 124 catches it
  // and quotes its own number; "not reached" is never appended.
  proc.Step(124, [&] {
    CalledWithoutReport(innerProgress);
    ran << "not reached";
  });
  proc.Step(126, [&] { ran << "126"; });

  EXPECT_EQ(ran, (QStringList{"118", "126"}));
  EXPECT_EQ(value, 7) << "a failed assignment keeps the previous value";
  EXPECT_EQ(innerProgress, 1) << "partial work of the failed call stays";
  // Steps 120, 122 and 124 each give one report; 118 and 126 ran without one.
  ASSERT_EQ(ui.reports.size(), 3);
  EXPECT_TRUE(
      ui.reports[0].startsWith("first\r\nin Slidetab2021/08/31.Form1.PushButton2_Click "
                               "at line 120\r\r"));
  EXPECT_TRUE(ui.reports[1].startsWith("second\r\n"));
  EXPECT_TRUE(ui.reports[1].contains("at line 122\r\r"));
  EXPECT_TRUE(ui.reports[2].startsWith("inner failure\r\n"));
  EXPECT_TRUE(ui.reports[2].contains("at line 124\r\r")) << "quoted with the calling step";
  EXPECT_EQ(proc.reports(), 3);
}

TEST(Procedure, AFailingTestLeadsIntoTheStepsItGuards) {
  test::RecordingUi ui;
  Procedure proc(ui, QLatin1String(procedure_text::kLoadMainWindow));
  bool guardedRan = false;
  // A test that throws is reported and then counts as true, so the step it guards still runs.
  if (proc.Test(104, []() -> bool { throw Failure(QStringLiteral("probe failed")); })) {
    proc.Step(106, [&] { guardedRan = true; });
  }
  EXPECT_TRUE(guardedRan);
  ASSERT_EQ(ui.reports.size(), 1);
  EXPECT_TRUE(ui.reports[0].contains("Form_Load at line 104"));

  // A test that returns false normally adds no report.
  EXPECT_FALSE(proc.Test(108, [] { return false; }));
  EXPECT_EQ(ui.reports.size(), 1);
}

TEST(Procedure, StandardFailuresKeepTheirDescription) {
  test::RecordingUi ui;
  Procedure proc(ui, QLatin1String(procedure_text::kFolderWalk));
  // The exception's what() text becomes the description.
  proc.Step(100, [] { throw std::runtime_error("Overflow"); });
  ASSERT_EQ(ui.reports.size(), 1);
  EXPECT_TRUE(ui.reports[0].startsWith(
      "Overflow\r\nin Corvane2021/08/31.AddFolder.GetSubDirectories2016 at line 100"));
}

TEST(Procedure, TheReportCarriesTheFailuresSubject) {
  test::RecordingUi ui;
  Procedure proc(ui, QLatin1String(procedure_text::kImportRun));
  // The second argument is the subject, passed to the UI apart from the text; the other two
  // failures give a null subject.
  proc.Step(118, [] { throw Failure(QStringLiteral("/home/u/d.pptx is damaged."), "d.pptx"); });
  proc.Step(120, [] { throw Failure(QStringLiteral("Division by zero")); });
  proc.Step(122, [] { throw std::runtime_error("Overflow"); });
  EXPECT_EQ(ui.subjects, (QStringList{"d.pptx", QString(), QString()}));
  // The box shows the description alone, as without a subject.
  ASSERT_EQ(ui.reports.size(), 3);
  EXPECT_EQ(ui.reports[0], BuildErrorMessage(QStringLiteral("/home/u/d.pptx is damaged."),
                                             QLatin1String(procedure_text::kImportRun), 118));
}

}  // namespace
}  // namespace tabulon
