/*
 * Opens zip packages read-only through libzip and streams their parts, counting inflated bytes
 * against the Limits. A package comes either from a file, read through a pread source of its own,
 * or from bytes in memory. Opening builds a case-insensitive name index once; contains, open and
 * readAll then consult that index. open hands back a Reader that keeps a pointer to its Archive,
 * so every read adds to one archive-wide total. Each libzip failure becomes a ReadError through
 * ProblemOf, with InPart adding the part's name, and is thrown.
 */
#include "engine/package/Zip.h"

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/RegularFile.h"
#include "engine/deck/ReadError.h"

namespace tabulon::zip {

namespace {

// What a libzip error means for the file, in plain words.
ReadError ProblemOf(zip_error_t* error) {
  // The choice rests on libzip's own code only; the system errno kept beside it plays no part.
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
      return {ReadProblem::Damaged,
              QStringLiteral("its zip directory is missing (the file may be cut off)")};
    case ZIP_ER_INCONS:
      return {ReadProblem::Damaged, QStringLiteral("its zip directory is inconsistent")};
    case ZIP_ER_CRC:
      return {ReadProblem::Damaged, QStringLiteral("a part fails its checksum")};
    case ZIP_ER_COMPNOTSUPP:
      return {ReadProblem::Unsupported, QStringLiteral("a zip compression method")};
    case ZIP_ER_ENCRNOTSUPP:
    // The encryption and password codes all map to PasswordProtected, with no detail to add.
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return {ReadProblem::PasswordProtected, {}};
    case ZIP_ER_MEMORY:
      return {ReadProblem::TooLarge, {}};
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
      return {ReadProblem::OpenFailed, QStringLiteral("it does not exist or cannot be read")};
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
      return {ReadProblem::ReadFailed, QStringLiteral("a read error occurred")};
    default:
      // The library's own words only as the detail.
      return {ReadProblem::DamagedOrCutShort, QString::fromUtf8(zip_error_strerror(error))};
  }
}

// The same, saying which part it happened in.
ReadError InPart(ReadError error, const QString& part) {
  // The wording differs by problem so the part name reads on from each detail: an unsupported
  // method gives "a zip compression method in part word/x.xml". A PasswordProtected error with an
  // empty detail comes back unchanged.
  if (error.problem == ReadProblem::DamagedOrCutShort) {
    error.detail += QStringLiteral("; part %1").arg(part);
  } else if (error.problem == ReadProblem::Unsupported) {
    error.detail += QStringLiteral(" in part %1").arg(part);
  } else if (!error.detail.isEmpty()) {
    error.detail += QStringLiteral(" (part %1)").arg(part);
  }
  return error;
}

}  // namespace

// Only A to Z are folded and every other byte passes through. So "Slide1.XML" and "slide1.xml"
// index alike, but non-ASCII names that differ only in case do not.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Archive::Archive(::zip* handle, QString displayName, const Limits& limits)
    : handle_(handle), displayName_(std::move(displayName)), limits_(limits) {}

// The handle is taken over and the source's cleared, so only the new archive discards it; the
// index and the inflated total move with it.
Archive::Archive(Archive&& other) noexcept
    : handle_(other.handle_),
      displayName_(std::move(other.displayName_)),
      limits_(other.limits_),
      totalInflated_(other.totalInflated_),
      byName_(std::move(other.byName_)) {
  other.handle_ = nullptr;
}

Archive::~Archive() {
  // Discarding never writes, whatever happened to the handle.
  if (handle_ != nullptr) zip_discard(handle_);
}

namespace {

// A package file read with pread through a window of its own: libzip's stdio
// source seeks before every read and reads in pieces of a few kilobytes,
// which costs more in system calls than inflating the parts.
struct FileSource {
  // A read that misses the window and wants at least these 64 KiB goes straight to pread instead
  // of through the window.
  static constexpr std::size_t kWindow = 64 << 10;
  int fd = -1;
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  std::uint64_t windowStart = 0;
  // The window holds the bytes from windowStart up to windowStart + windowLength; near the end of
  // the file windowLength falls short of kWindow.
  std::size_t windowLength = 0;
  zip_error_t error;
  char window[kWindow];

  // Reads up to `length` bytes at `offset`; -1 on failure.
  zip_int64_t readAt(char* out, std::uint64_t offset, std::size_t length) {
    // pread may return fewer bytes than asked, so it is repeated until the length is met, the file
    // ends (n == 0) or an error other than an interrupted call occurs. That error is kept for
    // libzip's ZIP_SOURCE_ERROR query.
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        zip_error_set(&error, ZIP_ER_READ, errno);
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<zip_int64_t>(done);
  }

  zip_int64_t read(char* out, std::uint64_t length) {
    // Reads are capped at the size taken from fstat when the source was made.
    if (position >= size) return 0;
    const std::size_t want = static_cast<std::size_t>(std::min(length, size - position));
    // Example: at position 100000 with no window there and a request of 4096 bytes, 64 KiB are
    // read from 100000 into the window and the first 4096 are copied. The next sequential reads
    // are then served from memory without a system call.
    if (position < windowStart || position >= windowStart + windowLength) {
      if (want >= kWindow) {
        const zip_int64_t n = readAt(out, position, want);
        if (n > 0) position += static_cast<std::uint64_t>(n);
        return n;
      }
      const zip_int64_t n = readAt(window, position, kWindow);
      if (n < 0) return -1;
      windowStart = position;
      windowLength = static_cast<std::size_t>(n);
      if (n == 0) return 0;
    }
    const std::size_t from = static_cast<std::size_t>(position - windowStart);
    // A request that runs past the window's end gets only what the window holds; the next call
    // refills the window from the new position.
    const std::size_t take = std::min(want, windowLength - from);
    std::memcpy(out, window + from, take);
    position += take;
    return static_cast<zip_int64_t>(take);
  }

  // libzip drives the source through this callback, with state being the FileSource given at
  // creation. Any command not listed under SUPPORTS is refused with ZIP_ER_OPNOTSUPP.
  static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* self = static_cast<FileSource*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        // Opening rewinds the position but keeps the window, whose bytes stay valid since the file
        // is only read.
        self->position = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return self->read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
          zip_error_set(&self->error, ZIP_ER_INVAL, 0);
          return -1;
        }
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = self->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      // FREE is the source's last call; the source owns the descriptor and the state, so both are
      // released here.
      case ZIP_SOURCE_FREE:
        ::close(self->fd);
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t to =
            zip_source_seek_compute_offset(self->position, self->size, data, length, &self->error);
        if (to < 0) return -1;
        self->position = static_cast<std::uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(self->position);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

}  // namespace

Archive Archive::openFile(const QString& path, const Limits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // Opened as a regular file only, so that a named pipe fails at once.
  const int fd = OpenRegularFile(path);
  struct stat info {};
  auto* state = new (std::nothrow) FileSource;
  // Until a source exists nothing else owns fd or state, so both are released by hand before
  // throwing.
  if (state == nullptr || ::fstat(fd, &info) != 0) {
    delete state;
    ::close(fd);
    zip_error_fini(&error);
    ThrowReadError(ReadProblem::ReadFailed, QStringLiteral("a read error occurred"));
  }
  state->fd = fd;
  state->size = static_cast<std::uint64_t>(info.st_size);
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function_create(&FileSource::Callback, state, &error);
  // Creation failed, so the callback will never see FREE; the descriptor and state are released
  // here instead.
  if (source == nullptr) {
    ::close(fd);
    zip_error_fini(&state->error);
    delete state;
    const ReadError problem = ProblemOf(&error);
    zip_error_fini(&error);
    throw problem;
  }
  ::zip* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (handle == nullptr) {
    zip_source_free(source);  // closes the file
    const ReadError problem = ProblemOf(&error);
    zip_error_fini(&error);
    throw problem;
  }
  zip_error_fini(&error);
  Archive archive(handle, path, limits);
  // Indexing runs before the archive is returned, so a directory that cannot be read or is too
  // large throws while opening, and the archive's destructor discards the handle.
  archive.index();
  return archive;
}

Archive Archive::openMemory(const void* data, std::size_t size, const QString& displayName,
                            const Limits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // A freeing flag of 0 tells libzip not to free the bytes, which is why the caller must keep them
  // alive.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    ThrowReadError(ReadProblem::TooLarge);
  }
  ::zip* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (handle == nullptr) {
    zip_source_free(source);
    const ReadError problem = ProblemOf(&error);
    zip_error_fini(&error);
    throw problem;
  }
  zip_error_fini(&error);
  Archive archive(handle, displayName, limits);
  archive.index();
  return archive;
}

void Archive::index() {
  const zip_int64_t count = zip_get_num_entries(handle_, 0);
  if (count < 0) {
    ThrowReadError(ReadProblem::Damaged, QStringLiteral("its zip directory cannot be read"));
  }
  // Example: with the default maxEntries of 100000, a package of 100001 entries throws here before
  // any name is read.
  if (count > limits_.maxEntries) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("it has too many parts (%1; at most %2 are accepted)")
                       .arg(count)
                       .arg(limits_.maxEntries));
  }
  byName_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(handle_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // Entries whose name libzip cannot give stay out of the index and can never be opened by name.
    if (name == nullptr) continue;
    // The first entry of a name wins, as in the archive's own lookup.
    byName_.emplace(LowerAscii(name), static_cast<std::uint64_t>(i));
  }
}

bool Archive::contains(std::string_view name) const {
  return byName_.count(LowerAscii(name)) != 0;
}

std::string Archive::firstEntryName() const {
  // This reads the directory itself, not byName_, so it gives the entry at index 0 with its stored
  // case.
  if (zip_get_num_entries(handle_, 0) <= 0) return {};
  const char* name = zip_get_name(handle_, 0, ZIP_FL_ENC_GUESS);
  return name ? std::string(name) : std::string();
}

Archive::Reader Archive::open(std::string_view name) {
  const auto it = byName_.find(LowerAscii(name));
  // Messages show the name as asked for, not as stored.
  const QString part = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (it == byName_.end()) {
    ThrowReadError(ReadProblem::Damaged, QStringLiteral("the part %1 is missing").arg(part));
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(handle_, it->second, 0, &stat) != 0) {
    ThrowReadError(ReadProblem::Damaged, QStringLiteral("the part %1 cannot be read").arg(part));
  }
  // Encryption is rejected up front only when stat reports a method. Otherwise a password failure
  // surfaces at zip_fopen_index and maps to PasswordProtected through ProblemOf.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    ThrowReadError(ReadProblem::PasswordProtected);
  }
  zip_file_t* file = zip_fopen_index(handle_, it->second, 0);
  if (file == nullptr) {
    throw InPart(ProblemOf(zip_get_error(handle_)), part);
  }
  // An unknown stored size is taken as 0; with that, the ratio check in read trips as soon as the
  // part inflates past ratioFrom.
  const std::uint64_t stored = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
  return Reader(*this, file, std::string(name), stored);
}

std::string Archive::readAll(std::string_view name) {
  Reader reader = open(name);
  std::string out;
  char buffer[16 * 1024];
  while (const std::size_t n = reader.read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

Archive::Reader::Reader(Archive& archive, zip_file* file, std::string name, std::uint64_t stored)
    : archive_(&archive), file_(file), name_(std::move(name)), stored_(stored) {}

Archive::Reader::Reader(Reader&& other) noexcept
    : archive_(other.archive_),
      file_(other.file_),
      name_(std::move(other.name_)),
      stored_(other.stored_),
      inflated_(other.inflated_) {
  other.file_ = nullptr;
}

Archive::Reader::~Reader() {
  if (file_ != nullptr) zip_fclose(file_);
}

std::size_t Archive::Reader::read(char* buffer, std::size_t capacity) {
  const zip_int64_t n = zip_fread(file_, buffer, capacity);
  const auto part = [this] { return QString::fromStdString(name_); };
  if (n < 0) {
    zip_error_t* error = zip_file_get_error(file_);
    throw InPart(ProblemOf(error), part());
  }
  const auto got = static_cast<std::uint64_t>(n);
  inflated_ += got;
  // The total lives in the archive, so every reader opened from it adds to one count. The reader
  // holds a raw pointer, so the archive must outlive it.
  archive_->totalInflated_ += got;
  const Limits& limits = archive_->limits_;
  if (inflated_ > limits.maxEntrySize) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("the part %1 inflates to more than %2 MB (possibly a zip bomb)")
                       .arg(part())
                       .arg(limits.maxEntrySize >> 20));
  }
  // Example: a part stored in 20000 bytes with maxRatio 100 may inflate to 2000000 bytes; once
  // past both that and ratioFrom, the read throws. Parts inflating to at most ratioFrom are never
  // ratio-checked.
  if (inflated_ > limits.ratioFrom && inflated_ > stored_ * limits.maxRatio) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("the part %1 inflates more than %2 times (a zip bomb)")
                       .arg(part())
                       .arg(limits.maxRatio));
  }
  // Every byte read counts, so reading a part twice spends the budget twice.
  if (archive_->totalInflated_ > limits.maxTotalSize) {
    ThrowReadError(ReadProblem::TooLarge,
                   QStringLiteral("its parts inflate to more than %1 MB (possibly a zip bomb)")
                       .arg(limits.maxTotalSize >> 20));
  }
  // The limits are checked after the bytes are already in the buffer, so a throw comes at most
  // capacity bytes past a limit.
  return static_cast<std::size_t>(n);
}

}  // namespace tabulon::zip
