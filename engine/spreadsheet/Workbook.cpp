#include "engine/spreadsheet/Workbook.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

// The height of a row of one line, in points.
constexpr double kDefaultRowHeight = 15;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// While it lives, what the library prints on standard error is caught in
// memory; it is passed on only when the write went well (a warning), since a
// failure is described in plain words instead.
class LibraryMessages {
 public:
  LibraryMessages() {
    std::fflush(stderr);
    capture_ = ::memfd_create("tabulon-library-messages", MFD_CLOEXEC);
    if (capture_ < 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(capture_, STDERR_FILENO) < 0) restore();
  }
  ~LibraryMessages() {
    const bool passOn = std::uncaught_exceptions() == 0;
    std::fflush(stderr);
    if (saved_ >= 0) ::dup2(saved_, STDERR_FILENO);
    if (passOn && capture_ >= 0) {
      char buffer[4096];
      ssize_t got;
      ::lseek(capture_, 0, SEEK_SET);
      while ((got = ::read(capture_, buffer, sizeof buffer)) > 0) {
        if (::write(STDERR_FILENO, buffer, static_cast<size_t>(got)) != got) break;
      }
    }
    restore();
  }
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

 private:
  void restore() {
    if (saved_ >= 0) ::close(saved_);
    if (capture_ >= 0) ::close(capture_);
    saved_ = capture_ = -1;
  }
  int capture_ = -1;
  int saved_ = -1;
};

// libxlsxwriter frees the workbook when it is closed; a failed write frees it
// without writing.
struct WorkbookHandle {
  lxw_workbook* book = nullptr;
  ~WorkbookHandle() {
    if (book) lxw_workbook_free(book);
  }
};

// Where the sheets of a workbook wait for the workbook's write. In the
// row-by-row mode the library keeps every sheet in a temporary file of its
// own, open until the workbook is written, so a workbook of many sheets would
// need a descriptor per sheet. Each sheet writes into one shared file instead,
// one sheet after the other, through a stream of its own that holds no
// descriptor: however many sheets, a write needs the shared file and, for a
// moment, the temporary file the library opens for each new sheet.
class SheetStore {
 public:
  SheetStore(const QString& workbook, const QByteArray& folder)
      : workbook_(workbook), folder_(folder) {}
  ~SheetStore() {
    // The library closes a sheet's stream once it has written the sheet into
    // the workbook; an empty sheet's, or any after a failure, it leaves open.
    for (const auto& sheet : sheets_) {
      if (!sheet->closed) std::fclose(sheet->stream);
    }
    if (file_ >= 0) ::close(file_);
  }
  SheetStore(const SheetStore&) = delete;
  SheetStore& operator=(const SheetStore&) = delete;

  // Gives a sheet just added its stream in the shared file, in place of the
  // library's temporary file. Throws Failure with the system's reason.
  void adopt(lxw_worksheet* sheet) {
    if (file_ < 0) open();
    auto stored = std::make_unique<Stored>();
    stored->file = file_;
    stored->start = end_;
    const cookie_io_functions_t io{&Stored::Read, &Stored::Write, &Stored::Seek, &Stored::Close};
    FILE* stream = ::fopencookie(stored.get(), "w+", io);
    if (stream == nullptr) throw std::bad_alloc();
    stored->stream = stream;
    sheets_.push_back(std::move(stored));
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    if (sheet->optimize_tmpfile != nullptr) std::fclose(sheet->optimize_tmpfile);
    sheet->optimize_tmpfile = stream;
    sheet->file = stream;
  }

  // Ends the last sheet adopted: the next sheet's rows go after its own. What
  // the library writes into the sheet later (the last row, which it holds
  // until the workbook is written) is kept in memory.
  void finish() {
    Stored& sheet = *sheets_.back();
    if (std::fflush(sheet.stream) != 0 || sheet.error != 0) failed();
    sheet.finished = true;
    end_ = sheet.start + sheet.length;
  }

  // Throws when a write into the shared file failed.
  void check() const {
    for (const auto& sheet : sheets_) {
      if (sheet->error != 0) Fail(sheet->error);
    }
  }

 private:
  struct Stored {
    int file = -1;
    std::uint64_t start = 0;   // where the sheet's rows begin in the shared file
    std::uint64_t length = 0;  // bytes of them
    bool finished = false;     // writes go to the tail from now on
    std::string tail;
    std::uint64_t position = 0;
    FILE* stream = nullptr;
    bool closed = false;
    int error = 0;

    static ssize_t Read(void* cookie, char* out, size_t size) {
      auto* self = static_cast<Stored*>(cookie);
      std::size_t done = 0;
      while (done < size && self->position < self->length) {
        const ssize_t got =
            ::pread(self->file, out + done,
                    std::min<std::uint64_t>(size - done, self->length - self->position),
                    static_cast<off_t>(self->start + self->position));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          self->error = errno;
          return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        self->position += static_cast<std::uint64_t>(got);
      }
      const std::uint64_t from = self->position - std::min(self->position, self->length);
      if (done < size && self->position >= self->length && from < self->tail.size()) {
        const std::size_t take =
            std::min<std::size_t>(size - done, self->tail.size() - static_cast<std::size_t>(from));
        std::memcpy(out + done, self->tail.data() + from, take);
        done += take;
        self->position += take;
      }
      return static_cast<ssize_t>(done);
    }
    static ssize_t Write(void* cookie, const char* data, size_t size) {
      auto* self = static_cast<Stored*>(cookie);
      if (self->finished) {
        try {
          self->tail.append(data, size);
        } catch (...) {
          self->error = ENOMEM;
          errno = ENOMEM;
          return -1;
        }
        self->position = self->length + self->tail.size();
        return static_cast<ssize_t>(size);
      }
      for (std::size_t put = 0; put < size;) {
        const ssize_t n = ::pwrite(self->file, data + put, size - put,
                                   static_cast<off_t>(self->start + self->length));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          self->error = n < 0 ? errno : ENOSPC;
          errno = self->error;
          return -1;
        }
        put += static_cast<std::size_t>(n);
        self->length += static_cast<std::uint64_t>(n);
      }
      self->position = self->length;
      return static_cast<ssize_t>(size);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
      auto* self = static_cast<Stored*>(cookie);
      std::int64_t to = *offset;
      if (whence == SEEK_CUR) to += static_cast<std::int64_t>(self->position);
      if (whence == SEEK_END) to += static_cast<std::int64_t>(self->length + self->tail.size());
      if (to < 0) return -1;
      self->position = static_cast<std::uint64_t>(to);
      *offset = to;
      return 0;
    }
    static int Close(void* cookie) {
      auto* self = static_cast<Stored*>(cookie);
      self->closed = true;
      std::string().swap(self->tail);
      return 0;
    }
  };

  [[noreturn]] void failed() const {
    const int error = sheets_.back()->error;
    Fail(error != 0 ? error : (errno != 0 ? errno : EIO));
  }

  [[noreturn]] void Fail(int error) const {
    if (error == ENOMEM) throw std::bad_alloc();
    throw Failure(QStringLiteral("The workbook %1 could not be written: %2.")
                      .arg(workbook_, SystemReason(error)));
  }

  void open() {
    // Beside the workbook, as the library's own temporary files: a disk that
    // fills up fails a write that is checked.
    file_ = ::open(folder_.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file_ < 0) {
      QByteArray name = folder_ + "/.tabulon-sheets-XXXXXX";
      file_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (file_ < 0) Fail(errno);
      ::unlink(name.constData());
    }
  }

  QString workbook_;
  QByteArray folder_;
  int file_ = -1;
  std::uint64_t end_ = 0;
  std::vector<std::unique_ptr<Stored>> sheets_;
};

// The library does not survive every allocation that fails: a sheet whose
// creation runs out of memory is freed half made, and that crashes it. So the
// room a step of the library needs is made sure of before the step, and a
// want of memory fails the write in plain words instead.
void EnsureRoom(std::size_t bytes) {
  void* room = std::malloc(bytes);
  if (room == nullptr) throw std::bad_alloc();
  std::free(room);
}

// A new sheet: a row of cell pointers for the whole width of a sheet (128 KB)
// and its tables, with room to spare.
constexpr std::size_t kRoomForSheet = 1 << 20;
// Writing the workbook: compression, the parts that list every sheet, and a
// sheet's part at a time.
constexpr std::size_t kRoomForWrite = 16 << 20;
constexpr std::size_t kRoomForWritePerSheet = 4 << 10;

// Why a written workbook came out incomplete: the error the library's last
// write left, or else what the folder or the file size limit tells.
QString IncompleteReason(int error, const QByteArray& folder) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO || error == EROFS) {
    return SystemReason(error);
  }
  struct statvfs disk {};
  if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0) {
    return SystemReason(ENOSPC);
  }
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return SystemReason(EFBIG);
  }
  return QStringLiteral("the file came out incomplete");
}

// True when every sheet part of the written workbook ends as a sheet ends.
bool SheetsComplete(const QByteArray& file, std::size_t sheets) {
  int code = 0;
  zip_t* archive = zip_open(file.constData(), ZIP_RDONLY, &code);
  if (archive == nullptr) return false;
  bool complete = true;
  for (std::size_t i = 1; i <= sheets && complete; ++i) {
    const std::string name = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
    zip_file_t* part = zip_fopen(archive, name.c_str(), 0);
    if (part == nullptr) {
      complete = false;
      break;
    }
    std::string tail;
    std::vector<char> buffer(1 << 16);
    zip_int64_t got;
    while ((got = zip_fread(part, buffer.data(), buffer.size())) > 0) {
      tail.append(buffer.data(), static_cast<std::size_t>(got));
      if (tail.size() > 64) tail.erase(0, tail.size() - 64);
    }
    if (got < 0) complete = false;
    zip_fclose(part);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
    if (tail.size() < 12 || tail.compare(tail.size() - 12, 12, "</worksheet>") != 0) {
      complete = false;
    }
  }
  zip_discard(archive);
  return complete;
}

}  // namespace

bool IsLosslessNumber(std::string_view text, double* value) {
  if (text.empty() || text.size() > 40) return false;
  const std::size_t first = text[0] == '-' ? 1 : 0;
  if (first >= text.size() || text[first] < '0' || text[first] > '9') return false;
  int significant = 0;
  bool leading = true;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') continue;
    if (c < '0' || c > '9') return false;
    if (c != '0') leading = false;
    if (!leading) ++significant;
  }
  if (significant > 15) return false;
  double v = 0;
  const auto parsed =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return false;
  if (!std::isfinite(v) || (v == 0 && first == 1)) return false;  // "-0" shows as 0
  char buffer[64];
  const auto shown = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
  if (shown.ec != std::errc()) return false;
  if (std::string_view(buffer, static_cast<std::size_t>(shown.ptr - buffer)) != text) return false;
  if (value) *value = v;
  return true;
}

void StoredCellText(std::string_view cell, std::string& out, bool& lineBreak) {
  out.clear();
  lineBreak = false;
  const std::size_t n = cell.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = cell[i];
    switch (c) {
      case '\x0B':
        out += '\n';
        lineBreak = true;
        break;
      case '\0':
        out += "_x0000_";
        break;
      case '_':
        // A literal "_xHHHH_" would be read as an escaped character.
        if (i + 6 < n && (cell[i + 1] == 'x' || cell[i + 1] == 'X') && IsHex(cell[i + 2]) &&
            IsHex(cell[i + 3]) && IsHex(cell[i + 4]) && IsHex(cell[i + 5]) && cell[i + 6] == '_') {
          out += "_x005F";
        }
        out += '_';
        break;
      case '\xEF':
        // U+FFFE and U+FFFF are not characters that XML may hold.
        if (i + 2 < n && cell[i + 1] == '\xBF' &&
            (cell[i + 2] == '\xBE' || cell[i + 2] == '\xBF')) {
          out += cell[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
          i += 2;
          break;
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
}

namespace {

void WriteWorkbook(const Workbook& book, const QString& path) {
  const QByteArray file = FileNameBytes(path);
  // The sheets wait in a file until the workbook is written (SheetStore),
  // and the library opens temporary files of its own. They go beside the
  // workbook, on the same disk: a disk that fills up then fails the
  // workbook's own write, which is checked, besides the library's temporary
  // files, whose writes it does not check.
  const QByteArray tmpdir = FileNameBytes(FolderOfFile(path));
  std::uint64_t textSize = 0;
  for (const Sheet& sheet : book.sheets) {
    if (!sheet.cells.isEmpty()) textSize += sheet.cells.textSize();
  }
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows are written in order, one at a time
  options.tmpdir = const_cast<char*>(tmpdir.constData());
  options.use_zip64 = textSize > (std::uint64_t{1} << 30) ? LXW_TRUE : LXW_FALSE;
  // The library prints its own lines on standard error; the failure below
  // says the same in plain words.
  LibraryMessages messages;
  SheetStore store(path, tmpdir);
  WorkbookHandle handle;
  errno = 0;
  handle.book = workbook_new_opt(file.constData(), &options);
  if (!handle.book) {
    const int error = errno;
    throw Failure(QStringLiteral("The workbook %1 could not be written: %2.")
                      .arg(path, error ? SystemReason(error) : QStringLiteral("Out of memory")));
  }
  auto fail = [&](const QString& where, lxw_error error) {
    const int system = errno;
    const QString detail = QString::fromUtf8(lxw_strerror(error));
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED) {
      throw Failure(
          QStringLiteral("The workbook %1 could not be written: Out of memory.").arg(path));
    }
    if (system != 0) {
      throw Failure(QStringLiteral("The workbook %1 could not be written: %2.")
                        .arg(path, SystemReason(system)));
    }
    throw Failure(
        QStringLiteral("The workbook %1 could not be written (%2: %3).").arg(path, where, detail));
  };
  auto check = [&](const QString& where, lxw_error error) {
    if (error == LXW_NO_ERROR) return;
    errno = 0;
    fail(where, error);
  };
  // The creation time the workbook records: now, or the time that
  // SOURCE_DATE_EPOCH gives (seconds since 1970), so that the same text gives
  // the same bytes for whoever must compare or reproduce them.
  bool fixedTime = false;
  const qlonglong epoch = qEnvironmentVariableIntValue("SOURCE_DATE_EPOCH", &fixedTime);
  if (fixedTime && epoch > 0) {
    lxw_doc_properties properties{};
    properties.created = static_cast<time_t>(epoch);
    check(QStringLiteral("its properties"), workbook_set_properties(handle.book, &properties));
  }
  lxw_format* wrap = workbook_add_format(handle.book);
  if (wrap == nullptr) throw std::bad_alloc();
  format_set_text_wrap(wrap);

  std::string text;
  bool lineBreak = false;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    const Sheet& sheet = book.sheets[s];
    const QByteArray name = sheet.name.toUtf8();
    EnsureRoom(kRoomForSheet);
    errno = 0;
    lxw_worksheet* ws = workbook_add_worksheet(handle.book, name.constData());
    if (!ws) {
      // The library also fails a sheet for want of memory or of a
      // temporary file; only a name it does not take is the name's fault.
      const int system = errno;
      if (workbook_validate_sheet_name(handle.book, name.constData()) != LXW_NO_ERROR) {
        throw Failure(QStringLiteral("The workbook \"%1\" could not be written: the sheet name "
                                     "\"%2\" was refused.")
                          .arg(path, sheet.name));
      }
      if (system == 0 || system == ENOMEM) throw std::bad_alloc();
      throw Failure(QStringLiteral("The workbook %1 could not be written: %2.")
                        .arg(path, SystemReason(system)));
    }
    store.adopt(ws);
    worksheet_set_selection(ws, 0, 0, sheet.selectionBottom,
                            static_cast<lxw_col_t>(sheet.selectionRight));
    if (s == book.active) worksheet_activate(ws);
    // A row is written once all its cells are known: a cell with line breaks
    // needs the row's height set before the row's first cell is written, or a
    // spreadsheet program shows its lines on top of each other.
    std::vector<std::pair<std::uint32_t, std::string_view>> rowCells;
    std::uint32_t pendingRow = 0;
    auto writeRow = [&] {
      std::size_t lines = 1;
      for (const auto& cell : rowCells) {
        lines =
            std::max<std::size_t>(lines, 1 + static_cast<std::size_t>(std::count(
                                                 cell.second.begin(), cell.second.end(), '\x0B')));
      }
      if (lines > 1) {
        check(QStringLiteral("sheet \"%1\", row %2").arg(sheet.name).arg(pendingRow + 1),
              worksheet_set_row(ws, pendingRow, kDefaultRowHeight * static_cast<double>(lines),
                                nullptr));
      }
      for (const auto& [column, bytes] : rowCells) {
        double number = 0;
        lxw_error error;
        if (IsLosslessNumber(bytes, &number)) {
          error = worksheet_write_number(ws, pendingRow, static_cast<lxw_col_t>(column), number,
                                         nullptr);
        } else {
          StoredCellText(bytes, text, lineBreak);
          error = worksheet_write_string(ws, pendingRow, static_cast<lxw_col_t>(column),
                                         text.c_str(), lineBreak ? wrap : nullptr);
        }
        if (error != LXW_NO_ERROR) {
          errno = 0;
          fail(QStringLiteral("sheet \"%1\", row %2, column %3")
                   .arg(sheet.name)
                   .arg(pendingRow + 1)
                   .arg(column + 1),
               error);
        }
      }
      rowCells.clear();
    };
    sheet.cells.forEachNonEmptyCell(
        [&](std::uint32_t row, std::uint32_t column, std::string_view bytes) {
          if (row != pendingRow && !rowCells.empty()) writeRow();
          pendingRow = row;
          rowCells.emplace_back(column, bytes);
        });
    if (!rowCells.empty()) writeRow();
    store.finish();
  }
  EnsureRoom(kRoomForWrite + kRoomForWritePerSheet * book.sheets.size());
  lxw_workbook* book_ = handle.book;
  handle.book = nullptr;
  errno = 0;
  const lxw_error error = workbook_close(book_);
  if (error != LXW_NO_ERROR) fail(QStringLiteral("closing the file"), error);
  store.check();
  // The library does not check the writes of its temporary files: a disk that
  // filled up on the way shows as a sheet that does not end.
  const int system = errno;
  if (!SheetsComplete(file, book.sheets.size())) {
    throw Failure(QStringLiteral("The workbook %1 could not be written: %2.")
                      .arg(path, IncompleteReason(system, tmpdir)));
  }
}

}  // namespace

void WriteWorkbookFile(const Workbook& book, const QString& path) {
  try {
    WriteWorkbook(book, path);
  } catch (const std::bad_alloc&) {
    throw Failure(QStringLiteral("The workbook %1 could not be written: Out of memory.").arg(path));
  }
}

}  // namespace tabulon
