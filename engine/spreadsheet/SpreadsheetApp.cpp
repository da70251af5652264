/*
 * Keeps the spreadsheet application's state in memory: each instance holds its workbooks with one
 * of them active, and a process-wide Shared record behind one mutex holds the table of running
 * instances and the cells copied last. Start puts an instance in the table; quit and the hand-over
 * clear its workbooks, set its state and take it out through forget, after which requireRunning
 * makes every changing call throw. The workbook operations reach their data through
 * activeWorkbook, so they all fail alike when the instance is not running or has no workbook. The
 * hand-over saves the active workbook with SaveWorkbook and, in the results folder, asks the
 * services to open it.
 */
#include "engine/spreadsheet/SpreadsheetApp.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

#include "base/Failure.h"
#include "base/FileName.h"
#include "engine/spreadsheet/SavedWorkbook.h"
#include "engine/spreadsheet/SheetNames.h"

namespace tabulon {

namespace {

// What every instance shares: the table of running instances and the copied
// cells.
struct Shared {
  // Guards both running and copied; every function that reads or changes them takes it.
  std::mutex mutex;
  // Shared pointers keep a listed instance alive after its callers drop theirs; the order is start
  // order, which GetRunning relies on.
  std::vector<std::shared_ptr<SpreadsheetApp>> running;
  std::shared_ptr<const CellRange> copied;
};

Shared& TheShared() {
  // A function-local static, built on first use; its initialisation is thread-safe in C++11 and
  // later.
  static Shared shared;
  return shared;
}

}  // namespace

SpreadsheetApp::~SpreadsheetApp() = default;

std::shared_ptr<SpreadsheetApp> SpreadsheetApp::Start(Services& services) {
  std::shared_ptr<SpreadsheetApp> app(new SpreadsheetApp(services));
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  shared.running.push_back(app);
  return app;
}

std::shared_ptr<SpreadsheetApp> SpreadsheetApp::GetRunning() {
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  if (shared.running.empty()) {
    throw Failure(QStringLiteral("No spreadsheet application is running."));
  }
  // Instances that quit or were handed over have been erased by forget, so the front is the
  // earliest one still running.
  return shared.running.front();
}

QString SpreadsheetApp::name() const {
  return QString::fromUtf16(kSpreadsheetName);
}

void SpreadsheetApp::setDisplayAlerts(bool on) {
  requireRunning();
  displayAlerts_ = on;
}

void SpreadsheetApp::requireRunning() const {
  if (state_ == State::Quit) {
    throw Failure(QStringLiteral("The spreadsheet application has quit."));
  }
  if (state_ == State::HandedOver) {
    throw Failure(QStringLiteral(
        "The spreadsheet application has been handed over to the user and can no longer be "
        "changed."));
  }
}

const Workbook& SpreadsheetApp::activeWorkbook() const {
  requireRunning();
  if (workbooks_.empty()) {
    throw Failure(QStringLiteral("The spreadsheet application has no open workbook."));
  }
  return workbooks_[activeWorkbook_];
}

Workbook& SpreadsheetApp::activeWorkbook() {
  // Reuses the checks of the const overload, then drops the const it added; *this is not const
  // here.
  return const_cast<Workbook&>(std::as_const(*this).activeWorkbook());
}

Sheet& SpreadsheetApp::activeSheet() {
  Workbook& book = activeWorkbook();
  return book.sheets[book.active];
}

void SpreadsheetApp::openDelimitedText(const QString& path, QChar delimiter) {
  requireRunning();
  std::shared_ptr<const CellGrid> grid = ReadDelimitedText(path, delimiter);
  Workbook book;
  book.name = QFileInfo(path).fileName();
  Sheet sheet;
  sheet.name = SheetNameForFile(path);
  // An empty file leaves the sheet without cells. Otherwise the range starts at A1 and reaches the
  // far edge of the used cells, so leading empty rows and columns are kept: used cells starting at
  // row 2 and spanning 3 rows give a range of 5 rows with usedTop 2.
  if (grid->usedRows() > 0) {
    sheet.cells = CellRange(grid, 0, 0, grid->usedTop() + grid->usedRows(),
                            grid->usedLeft() + grid->usedColumns());
    sheet.usedTop = grid->usedTop();
    sheet.usedLeft = grid->usedLeft();
  }
  book.sheets.push_back(std::move(sheet));
  workbooks_.push_back(std::move(book));
  activeWorkbook_ = workbooks_.size() - 1;
}

void SpreadsheetApp::copyUsedRange() {
  const Workbook& book = activeWorkbook();
  auto cells = std::make_shared<const CellRange>(book.sheets[book.active].usedRange());
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    // The clipboard is reached only after the lock is released, so the services never run while
    // the mutex is held.
    shared.copied = cells;
  }
  // The text is handed over as a function that captures the local pointer by reference, so the
  // services must call it before copyUsedRange returns.
  services_.copyToClipboard([&cells] { return cells->tabSeparatedText(); });
}

void SpreadsheetApp::addWorkbook() {
  requireRunning();
  Workbook book;
  // Only added workbooks are numbered, so the first added one is Book1 even after text files were
  // opened.
  book.name = QStringLiteral("Book%1").arg(++workbooksAdded_);
  Sheet sheet;
  sheet.name = QStringLiteral("Sheet1");
  book.sheets.push_back(std::move(sheet));
  workbooks_.push_back(std::move(book));
  activeWorkbook_ = workbooks_.size() - 1;
}

void SpreadsheetApp::addSheet() {
  Workbook& book = activeWorkbook();
  QString name;
  // Picks the lowest free number regardless of letter case: with Sheet1 and sheet3 present, the
  // new sheet is Sheet2.
  for (int n = 1;; ++n) {
    name = QStringLiteral("Sheet%1").arg(n);
    const bool used = std::any_of(book.sheets.begin(), book.sheets.end(), [&](const Sheet& s) {
      return s.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!used) break;
  }
  Sheet sheet;
  sheet.name = name;
  // Inserted at the active index, the new sheet takes that index and so becomes active, while the
  // former active sheet moves one place right.
  book.sheets.insert(book.sheets.begin() + static_cast<std::ptrdiff_t>(book.active),
                     std::move(sheet));
}

int SpreadsheetApp::sheetCount() const {
  return static_cast<int>(activeWorkbook().sheets.size());
}

QString SpreadsheetApp::sheetName(int index) const {
  const Workbook& book = activeWorkbook();
  // The index is 1-based: with 3 sheets, 1 to 3 are valid and 0 or 4 throw, naming the count.
  if (index < 1 || static_cast<std::size_t>(index) > book.sheets.size()) {
    throw Failure(QStringLiteral("The workbook \"%1\" has no sheet %2; it has %3.")
                      .arg(book.name)
                      .arg(index)
                      .arg(book.sheets.size()));
  }
  return book.sheets[static_cast<std::size_t>(index) - 1].name;
}

QString SpreadsheetApp::activeSheetName() const {
  const Workbook& book = activeWorkbook();
  return book.sheets[book.active].name;
}

void SpreadsheetApp::setActiveSheetName(const QString& name) {
  Workbook& book = activeWorkbook();
  std::vector<QString> others;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    // The active sheet is left out, so renaming it to its own name, or only changing its letter
    // case, passes.
    if (i != book.active) others.push_back(book.sheets[i].name);
  }
  const QString problem = SheetNameProblem(name, others);
  if (!problem.isEmpty()) throw Failure(problem);
  book.sheets[book.active].name = name;
}

void SpreadsheetApp::pasteAtA1() {
  Sheet& sheet = activeSheet();
  std::shared_ptr<const CellRange> copied = CopiedCells();
  if (!copied) throw Failure(QStringLiteral("There are no copied cells to paste."));
  // An empty copy leaves the sheet unchanged; on an empty sheet the copied range is taken as it
  // is, starting at A1.
  if (sheet.cells.isEmpty() || copied->isEmpty()) {
    if (!copied->isEmpty()) {
      sheet.cells = *copied;
      sheet.usedTop = 0;
      sheet.usedLeft = 0;
    }
  } else {
    // Over other cells: the pasted rectangle replaces what was there.
    const CellRange old = sheet.cells;
    std::vector<std::vector<std::string>> rows(std::max(old.rowCount(), copied->rowCount()));
    auto put = [&](std::uint32_t r, std::uint32_t c, std::string_view bytes) {
      auto& row = rows[r];
      if (row.size() <= c) row.resize(c + 1);
      row[c].assign(bytes);
    };
    old.forEachNonEmptyCell([&](std::uint32_t r, std::uint32_t c, std::string_view bytes) {
      // Old cells inside the pasted rectangle are dropped even where the copy is empty there:
      // pasting 2×3 over 5×5 clears rows 0–1, columns 0–2, and keeps the rest.
      if (r >= copied->rowCount() || c >= copied->columnCount()) put(r, c, bytes);
    });
    copied->forEachNonEmptyCell(put);
    auto grid = CellGrid::FromRows(rows);
    // Like an opened file, the rebuilt range starts at A1 and reaches the far edge of the used
    // cells.
    sheet.cells = CellRange(grid, 0, 0, grid->usedTop() + grid->usedRows(),
                            grid->usedLeft() + grid->usedColumns());
    sheet.usedTop = grid->usedTop();
    sheet.usedLeft = grid->usedLeft();
  }
  // The selection runs from A1 to the bottom-right of the pasted rectangle; an empty copy selects
  // A1 alone.
  sheet.selectionBottom = copied->isEmpty() ? 0 : copied->rowCount() - 1;
  sheet.selectionRight = copied->isEmpty() ? 0 : copied->columnCount() - 1;
}

void SpreadsheetApp::selectA1() {
  Sheet& sheet = activeSheet();
  sheet.selectionBottom = 0;
  sheet.selectionRight = 0;
}

bool SpreadsheetApp::handedOver() const {
  return state_ == State::HandedOver;
}

QString SpreadsheetApp::handedOverPath() const {
  return handedOverPath_;
}

void SpreadsheetApp::handOverToUser(const HandOverTarget& target) {
  // A second hand-over is a quiet no-op, while an instance that quit throws in requireRunning.
  if (state_ == State::HandedOver) return;
  requireRunning();
  handOver(target);
}

void SpreadsheetApp::handOver(const HandOverTarget& target) {
  // A relative path is resolved here, against the current folder at the moment of the hand-over.
  const QString chosen = target.path.isEmpty() ? QString() : AbsoluteFileName(target.path);
  if (workbooks_.empty()) {
    // Nothing to hand over: the user gets the application without a workbook.
    state_ = State::HandedOver;
    forget();
    return;
  }
  QString saved;
  // A workbook that could not be handed over ends with its instance, as one
  // handed over would: nothing of it may reach a later run, and no instance is
  // left running for the next run to warn about.
  auto end = [this] {
    workbooks_.clear();
    state_ = State::Quit;
    forget();
  };
  try {
    saved = SaveWorkbook(workbooks_[activeWorkbook_], chosen, target.overwrite);
  } catch (const Failure& failure) {
    end();
    // A failure to write the chosen file is about that file, named as the
    // front end gave it.
    if (target.path.isEmpty() || !failure.subject().isEmpty()) throw;
    throw Failure(failure.description(), target.path);
  } catch (...) {
    end();
    throw;
  }

  // The instance counts as handed over before the services are asked to open the file, so a
  // failure to open it still leaves the saved path recorded.
  handedOverPath_ = saved;
  state_ = State::HandedOver;
  workbooks_.clear();
  forget();
  // A file chosen by path is only written, never opened.
  if (!chosen.isEmpty()) return;
  if (!services_.openWorkbook(saved)) {
    throw Failure(QStringLiteral("The workbook was saved as \"%1\", but no program could open it. "
                                 "Open it from there.")
                      .arg(saved));
  }
}

void SpreadsheetApp::quit() {
  // Only a running instance quits; one handed over keeps that state.
  if (state_ != State::Running) return;
  workbooks_.clear();
  state_ = State::Quit;
  forget();
}

void SpreadsheetApp::forget() {
  Shared& shared = TheShared();
  // Declared before the lock, so it is destroyed after the lock is released, and the last
  // reference to the instance, if this is it, is dropped outside the mutex.
  std::shared_ptr<SpreadsheetApp> self;  // released after the lock
  std::lock_guard lock(shared.mutex);
  auto it = std::find_if(shared.running.begin(), shared.running.end(),
                         [this](const auto& app) { return app.get() == this; });
  if (it != shared.running.end()) {
    self = std::move(*it);
    shared.running.erase(it);
  }
}

void SpreadsheetApp::PrepareHandOver(const HandOverTarget& target) {
  // Only the results folder is prepared; a chosen path is checked when the hand-over saves to it.
  if (target.path.isEmpty()) ResultsFolder();
}

std::shared_ptr<const CellRange> SpreadsheetApp::CopiedCells() {
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  return shared.copied;
}

void SpreadsheetApp::QuitAll() {
  std::vector<std::shared_ptr<SpreadsheetApp>> running;
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    // A copy of the table is taken because quit reaches forget, which locks the same non-recursive
    // mutex; quitting inside this lock would deadlock.
    running = shared.running;
    shared.copied.reset();
  }
  for (const auto& app : running) app->quit();
}

}  // namespace tabulon
