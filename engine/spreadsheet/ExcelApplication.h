#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "base/Services.h"
#include "engine/spreadsheet/CellGrid.h"
#include "engine/spreadsheet/DelimitedText.h"
#include "engine/spreadsheet/Workbook.h"

namespace tabulon {

// The identity text of the spreadsheet application (its default member).
inline constexpr char16_t kSpreadsheetName[] = u"Tabulon Spreadsheet";

// The in-process spreadsheet application that the import run drives: workbooks
// of sheets of cells, the delimited-text opening, a copy and paste of cells,
// and the hand-over of the finished workbook to the user.
//
// Life of an instance: Start() records it in the process-wide table of running
// instances; Quit() or SetVisible(true) (the hand-over) takes it out again.
// GetRunning() finds the earliest one still in the table. Operations on an
// instance that has quit or was handed over fail.
//
// Each instance reaches the desktop through the services it was started
// with: copied cells go to their clipboard, and a workbook handed over in the
// results folder is opened by their spreadsheet program. One process-wide
// setting, for the command-line driver: SetHandOverPath writes the
// handed-over workbook to a chosen file instead of the results folder.
//
// Failures are thrown as tabulon::Failure with a description that names the
// file or sheet and the problem.
class ExcelApplication {
 public:
  // A new instance: no workbook, invisible, alerts on. `services` must
  // outlive it.
  static std::shared_ptr<ExcelApplication> Start(Services& services);
  // The earliest started instance that has neither quit nor been handed over.
  // Throws Failure when there is none.
  static std::shared_ptr<ExcelApplication> GetRunning();

  // The identity text: kSpreadsheetName.
  QString Name() const;

  // The component never prompts; the setting is kept for its callers.
  void SetDisplayAlerts(bool on);

  // Opens a delimited text file (see ReadDelimitedText) as a new workbook of
  // one sheet named after the file, which becomes active. An empty line gives
  // an empty row. Throws Failure when the file cannot be read or its text
  // exceeds a sheet.
  void WorkbooksOpen(const QString& path, int format, QChar delimiter);

  // Copies the used range of the active sheet of the active workbook: the
  // smallest rectangle holding every non-empty cell. The cells are kept for
  // PasteA1 and put on the services' clipboard.
  void CopyUsedRange();

  // Adds a workbook with one empty sheet, "Sheet1"; it becomes active.
  void WorkbooksAdd();
  // Adds a sheet before the active sheet of the active workbook, named
  // "SheetN" with the lowest N not in use; it becomes the active sheet.
  void SheetsAdd();
  // Sheets of the active workbook: count, and the name of sheet i (1-based).
  int SheetsCount() const;
  QString SheetName(int index) const;
  QString ActiveSheetName() const;
  // Renames the active sheet. Throws Failure when the name is refused (see
  // SheetNameProblem in SheetNames.h).
  void SetActiveSheetName(const QString& name);

  // Pastes the cells copied last into the active sheet with their top-left
  // cell at A1; they become the selection. Throws Failure when nothing has
  // been copied.
  void PasteA1();
  // Selects cell A1 of the active sheet.
  void SelectA1();

  // Visible = true hands the active workbook over to the user: it is written
  // as an .xlsx file (see SaveWorkbook: in the results folder, or the file
  // set by SetHandOverPath) and, in the results folder, opened through the
  // services. The instance then counts as handed
  // over. Throws Failure when the file cannot be written (the instance then
  // ends as if it had quit, its workbooks gone), or, naming the saved file,
  // when the services could not open it.
  void SetVisible(bool visible);
  bool Visible() const;
  // The file written by the hand-over; empty before.
  QString HandedOverPath() const;

  // Closes every workbook without saving and ends the instance.
  void Quit();

  // The process-wide setting (see above). An empty path restores the results
  // folder; a chosen path that exists is refused unless `overwrite` is set.
  static void SetHandOverPath(const QString& path, bool overwrite = false);
  // Makes sure a hand-over can be written: creates the results folder unless a
  // chosen path is set. Throws Failure when it cannot.
  static void PrepareHandOver();
  // The cells copied last; null before the first copy.
  static std::shared_ptr<const CellRange> CopiedCells();
  // A fresh start for drivers that run the engine many times in one process
  // (tests, fuzzing, benchmarks): quits every running instance and forgets
  // the copied cells. The program itself never needs it.
  static void QuitAll();

  ExcelApplication(const ExcelApplication&) = delete;
  ExcelApplication& operator=(const ExcelApplication&) = delete;
  ~ExcelApplication();

 private:
  explicit ExcelApplication(Services& services) : services_(services) {}
  enum class State { Running, HandedOver, Quit };

  void requireRunning() const;
  Workbook& activeWorkbook();
  const Workbook& activeWorkbook() const;
  Sheet& activeSheet();
  void handOver();
  void forget();

  Services& services_;
  State state_ = State::Running;
  bool displayAlerts_ = true;
  bool visible_ = false;
  std::vector<Workbook> workbooks_;
  std::size_t activeWorkbook_ = 0;
  int workbooksAdded_ = 0;
  QString handedOverPath_;
};

}  // namespace tabulon
