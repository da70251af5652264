#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tabulon::ppt {

// Where a compound file's bytes come from. Reading piece by piece lets a file
// on disk give only the sectors the reader needs, not its pictures.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual qint64 size() const = 0;
  // Copies `count` bytes at `offset`, which lie inside the source, to `out`.
  // Throws ReadError when the bytes cannot be read.
  virtual void read(qint64 offset, qint64 count, char* out) const = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(QByteArrayView bytes) : bytes_(bytes) {}
  qint64 size() const override { return bytes_.size(); }
  void read(qint64 offset, qint64 count, char* out) const override;

 private:
  QByteArrayView bytes_;
};

// A read-only view of a compound file (the container of legacy Office files):
// a small file system of storages and streams laid out in sectors that are
// chained through a file allocation table.
//
// Every index read from the file is checked before use: sector numbers
// against the file's size, chains against cycles, stream sizes against the
// sectors that can hold them, the directory tree against loops. A file that
// breaks any of these throws ReadError (damaged or cut short) saying where.
class CompoundFile {
 public:
  static constexpr int kRoot = 0;
  enum class Type : uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

  struct Entry {
    QString name;
    Type type = Type::Empty;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    uint32_t start = 0;
    uint64_t size = 0;
  };

  // True when `bytes` begins with the compound-file signature.
  static bool HasSignature(QByteArrayView bytes);

  // Parses the header, the allocation tables and the directory. The bytes
  // must outlive this object.
  explicit CompoundFile(QByteArrayView bytes);
  explicit CompoundFile(const ByteSource& source);
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  // The entry named `name` (case-insensitive, as the format compares names)
  // among the children of `storage`, or -1.
  int find(int storage, QStringView name) const;
  // The children of a storage, in the directory tree's order.
  std::vector<int> children(int storage) const;
  // The directory entry at `index`, read when first asked for: a directory
  // may span the whole file, but only the entries a walk reaches are read.
  const Entry& entry(int index) const;
  bool isStream(int index) const { return index >= 0 && entry(index).type == Type::Stream; }
  bool isStorage(int index) const {
    return index >= 0 && (entry(index).type == Type::Storage || entry(index).type == Type::Root);
  }

  // The whole content of a stream.
  QByteArray read(int stream) const;

 private:
  static constexpr uint32_t kNoStream = 0xFFFFFFFF;

  // The sectors of a chain: `wanted` of them (a shorter chain is cut short),
  // or with kToTheEnd as many as it has, but no more than `atMost`. `next`
  // gives the table entry of a sector below `tableSize`.
  template <typename Next>
  std::vector<uint32_t> chain(uint32_t start, uint64_t wanted, uint64_t tableSize, Next next,
                              uint32_t limit, const QString& what, uint64_t atMost) const;
  std::vector<uint32_t> chain(uint32_t start, uint64_t wanted, const QString& what,
                              uint64_t atMost = ~uint64_t{0}) const;
  QByteArray sectorBytes(uint32_t index) const;
  QByteArray readChain(uint32_t start, uint64_t size, const QString& what) const;
  uint32_t miniFatEntry(uint32_t index) const;
  // Reads `count` bytes at `offset` of the file; what lies past its end reads
  // as zeros.
  void readAt(uint64_t offset, uint64_t count, char* out) const;

  void load();

  MemorySource memory_{QByteArrayView()};
  const ByteSource* source_ = nullptr;
  qint64 size_ = 0;
  int sectorShift_ = 9;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;  // sectors (whole or partial) present in the file
  uint32_t miniCutoff_ = 4096;
  bool version4_ = false;
  std::vector<uint32_t> fat_;
  // The sectors of the directory, of the mini table and of the mini stream:
  // what they hold is read where it is needed.
  std::vector<uint32_t> directory_;
  uint64_t entryCount_ = 0;
  std::vector<uint32_t> miniFatSectors_;
  std::vector<uint32_t> miniStreamSectors_;
  uint32_t miniSectorCount_ = 0;
  mutable std::unordered_map<uint32_t, Entry> entries_;
};

}  // namespace tabulon::ppt
