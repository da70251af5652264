#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "base/Services.h"
#include "engine/spreadsheet/CellGrid.h"
#include "engine/spreadsheet/DelimitedText.h"
#include "engine/spreadsheet/SavedWorkbook.h"
#include "engine/spreadsheet/Workbook.h"

namespace tabulon {

// The identity text of the spreadsheet application, as name() gives it.
inline constexpr char16_t kSpreadsheetName[] = u"Tabulon Spreadsheet";

// The in-process spreadsheet application that the import run drives: workbooks
// of sheets of cells, the delimited-text opening, a copy and paste of cells,
// and the hand-over of the finished workbook to the user.
//
// Life of an instance: Start() records it in the process-wide table of running
// instances; quit() or handOverToUser() takes it out again. GetRunning() finds
// the earliest one still in the table. Operations on an instance that has
// quit or was handed over fail.
//
// Each instance reaches the desktop through the services it was started
// with: copied cells go to their clipboard, and a workbook handed over in the
// results folder is opened by their spreadsheet program.
//
// Failures are thrown as tabulon::Failure with a description that names the
// file or sheet and the problem.
class SpreadsheetApp {
 public:
  // A new instance: no workbook, not handed over, alerts on. `services` must
  // outlive it.
  static std::shared_ptr<SpreadsheetApp> Start(Services& services);
  // The earliest started instance that has neither quit nor been handed over.
  // Throws Failure when there is none.
  static std::shared_ptr<SpreadsheetApp> GetRunning();

  // The identity text: kSpreadsheetName.
  QString name() const;

  // The component never prompts; the setting is kept for its callers.
  void setDisplayAlerts(bool on);

  // Opens a delimited text file (see ReadDelimitedText) as a new workbook of
  // one sheet named after the file, which becomes active. An empty line gives
  // an empty row. Throws Failure when the file cannot be read or its text
  // exceeds a sheet.
  void openDelimitedText(const QString& path, QChar delimiter);

  // Copies the used range of the active sheet of the active workbook: the
  // smallest rectangle holding every non-empty cell. The cells are kept for
  // pasteAtA1 and put on the services' clipboard.
  void copyUsedRange();

  // Adds a workbook with one empty sheet, "Sheet1"; it becomes active.
  void addWorkbook();
  // Adds a sheet before the active sheet of the active workbook, named
  // "SheetN" with the lowest N not in use; it becomes the active sheet.
  void addSheet();
  // Sheets of the active workbook: count, and the name of sheet i (1-based).
  int sheetCount() const;
  QString sheetName(int index) const;
  QString activeSheetName() const;
  // Renames the active sheet. Throws Failure when the name is refused (see
  // SheetNameProblem in SheetNames.h).
  void setActiveSheetName(const QString& name);

  // Pastes the cells copied last into the active sheet with their top-left
  // cell at A1; they become the selection. Throws Failure when nothing has
  // been copied.
  void pasteAtA1();
  // Selects cell A1 of the active sheet.
  void selectA1();

  // Hands the active workbook over to the user: it is written as an .xlsx
  // file (see SaveWorkbook) where `target` says and, in the results folder,
  // opened through the services. The instance then counts as handed over;
  // a second hand-over does nothing. Throws Failure when the file cannot be
  // written (the instance then ends as if it had quit, its workbooks gone),
  // or, naming the saved file, when the services could not open it.
  void handOverToUser(const HandOverTarget& target = {});
  bool handedOver() const;
  // The file written by the hand-over; empty before.
  QString handedOverPath() const;

  // Closes every workbook without saving and ends the instance.
  void quit();

  // Makes sure a hand-over to `target` can be written: creates the results
  // folder when the target is that folder. Throws Failure when it cannot.
  static void PrepareHandOver(const HandOverTarget& target = {});
  // The cells copied last; null before the first copy.
  static std::shared_ptr<const CellRange> CopiedCells();
  // A fresh start for drivers that run the engine many times in one process
  // (tests, fuzzing, benchmarks): quits every running instance and forgets
  // the copied cells. The program itself never needs it.
  static void QuitAll();

  SpreadsheetApp(const SpreadsheetApp&) = delete;
  SpreadsheetApp& operator=(const SpreadsheetApp&) = delete;
  ~SpreadsheetApp();

 private:
  explicit SpreadsheetApp(Services& services) : services_(services) {}
  enum class State { Running, HandedOver, Quit };

  void requireRunning() const;
  Workbook& activeWorkbook();
  const Workbook& activeWorkbook() const;
  Sheet& activeSheet();
  void handOver(const HandOverTarget& target);
  void forget();

  Services& services_;
  State state_ = State::Running;
  bool displayAlerts_ = true;
  std::vector<Workbook> workbooks_;
  std::size_t activeWorkbook_ = 0;
  int workbooksAdded_ = 0;
  QString handedOverPath_;
};

}  // namespace tabulon
