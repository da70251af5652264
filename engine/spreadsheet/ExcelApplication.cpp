/*
 * Simulates a spreadsheet application inside the process. Each instance is kept alive by a shared
 * table of running instances until it quits or is handed over, and every instance sees the copied
 * cells and the hand-over path stored under one mutex. Text files open into workbooks of
 * CellGrid-backed sheets; CopyUsedRange and PasteA1 move ranges through the shared copy.
 * SetVisible(true) writes the active workbook to a temporary file, then publishes it either under
 * a chosen path set beforehand by SetHandOverPath or under the first free BookN.xlsx in a private
 * results folder. After Quit or hand-over, requireRunning refuses any further change.
 */
#include "engine/spreadsheet/ExcelApplication.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "base/Failure.h"
#include "base/LeftoverFiles.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

// What every instance shares: the table of running instances, the copied
// cells and the chosen hand-over path.
struct Shared {
  // Guards every other field here.
  std::mutex mutex;
  // Owning references: an instance stays alive while listed, and forget() removes it.
  std::vector<std::shared_ptr<ExcelApplication>> running;
  std::shared_ptr<const CellRange> copied;
  // Absolute path, or empty for the results folder.
  QString handOverPath;
  bool overwrite = false;
};

Shared& TheShared() {
  // A function-local static is built on first use, and its construction is thread-safe.
  static Shared shared;
  return shared;
}

QString ErrnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code
// points beyond U+10FFFF).
bool IsValidUtf8(const std::string& s) {
  // The lo/hi bounds on the second byte reject overlong forms after E0 and F0, surrogates after ED
  // and code points past U+10FFFF after F4. Lead bytes C0, C1 and F5 and above fail outright.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The lead byte and all `extra` continuation bytes must lie before the end.
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += extra + 1;
  }
  return true;
}

std::string ReadWholeFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The text file \"%1\" could not be opened: %2.")
                      .arg(path, ErrnoText(error)));
  }
  // Closes the descriptor on every way out, throws included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw Failure(
        QStringLiteral("The text file \"%1\" could not be opened: it is not a file.").arg(path));
  }
  std::string text;
  // One byte more than the file holds, so that reading up to its end needs no
  // second, larger buffer.
  text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    // A read that returns 0 into the spare byte confirms the end with no resize. If the spare byte
    // fills, the file grew while being read, and the buffer grows by 64 KiB at a time.
    if (have == text.size()) text.resize(text.size() + 65536);  // the file grew
    const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      throw Failure(QStringLiteral("The text file \"%1\" could not be read: %2.")
                        .arg(path, ErrnoText(error)));
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  text.resize(have);
  return text;
}

// The name a sheet of an opened text file gets: the file's name without its
// extension, within the sheet-name rules.
QString SheetNameFor(const QString& path) {
  // completeBaseName drops only the last extension, so "x.tar.csv" gives "x.tar".
  QString name = QFileInfo(path).completeBaseName();
  for (QChar& c : name) {
    if (QStringLiteral(":\\/?*[]").contains(c)) c = u'_';
  }
  while (name.startsWith(u'\'')) name.remove(0, 1);
  // Trailing apostrophes are stripped after truncating, so the cut cannot leave one at the end;
  // e.g. "'a:b'" becomes "a_b".
  name.truncate(31);
  while (name.endsWith(u'\'')) name.chop(1);
  // Empty or reserved results fall back to Sheet1.
  if (name.isEmpty() || name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) {
    return QStringLiteral("Sheet1");
  }
  return name;
}

void EnsurePrivateFolder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // stat follows links, so a link to a folder counts as the folder.
  if (::stat(name.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    throw Failure(
        QStringLiteral("The results folder \"%1\" could not be created: a file of that name is in "
                       "the way.")
            .arg(path));
  }
  const QString parent = QFileInfo(path).path();
  // Parents are created first. The recursion stops where a path is its own parent, and EEXIST is
  // tolerated in case another process creates the folder at the same moment. Mode 0700 is further
  // limited by the umask.
  if (parent != path) EnsurePrivateFolder(parent);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    const int error = errno;
    throw Failure(QStringLiteral("The results folder \"%1\" could not be created: %2.")
                      .arg(path, ErrnoText(error)));
  }
}

// Workbooks go only into a folder that is the user's own and that nobody else
// may write to, checked where links lead: otherwise another user could read
// them, or swap them for files of their own.
void CheckPrivateFolder(const QString& path) {
  struct stat st {};
  // stat follows links here as well, so the checks apply to the folder a link leads to.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    const int error = errno;
    throw Failure(
        QStringLiteral("The results folder %1 cannot be used: %2.").arg(path, ErrnoText(error)));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: it is %2, not a folder.")
                      .arg(path, KindOfFile(st.st_mode)));
  }
  if (st.st_uid != ::geteuid()) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: it belongs to another "
                                 "user. Remove it or the link that leads there.")
                      .arg(path));
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure(QStringLiteral("The results folder %1 cannot be used: other users may write "
                                 "to it. Make it writable by you alone (chmod go-w).")
                      .arg(path));
  }
}

// These errors mean that hard links cannot be made here, not that the name is taken.
bool LinkUnsupported(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
         error == EXDEV || error == EMLINK;
}

// Gives the finished temporary file `temp` the name `target` unless a file of
// that name exists. Returns false when one exists; throws on other errors.
bool PublishExclusively(const QString& temp, const QString& target) {
  const QByteArray from = QFile::encodeName(temp);
  const QByteArray to = QFile::encodeName(target);
  // link() fails with EEXIST when the target exists, so the name is claimed atomically. The
  // temporary name is then removed.
  if (::link(from.constData(), to.constData()) == 0) {
    ::unlink(from.constData());
    return true;
  }
  int error = errno;
  if (error == EEXIST) return false;
  if (LinkUnsupported(error)) {
    // Without hard links: reserve the name, then move the file onto it.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd >= 0) {
      ::close(fd);
      if (::rename(from.constData(), to.constData()) == 0) return true;
      error = errno;
      ::unlink(to.constData());
    } else {
      error = errno;
    }
  }
  throw Failure(QStringLiteral("The workbook could not be saved as \"%1\": %2.")
                    .arg(target, ErrnoText(error)));
}

}  // namespace

ExcelApplication::~ExcelApplication() = default;

std::shared_ptr<ExcelApplication> ExcelApplication::Start(Services& services) {
  std::shared_ptr<ExcelApplication> app(new ExcelApplication(services));
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  // The table keeps the instance alive until it quits or is handed over.
  shared.running.push_back(app);
  return app;
}

std::shared_ptr<ExcelApplication> ExcelApplication::GetRunning() {
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  if (shared.running.empty()) {
    throw Failure(QStringLiteral("No spreadsheet application is running."));
  }
  // The earliest registered instance that is still listed.
  return shared.running.front();
}

QString ExcelApplication::Name() const {
  return QString::fromUtf16(kSpreadsheetName);
}

void ExcelApplication::SetDisplayAlerts(bool on) {
  requireRunning();
  displayAlerts_ = on;
}

void ExcelApplication::requireRunning() const {
  if (state_ == State::Quit) {
    throw Failure(QStringLiteral("The spreadsheet application has quit."));
  }
  if (state_ == State::HandedOver) {
    throw Failure(QStringLiteral(
        "The spreadsheet application has been handed over to the user and can no longer be "
        "changed."));
  }
}

const Workbook& ExcelApplication::activeWorkbook() const {
  requireRunning();
  if (workbooks_.empty()) {
    throw Failure(QStringLiteral("The spreadsheet application has no open workbook."));
  }
  return workbooks_[activeWorkbook_];
}

Workbook& ExcelApplication::activeWorkbook() {
  // The non-const form reuses the const checks.
  return const_cast<Workbook&>(std::as_const(*this).activeWorkbook());
}

Sheet& ExcelApplication::activeSheet() {
  Workbook& book = activeWorkbook();
  return book.sheets[book.active];
}

void ExcelApplication::WorkbooksOpen(const QString& path, int format, QChar delimiter) {
  requireRunning();
  QString cut;
  switch (format) {
    // Codes 1 to 4 pick a fixed delimiter; 5 leaves none, so each row is one cell.
    case 1:
      cut = QStringLiteral("\t");
      break;
    case 2:
      cut = QStringLiteral(",");
      break;
    case 3:
      cut = QStringLiteral(" ");
      break;
    case 4:
      cut = QStringLiteral(";");
      break;
    case 5:
      break;
    case kCustomDelimiterFormat:
      if (delimiter.isNull() || delimiter == u'\r' || delimiter == u'\n' ||
          delimiter.isSurrogate()) {
        throw Failure(
            QStringLiteral("The text file \"%1\" cannot be opened with that delimiter.").arg(path));
      }
      cut = delimiter;
      break;
    default:
      throw Failure(QStringLiteral("The text file \"%1\" cannot be opened: format %2 is unknown.")
                        .arg(path)
                        .arg(format));
  }
  std::string text = ReadWholeFile(path);
  // A leading UTF-8 byte order mark is dropped here and never becomes text.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) {
    // Bytes that are not UTF-8 become replacement characters.
    QByteArray fixed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    text.assign(fixed.constData(), static_cast<std::size_t>(fixed.size()));
  }
  const QByteArray cutUtf8 = cut.toUtf8();
  std::shared_ptr<const CellGrid> grid = CellGrid::Parse(
      std::move(text), std::string(cutUtf8.constData(), static_cast<std::size_t>(cutUtf8.size())),
      path);

  Workbook book;
  book.name = QFileInfo(path).fileName();
  Sheet sheet;
  sheet.name = SheetNameFor(path);
  if (grid->usedRows() > 0) {
    // The range starts at A1 and reaches the used bottom-right, so leading empty rows and columns
    // stay part of the sheet; an empty file leaves the sheet's cells empty.
    sheet.cells = CellRange(grid, 0, 0, grid->usedTop() + grid->usedRows(),
                            grid->usedLeft() + grid->usedColumns());
    sheet.usedTop = grid->usedTop();
    sheet.usedLeft = grid->usedLeft();
  }
  book.sheets.push_back(std::move(sheet));
  workbooks_.push_back(std::move(book));
  // The opened workbook becomes the active one.
  activeWorkbook_ = workbooks_.size() - 1;
}

void ExcelApplication::CopyUsedRange() {
  const Workbook& book = activeWorkbook();
  auto cells = std::make_shared<const CellRange>(book.sheets[book.active].usedRange());
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    // Shared, so a paste in any instance finds these cells.
    shared.copied = cells;
  }
  services_.copyToClipboard([&cells] { return cells->tabSeparatedText(); });
}

void ExcelApplication::WorkbooksAdd() {
  requireRunning();
  Workbook book;
  // Numbering counts adds by this instance, not the workbooks open now.
  book.name = QStringLiteral("Book%1").arg(++workbooksAdded_);
  Sheet sheet;
  sheet.name = QStringLiteral("Sheet1");
  book.sheets.push_back(std::move(sheet));
  workbooks_.push_back(std::move(book));
  activeWorkbook_ = workbooks_.size() - 1;
}

void ExcelApplication::SheetsAdd() {
  Workbook& book = activeWorkbook();
  QString name;
  // The lowest free SheetN, compared without case; e.g. Sheet1 and Sheet3 give Sheet2.
  for (int n = 1;; ++n) {
    name = QStringLiteral("Sheet%1").arg(n);
    const bool used = std::any_of(book.sheets.begin(), book.sheets.end(), [&](const Sheet& s) {
      return s.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!used) break;
  }
  Sheet sheet;
  sheet.name = name;
  // Inserting at the active index moves the old active sheet one place on, so the unchanged index
  // now names the new sheet.
  book.sheets.insert(book.sheets.begin() + static_cast<std::ptrdiff_t>(book.active),
                     std::move(sheet));
}

int ExcelApplication::SheetsCount() const {
  return static_cast<int>(activeWorkbook().sheets.size());
}

QString ExcelApplication::SheetName(int index) const {
  const Workbook& book = activeWorkbook();
  // Index counts from 1.
  if (index < 1 || static_cast<std::size_t>(index) > book.sheets.size()) {
    throw Failure(QStringLiteral("The workbook \"%1\" has no sheet %2; it has %3.")
                      .arg(book.name)
                      .arg(index)
                      .arg(book.sheets.size()));
  }
  return book.sheets[static_cast<std::size_t>(index) - 1].name;
}

QString ExcelApplication::ActiveSheetName() const {
  const Workbook& book = activeWorkbook();
  return book.sheets[book.active].name;
}

QString ExcelApplication::SheetNameProblem(const QString& name,
                                           const std::vector<QString>& others) {
  // Rules are checked in this order, and only the first one broken is reported; an empty result
  // means the name is acceptable. Length counts UTF-16 units.
  if (name.isEmpty()) return QStringLiteral("A sheet name cannot be empty.");
  if (name.size() > 31) {
    return QStringLiteral("The sheet name \"%1\" is longer than 31 characters.").arg(name);
  }
  for (QChar c : name) {
    if (QStringLiteral(":\\/?*[]").contains(c)) {
      return QStringLiteral(
                 "The sheet name \"%1\" contains \"%2\"; a sheet name cannot contain "
                 ": \\ / ? * [ or ].")
          .arg(name, c);
    }
  }
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) {
    return QStringLiteral("The sheet name \"%1\" begins or ends with an apostrophe.").arg(name);
  }
  if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) {
    return QStringLiteral("The sheet name \"%1\" is reserved.").arg(name);
  }
  for (const QString& other : others) {
    if (other.compare(name, Qt::CaseInsensitive) == 0) {
      return QStringLiteral("The sheet name \"%1\" is already taken by the sheet \"%2\".")
          .arg(name, other);
    }
  }
  return {};
}

void ExcelApplication::SetActiveSheetName(const QString& name) {
  Workbook& book = activeWorkbook();
  std::vector<QString> others;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    // The active sheet is left out, so it may keep its name or change only its case.
    if (i != book.active) others.push_back(book.sheets[i].name);
  }
  const QString problem = SheetNameProblem(name, others);
  if (!problem.isEmpty()) throw Failure(problem);
  book.sheets[book.active].name = name;
}

void ExcelApplication::PasteA1() {
  Sheet& sheet = activeSheet();
  std::shared_ptr<const CellRange> copied = CopiedCells();
  if (!copied) throw Failure(QStringLiteral("There are no copied cells to paste."));
  // An empty copy leaves the sheet as it was. An empty sheet takes the copied range and shares its
  // grid.
  if (sheet.cells.isEmpty() || copied->isEmpty()) {
    if (!copied->isEmpty()) {
      sheet.cells = *copied;
      sheet.usedTop = 0;
      sheet.usedLeft = 0;
    }
  } else {
    // Over other cells: the pasted rectangle replaces what was there.
    const CellRange old = sheet.cells;
    // Example: old 3x3 and copied 2x2 keep the old cells in row 2 or column 2. Old cells inside
    // the pasted rectangle go even where the copied cell is empty, and the copied cells are put
    // last.
    std::vector<std::vector<std::string>> rows(std::max(old.rowCount(), copied->rowCount()));
    auto put = [&](std::uint32_t r, std::uint32_t c, std::string_view bytes) {
      auto& row = rows[r];
      if (row.size() <= c) row.resize(c + 1);
      row[c].assign(bytes);
    };
    old.forEachNonEmptyCell([&](std::uint32_t r, std::uint32_t c, std::string_view bytes) {
      if (r >= copied->rowCount() || c >= copied->columnCount()) put(r, c, bytes);
    });
    copied->forEachNonEmptyCell(put);
    auto grid = CellGrid::FromRows(rows);
    sheet.cells = CellRange(grid, 0, 0, grid->usedTop() + grid->usedRows(),
                            grid->usedLeft() + grid->usedColumns());
    sheet.usedTop = grid->usedTop();
    sheet.usedLeft = grid->usedLeft();
  }
  // The selection spans the pasted rectangle from A1; it is A1 alone when nothing was pasted.
  sheet.selectionBottom = copied->isEmpty() ? 0 : copied->rowCount() - 1;
  sheet.selectionRight = copied->isEmpty() ? 0 : copied->columnCount() - 1;
}

void ExcelApplication::SelectA1() {
  Sheet& sheet = activeSheet();
  sheet.selectionBottom = 0;
  sheet.selectionRight = 0;
}

bool ExcelApplication::Visible() const {
  return visible_;
}

QString ExcelApplication::HandedOverPath() const {
  return handedOverPath_;
}

void ExcelApplication::SetVisible(bool visible) {
  // Asking for visibility again after hand-over does nothing. Asking to hide only checks the
  // state.
  if (state_ == State::HandedOver && visible) return;
  requireRunning();
  if (visible) handOver();
}

void ExcelApplication::handOver() {
  QString chosen;
  bool overwrite = false;
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    // Read once under the lock, so one hand-over uses one consistent path and overwrite flag.
    chosen = shared.handOverPath;
    overwrite = shared.overwrite;
  }
  if (workbooks_.empty()) {
    // Nothing to hand over: the user gets the application without a workbook.
    visible_ = true;
    state_ = State::HandedOver;
    forget();
    return;
  }
  // ResultsFolder creates and checks the folder and may throw before any file is made.
  const QString folder = chosen.isEmpty() ? ResultsFolder() : QFileInfo(chosen).absolutePath();
  QByteArray pattern =
      QFile::encodeName(folder + QStringLiteral("/") + QLatin1String(kPartialWorkbookPrefix) +
                        QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  // Held from before the file exists until its name is remembered below.
  std::optional<SignalsHeld> held(std::in_place);
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    const int error = errno;
    throw Failure(QStringLiteral("The workbook could not be written in the folder %1: %2.")
                      .arg(folder, ErrnoText(error)));
  }
  if (!chosen.isEmpty()) {
    // umask can only be read by setting it, so it is restored at once. A file for a chosen path
    // gets the mode an ordinary new file would get, while one in the results folder keeps
    // mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  ::close(fd);
  const QString temp = QFile::decodeName(pattern);
  // An interrupted program removes the unfinished workbook on its way out.
  struct Partial {
    int ticket;
    // The name is forgotten on every way out of handOver.
    ~Partial() { ForgetPartialFile(ticket); }
  } partial{RememberPartialFile(temp)};
  held.reset();
  QString saved;
  try {
    try {
      WriteWorkbookFile(workbooks_[activeWorkbook_], temp);
    } catch (const Failure& failure) {
      // The user knows the workbook by the name it was to get, not by the
      // temporary one.
      QString description = failure.description();
      description.replace(temp, chosen.isEmpty() ? QStringLiteral("in %1").arg(folder) : chosen);
      throw Failure(description);
    }
    if (chosen.isEmpty()) {
      // Tries Book1.xlsx, Book2.xlsx and so on. A taken name moves on to the next, and any other
      // error throws out of the loop.
      for (int n = 1; saved.isEmpty(); ++n) {
        const QString name = folder + QStringLiteral("/Book%1.xlsx").arg(n);
        if (PublishExclusively(temp, name)) saved = name;
      }
    } else if (overwrite) {
      // Only a file is replaced: a device, a pipe, a folder or a link named as
      // the output stays what it is.
      struct stat st {};
      // lstat does not follow links, so a link itself is refused. A missing target is fine, and
      // rename then replaces a file atomically.
      if (::lstat(QFile::encodeName(chosen).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw Failure(QStringLiteral("The workbook was not saved: %1 is %2, not a file, and only "
                                     "a file is replaced.")
                          .arg(chosen, S_ISLNK(st.st_mode) ? QStringLiteral("a link")
                                                           : KindOfFile(st.st_mode)));
      }
      if (::rename(pattern.constData(), QFile::encodeName(chosen).constData()) != 0) {
        const int error = errno;
        throw Failure(QStringLiteral("The workbook could not be saved as \"%1\": %2.")
                          .arg(chosen, ErrnoText(error)));
      }
      saved = chosen;
    } else if (PublishExclusively(temp, chosen)) {
      saved = chosen;
    } else {
      throw Failure(QStringLiteral("The workbook was not saved: the file \"%1\" already exists.")
                        .arg(chosen));
    }
  } catch (...) {
    ::unlink(pattern.constData());
    // The temporary file is removed before the failure goes on; the state stays Running.
    throw;
  }

  handedOverPath_ = saved;
  visible_ = true;
  state_ = State::HandedOver;
  // Open workbooks are cleared once the workbook is saved.
  workbooks_.clear();
  forget();
  // A chosen path is only saved, not opened.
  if (!chosen.isEmpty()) return;
  // When opening fails, the instance is already handed over and the file stays saved.
  if (!services_.openWorkbook(saved)) {
    throw Failure(QStringLiteral("The workbook was saved as \"%1\", but no program could open it. "
                                 "Open it from there.")
                      .arg(saved));
  }
}

void ExcelApplication::Quit() {
  // Only a running instance quits; a handed-over one stays as it is.
  if (state_ != State::Running) return;
  workbooks_.clear();
  state_ = State::Quit;
  forget();
}

void ExcelApplication::forget() {
  Shared& shared = TheShared();
  // Declared before the lock, so the reference is released only after the mutex is unlocked.
  std::shared_ptr<ExcelApplication> self;  // released after the lock
  std::lock_guard lock(shared.mutex);
  auto it = std::find_if(shared.running.begin(), shared.running.end(),
                         [this](const auto& app) { return app.get() == this; });
  if (it != shared.running.end()) {
    self = std::move(*it);
    shared.running.erase(it);
  }
}

void ExcelApplication::SetHandOverPath(const QString& path, bool overwrite) {
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  // Stored as an absolute path, so later changes of the working folder do not move the target.
  shared.handOverPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  shared.overwrite = overwrite;
}

QString ExcelApplication::ResultsFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  // XDG_CACHE_HOME counts only when it is absolute; otherwise ~/.cache is used.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.cache");
  }
  const QString folder = QDir::cleanPath(base + QStringLiteral("/Tabulon/results"));
  // Both run on every call: the folder is created when missing, then checked, and either step may
  // throw Failure.
  EnsurePrivateFolder(folder);
  CheckPrivateFolder(folder);
  return folder;
}

void ExcelApplication::PrepareHandOver() {
  bool chosen = false;
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    chosen = !shared.handOverPath.isEmpty();
  }
  // Only the results folder is checked ahead of time; a chosen path is checked when saving.
  if (!chosen) ResultsFolder();
}

std::shared_ptr<const CellRange> ExcelApplication::CopiedCells() {
  Shared& shared = TheShared();
  std::lock_guard lock(shared.mutex);
  // The caller gets its own reference, so a later copy or QuitAll cannot free the cells it holds.
  return shared.copied;
}

void ExcelApplication::QuitAll() {
  std::vector<std::shared_ptr<ExcelApplication>> running;
  {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    // The list is copied and Quit runs after unlocking, because Quit calls forget(), which takes
    // the same non-recursive mutex.
    running = shared.running;
    shared.copied.reset();
  }
  for (const auto& app : running) app->Quit();
}

}  // namespace tabulon
