#pragma once

#include <QString>

namespace tabulon {

// The address the error report asks users to send a screenshot to.
inline constexpr char kSupportAddress[] = "support@tabulon.example";

// Texts that name each reporting procedure in its error report.
namespace procedure_text {
inline constexpr char kLoadMainWindow[] = "in Slidetab2021/08/31.Form1.Form_Load ";
inline constexpr char kAddFiles[] = "in Slidetab2021/08/31.Form1.PushButton1_Click ";
inline constexpr char kImportRun[] = "in Slidetab2021/08/31.Form1.PushButton2_Click ";
inline constexpr char kMoveUp[] = "in Slidetab2021/08/31.Form1.PushButton3_Click ";
inline constexpr char kAddFolder[] = "in Slidetab2021/08/31.Form1.PushButton4_Click ";
inline constexpr char kMoveDown[] = "in Slidetab2021/08/31.Form1.PushButton5_Click ";
inline constexpr char kClearList[] = "in Slidetab2021/08/31.Form1.PushButton6_Click ";
inline constexpr char kLoadSamples[] = "in Slidetab2021/08/31.Form1.PushButton9_Click ";
inline constexpr char kFolderWalk[] = "in Corvane2021/08/31.AddFolder.GetSubDirectories2016 ";
}  // namespace procedure_text

// The title of the error report's box.
inline constexpr char kErrorReportTitle[] = "Application Error";

// The report's text: the description, CR LF, the procedure text, "at line ",
// the step number, two CRs, and the request for a screenshot.
QString BuildErrorMessage(const QString& description, const QString& procedureText, int step);

// One error report as a procedure hands it to the front end: the failure with
// the file it is about, and the step it ended. The window shows text(); a
// front end without boxes may name the file by `subject` in its own words.
struct ErrorReport {
  QString description;    // the failure's description
  QString subject;        // the file it is about, as the caller named it; empty for none
  QString procedureText;  // one of procedure_text::*
  int line = 0;           // the number of the step that failed

  // The text of the box (BuildErrorMessage).
  QString text() const;
};

}  // namespace tabulon
