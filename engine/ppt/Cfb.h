#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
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
  const Entry& entry(int index) const { return entries_[static_cast<size_t>(index)]; }
  bool isStream(int index) const { return index >= 0 && entry(index).type == Type::Stream; }
  bool isStorage(int index) const {
    return index >= 0 && (entry(index).type == Type::Storage || entry(index).type == Type::Root);
  }

  // The whole content of a stream.
  QByteArray read(int stream) const;

 private:
  static constexpr uint32_t kNoStream = 0xFFFFFFFF;

  std::vector<uint32_t> chain(uint32_t start, uint64_t minSectors,
                              const std::vector<uint32_t>& table, uint32_t limit,
                              const QString& what) const;
  QByteArray sectorBytes(uint32_t index) const;
  QByteArray readChain(uint32_t start, uint64_t size, const QString& what) const;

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
  std::vector<uint32_t> miniFat_;
  std::vector<Entry> entries_;
  QByteArray miniStream_;
};

}  // namespace tabulon::ppt
