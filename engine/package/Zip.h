#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace tabulon::zip {

// What a package may hold before it counts as hostile. Sizes are counted while
// inflating; the sizes the archive declares are not trusted.
struct Limits {
  // A deck saves two to four parts a slide (the slide, its relationships,
  // notes and theirs) besides its pictures; an entry costs the reader little,
  // and what a deck may read is bounded by the sizes below and by the limits
  // of the readers.
  std::int64_t maxEntries = 100000;
  std::uint64_t maxEntrySize = 64ull << 20;   // inflated bytes of one part
  std::uint64_t maxTotalSize = 512ull << 20;  // inflated bytes of every part read
  std::uint64_t ratioFrom = 1ull << 20;       // the ratio is checked past this size
  std::uint64_t maxRatio = 100;               // inflated bytes per stored byte
};

// A read-only zip package. Parts are looked up by name, ignoring letter case
// (package part names compare case-insensitively). Every failure is thrown as
// a ReadError (engine/deck/ReadError.h); `displayName` is the file's name for the
// reader that reports it.
class Archive {
 public:
  // Opens the file at `path`; the file is never written.
  static Archive openFile(const QString& path, const Limits& limits = {});
  // Opens a package held in memory (the bytes must outlive the archive).
  static Archive openMemory(const void* data, std::size_t size, const QString& displayName,
                            const Limits& limits = {});

  Archive(Archive&& other) noexcept;
  Archive& operator=(Archive&&) = delete;
  ~Archive();

  const QString& displayName() const { return displayName_; }
  bool contains(std::string_view name) const;
  // The name of the first entry in the archive's directory ("" when empty).
  std::string firstEntryName() const;

  // Streams one part: fill the buffer, return the count (0 at the end).
  class Reader {
   public:
    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&&) = delete;
    ~Reader();
    std::size_t read(char* buffer, std::size_t capacity);

   private:
    friend class Archive;
    Reader(Archive& archive, zip_file* file, std::string name, std::uint64_t stored);
    Archive* archive_;
    zip_file* file_;
    std::string name_;
    std::uint64_t stored_;
    std::uint64_t inflated_ = 0;
  };

  // Opens the part `name` (case-insensitive) for reading. Throws when absent.
  Reader open(std::string_view name);
  // Reads a whole part (for small parts such as mimetype).
  std::string readAll(std::string_view name);

 private:
  Archive(::zip* handle, QString displayName, const Limits& limits);
  void index();

  ::zip* handle_;
  QString displayName_;
  Limits limits_;
  std::uint64_t totalInflated_ = 0;
  std::unordered_map<std::string, std::uint64_t> byName_;  // lower-case name -> index
};

std::string LowerAscii(std::string_view s);

}  // namespace tabulon::zip
