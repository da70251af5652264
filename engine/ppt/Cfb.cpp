/*
 * Reads a sector-based compound file from memory or from a ByteSource, checking every chain and
 * index against the file's size as it goes. load reads the header, the whole allocation table and
 * the directory chain once. entry reads directory entries lazily and caches them, children walks a
 * storage's tree and find matches a name among the children. read returns a stream's bytes, either
 * from regular sectors chained through the allocation table or from 64-byte mini sectors chained
 * through the mini table. Each inconsistency is reported through Damaged.
 */
#include "engine/ppt/Cfb.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/deck/ReadError.h"

namespace tabulon::ppt {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kHeaderFatEntries = 109;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kMiniSectorSize = 64;
// Passed as wanted, kToTheEnd makes chain follow a chain until kEndOfChain instead of to a count.
constexpr uint64_t kToTheEnd = ~uint64_t{0};

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Fields are little-endian, low byte first; U32 and U64 build on U16 the same way.
uint16_t U16(const char* p) {
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) |
                               (static_cast<unsigned char>(p[1]) << 8));
}

uint32_t U32(const char* p) {
  return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

uint64_t U64(const char* p) {
  return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

}  // namespace

bool CompoundFile::HasSignature(QByteArrayView bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

void MemorySource::read(qint64 offset, qint64 count, char* out) const {
  std::memcpy(out, bytes_.data() + offset, static_cast<size_t>(count));
}

// source_ points at the object's own memory_, so both constructors read through the same
// ByteSource path.
CompoundFile::CompoundFile(QByteArrayView bytes) : memory_(bytes), source_(&memory_) {
  load();
}

CompoundFile::CompoundFile(const ByteSource& source) : source_(&source) {
  load();
}

void CompoundFile::load() {
  size_ = source_->size();
  char header[kHeaderSize] = {};
  // A file shorter than the header fills only what it has, and the rest of header stays zero from
  // its initializer.
  source_->read(0, std::min<qint64>(size_, kHeaderSize), header);
  // The signature is checked before the length, so a short file of another kind is reported as not
  // a compound file.
  if (!HasSignature(QByteArrayView(header, std::min<qint64>(size_, 8)))) {
    Damaged(QStringLiteral("it does not begin like a compound file"));
  }
  if (size_ < kHeaderSize) Damaged(QStringLiteral("the compound-file header is cut short"));
  const char* h = header;
  if (U16(h + 0x1C) != 0xFFFE) Damaged(QStringLiteral("the compound-file header is invalid"));
  sectorShift_ = U16(h + 0x1E);
  // Only shifts 9 and 12 are taken, that is 512- or 4096-byte sectors; mini sectors must have
  // shift 6, 64 bytes.
  if (sectorShift_ != 9 && sectorShift_ != 12) {
    Damaged(QStringLiteral("the compound-file header gives an invalid sector size"));
  }
  if (U16(h + 0x20) != 6) {
    Damaged(QStringLiteral("the compound-file header gives an invalid mini sector size"));
  }
  version4_ = U16(h + 0x1A) == 4;
  sectorSize_ = 1u << sectorShift_;
  const auto size = static_cast<uint64_t>(size_);
  // Sector n starts at (n + 1) * sectorSize_, past the header block. Example: 5000 bytes with
  // 512-byte sectors give (5000 - 512 + 511) / 512 = 9 sectors, the last one cut short.
  const uint64_t sectors =
      size > sectorSize_ ? (size - sectorSize_ + sectorSize_ - 1) / sectorSize_ : 0;
  sectorCount_ = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegularSector));

  // The allocation table's own sectors: 109 listed in the header, the rest in
  // a chain of extension sectors, each ending with the number of the next.
  // Only the table sectors that cover the file are read: entries past its
  // last sector could only point beyond it.
  const uint32_t fatSectorCount = U32(h + 0x2C);
  if (fatSectorCount > sectorCount_) {
    Damaged(
        QStringLiteral("the compound-file header lists more table sectors than the file holds"));
  }
  const uint32_t perSector = sectorSize_ / 4;
  // Example: 9 sectors at 128 entries per 512-byte table sector need one table sector, however
  // many the header lists.
  const uint32_t fatNeeded = std::min(
      fatSectorCount, static_cast<uint32_t>((uint64_t{sectorCount_} + perSector - 1) / perSector));
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(fatNeeded);
  auto addFatSector = [&](uint32_t index) {
    // Once enough table sectors are known, further listed ones are ignored; free entries are
    // skipped.
    if (fatSectors.size() >= fatNeeded || index == kFreeSector) return;
    if (index >= sectorCount_) {
      Damaged(
          QStringLiteral("allocation table sector %1 lies beyond the end of the file").arg(index));
    }
    fatSectors.push_back(index);
  };
  for (uint32_t i = 0; i < kHeaderFatEntries; ++i) addFatSector(U32(h + 0x4C + 4 * i));
  {
    uint32_t next = U32(h + 0x44);
    std::vector<bool> seen(sectorCount_);
    while (fatSectors.size() < fatNeeded && next != kEndOfChain && next != kFreeSector) {
      if (next >= sectorCount_) {
        Damaged(QStringLiteral("the allocation table's extension chain points to sector %1, "
                               "beyond the end of the file")
                    .arg(next));
      }
      if (seen[next]) Damaged(QStringLiteral("the allocation table's extension chain loops"));
      seen[next] = true;
      const QByteArray bytes = sectorBytes(next);
      const char* s = bytes.constData();
      // Each extension sector lists perSector - 1 table sectors; its last four bytes give the next
      // extension sector.
      for (uint32_t i = 0; i + 1 < perSector; ++i) addFatSector(U32(s + 4 * i));
      next = U32(s + 4 * (perSector - 1));
    }
  }
  fat_.resize(static_cast<size_t>(fatSectors.size()) * perSector);
  for (size_t k = 0; k < fatSectors.size(); ++k) {
    const QByteArray bytes = sectorBytes(fatSectors[k]);
    const char* s = bytes.constData();
    for (uint32_t i = 0; i < perSector; ++i) fat_[k * perSector + i] = U32(s + 4 * i);
  }

  // Directory: 128-byte entries; entry 0 is the root storage. Its chain is
  // followed now, its entries read when a walk reaches them.
  directory_ = chain(U32(h + 0x30), kToTheEnd, QStringLiteral("the directory"));
  // Example: 3 directory sectors of 512 bytes hold 3 * 4 = 12 entries.
  entryCount_ = uint64_t{directory_.size()} * (sectorSize_ / kEntrySize);
  if (entryCount_ == 0) Damaged(QStringLiteral("the compound-file directory is empty"));
  const Entry& root = entry(kRoot);
  if (root.type != Type::Root) {
    Damaged(QStringLiteral("the compound-file directory has no root entry"));
  }

  // Streams under 4096 bytes live in 64-byte pieces of the mini stream, which
  // is the root entry's own data, chained through the mini allocation table.
  // Both are read piece by piece when a small stream is read; of the mini
  // table only the sectors that cover the mini stream count.
  if (root.size > 0 && root.start != kEndOfChain) {
    // The mini stream's sector count comes from the root's size, so a shorter chain is reported as
    // cut short.
    const uint64_t wanted = (root.size + sectorSize_ - 1) / sectorSize_;
    if (wanted > sectorCount_) {
      Damaged(QStringLiteral("the mini stream claims %1 bytes, more than the file holds")
                  .arg(root.size));
    }
    miniStreamSectors_ = chain(root.start, wanted, QStringLiteral("the mini stream"));
    // Only whole mini sectors count; a tail of the root's size under 64 bytes holds none.
    miniSectorCount_ = static_cast<uint32_t>(root.size / kMiniSectorSize);
  }
  const uint32_t miniFatStart = U32(h + 0x3C);
  // The mini table is read only when the header value at 0x40 is non-zero and a start is given.
  if (U32(h + 0x40) != 0 && miniFatStart != kEndOfChain) {
    const uint64_t covering = (uint64_t{miniSectorCount_} + perSector - 1) / perSector;
    // The mini table is followed to its end but no further than the sectors covering the mini
    // stream, and at least one.
    miniFatSectors_ = chain(miniFatStart, kToTheEnd, QStringLiteral("the mini table"),
                            std::max<uint64_t>(covering, 1));
  }
}

const CompoundFile::Entry& CompoundFile::entry(int index) const {
  const auto at = static_cast<uint32_t>(index);
  // Each entry is parsed at most once; later calls return the cached copy.
  if (const auto found = entries_.find(at); found != entries_.end()) return found->second;
  if (index < 0 || at >= entryCount_) {
    Damaged(QStringLiteral("the compound-file directory refers to entry %1, which does not exist")
                .arg(at));
  }
  const uint32_t perSector = sectorSize_ / kEntrySize;
  char e[kEntrySize];
  // The entry lies in directory sector at / perSector, at slot at % perSector. Example: with
  // 512-byte sectors, entry 9 is in directory_[2] at byte 128.
  readAt((uint64_t{directory_[at / perSector]} + 1) * sectorSize_ +
             uint64_t{at % perSector} * kEntrySize,
         kEntrySize, e);
  Entry entry;
  const uint16_t nameBytes = std::min<uint16_t>(U16(e + 0x40), 64);
  // The length counts bytes including a two-byte terminator, capped at 64; 12 bytes give 5
  // characters.
  const int nameChars = nameBytes >= 2 ? nameBytes / 2 - 1 : 0;
  entry.name.resize(nameChars);
  for (int c = 0; c < nameChars; ++c) entry.name[c] = QChar(U16(e + 2 * c));
  const auto type = static_cast<uint8_t>(e[0x42]);
  // Any type other than 1, 2 or 5 reads as Empty, which children leaves out.
  entry.type = (type == 1 || type == 2 || type == 5) ? static_cast<Type>(type) : Type::Empty;
  entry.left = U32(e + 0x44);
  entry.right = U32(e + 0x48);
  entry.child = U32(e + 0x4C);
  entry.start = U32(e + 0x74);
  // Version-4 files keep a 64-bit size; others keep only 32 bits there.
  entry.size = version4_ ? U64(e + 0x78) : U32(e + 0x78);
  return entries_.emplace(at, std::move(entry)).first->second;
}

void CompoundFile::readAt(uint64_t offset, uint64_t count, char* out) const {
  const auto size = static_cast<uint64_t>(size_);
  // Bytes past the end of the file read as zeros, so a read starting past the end yields only
  // zeros.
  const uint64_t available = offset < size ? std::min(count, size - offset) : 0;
  if (available > 0) {
    source_->read(static_cast<qint64>(offset), static_cast<qint64>(available), out);
  }
  std::memset(out + available, 0, count - available);
}

QByteArray CompoundFile::sectorBytes(uint32_t index) const {
  // The last sector of a file may be cut short; the rest of it reads as zeros.
  QByteArray out(sectorSize_, '\0');
  readAt((uint64_t{index} + 1) * sectorSize_, sectorSize_, out.data());
  return out;
}

uint32_t CompoundFile::miniFatEntry(uint32_t index) const {
  const uint32_t perSector = sectorSize_ / 4;
  char value[4];
  // One four-byte entry of the mini table is read on demand instead of loading the table; chain
  // has already checked index against the table size.
  readAt((uint64_t{miniFatSectors_[index / perSector]} + 1) * sectorSize_ +
             uint64_t{index % perSector} * 4,
         4, value);
  return U32(value);
}

template <typename Next>
std::vector<uint32_t> CompoundFile::chain(uint32_t start, uint64_t wanted, uint64_t tableSize,
                                          Next next, uint32_t limit, const QString& what,
                                          uint64_t atMost) const {
  std::vector<uint32_t> result;
  if (wanted == 0) return result;
  std::vector<bool> seen(limit);
  uint32_t at = start;
  // atMost ends the walk early without error. With wanted at kToTheEnd the walk stops at
  // kEndOfChain; any other wanted demands that many sectors before the chain ends.
  while (result.size() < wanted && result.size() < atMost) {
    if (at == kEndOfChain) {
      if (wanted == kToTheEnd) break;
      Damaged(QStringLiteral("%1 is cut short").arg(what));
    }
    // Both bounds are checked before seen is indexed and before next reads the table.
    if (at >= limit || at >= tableSize) {
      Damaged(QStringLiteral("%1 points to sector %2, which does not exist").arg(what).arg(at));
    }
    if (seen[at]) Damaged(QStringLiteral("the sector chain of %1 loops").arg(what));
    seen[at] = true;
    result.push_back(at);
    at = next(at);
  }
  return result;
}

std::vector<uint32_t> CompoundFile::chain(uint32_t start, uint64_t wanted, const QString& what,
                                          uint64_t atMost) const {
  return chain(
      start, wanted, fat_.size(), [this](uint32_t at) { return fat_[at]; }, sectorCount_, what,
      atMost);
}

QByteArray CompoundFile::readChain(uint32_t start, uint64_t size, const QString& what) const {
  // Example: 1300 bytes with 512-byte sectors need 3 sectors.
  const uint64_t wanted = (size + sectorSize_ - 1) / sectorSize_;
  if (wanted > sectorCount_) {
    Damaged(QStringLiteral("%1 claims %2 bytes, more than the file holds").arg(what).arg(size));
  }
  const std::vector<uint32_t> sectors = chain(start, wanted, what);
  QByteArray out(static_cast<qsizetype>(size), '\0');
  // Sectors that follow one another in the file are read at once.
  uint64_t at = 0;
  for (size_t i = 0; i < sectors.size() && at < size;) {
    size_t run = 1;
    while (i + run < sectors.size() && sectors[i + run] == sectors[i] + run) ++run;
    const uint64_t offset = (uint64_t{sectors[i]} + 1) * sectorSize_;
    // The last span stops at size, so slack in the final sector is not copied.
    const uint64_t span = std::min<uint64_t>(uint64_t{run} * sectorSize_, size - at);
    readAt(offset, span, out.data() + at);  // a short last sector reads as zeros
    at += span;
    i += run;
  }
  return out;
}

std::vector<int> CompoundFile::children(int storage) const {
  std::vector<int> result;
  if (!isStorage(storage)) return result;
  // In-order walk of the storage's red-black tree without recursion; every
  // entry is visited at most once, so a looping tree cannot hang the walk.
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> stack;
  uint32_t node = entry(storage).child;
  // Each child, left and right link is validated before it is followed; kNoStream ends a branch.
  auto check = [&](uint32_t index) {
    if (index == kNoStream) return;
    if (index >= entryCount_) {
      Damaged(QStringLiteral("the compound-file directory refers to entry %1, which does not exist")
                  .arg(index));
    }
    if (!seen.insert(index).second)
      Damaged(QStringLiteral("the compound-file directory tree loops"));
  };
  check(node);
  while (node != kNoStream || !stack.empty()) {
    while (node != kNoStream) {
      stack.push_back(node);
      node = entry(static_cast<int>(node)).left;
      check(node);
    }
    node = stack.back();
    stack.pop_back();
    // Empty entries still pass on their right link but are not returned.
    if (entry(static_cast<int>(node)).type != Type::Empty) result.push_back(static_cast<int>(node));
    node = entry(static_cast<int>(node)).right;
    check(node);
  }
  return result;
}

int CompoundFile::find(int storage, QStringView name) const {
  for (int index : children(storage)) {
    // Names compare without regard to case, and the first match in tree order wins.
    if (QStringView(entry(index).name).compare(name, Qt::CaseInsensitive) == 0) return index;
  }
  return -1;
}

QByteArray CompoundFile::read(int stream) const {
  const Entry& e = entry(stream);
  const QString what = QStringLiteral("the stream \"%1\"").arg(e.name);
  // Streams of at least miniCutoff_ bytes live in regular sectors.
  if (e.size >= miniCutoff_) return readChain(e.start, e.size, what);
  if (e.size == 0) return {};
  // Example: a 150-byte stream needs 3 mini sectors.
  const uint64_t wanted = (e.size + kMiniSectorSize - 1) / kMiniSectorSize;
  if (wanted > miniSectorCount_) {
    Damaged(QStringLiteral("%1 claims %2 bytes, more than the mini stream holds")
                .arg(what)
                .arg(e.size));
  }
  const uint64_t tableSize = uint64_t{miniFatSectors_.size()} * (sectorSize_ / 4);
  const std::vector<uint32_t> pieces = chain(
      e.start, wanted, tableSize, [this](uint32_t at) { return miniFatEntry(at); },
      miniSectorCount_, what, kToTheEnd);
  QByteArray out(static_cast<qsizetype>(e.size), '\0');
  uint64_t at = 0;
  for (uint32_t index : pieces) {
    const uint64_t take = std::min<uint64_t>(kMiniSectorSize, e.size - at);
    // Mini sector index times 64 is its place in the mini stream. Example: with 512-byte sectors,
    // mini sector 10 is at 640, which is byte 128 of miniStreamSectors_[1].
    const uint64_t offset = uint64_t{index} * kMiniSectorSize;
    readAt((uint64_t{miniStreamSectors_[offset / sectorSize_]} + 1) * sectorSize_ +
               offset % sectorSize_,
           take, out.data() + at);
    at += take;
  }
  return out;
}

}  // namespace tabulon::ppt
