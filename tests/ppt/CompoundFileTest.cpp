// The compound-file container: streams come back whole, and damaged
// containers fail with a description instead of hanging or reading garbage.

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "engine/deck/ReadError.h"
#include "engine/ppt/Cfb.h"
#include "engine/ppt/PowerPoint.h"
#include "support/PptBuilder.h"

using namespace pptfixture;
using tabulon::ppt::CompoundFile;

namespace {

QByteArray Pattern(qsizetype size, char seed) {
  QByteArray b(size, '\0');
  for (qsizetype i = 0; i < size; ++i) b[i] = static_cast<char>(seed + i * 7 + i / 251);
  return b;
}

TEST(CompoundFile, ReadsSmallAndLargeStreamsInStorages) {
  const QByteArray small = Pattern(100, 'a');
  const QByteArray large = Pattern(9000, 'b');
  const Built built = BuildCompoundFile({{QStringLiteral("One"), small},
                                         {QStringLiteral("Dir/Two"), large},
                                         {QStringLiteral("Dir/Empty"), {}},
                                         {QStringLiteral("Three"), Pattern(4095, 'c')}});
  const CompoundFile file(built.bytes);
  const int dir = file.find(CompoundFile::kRoot, u"dir");  // names compare without case
  ASSERT_TRUE(file.isStorage(dir));
  EXPECT_EQ(file.read(file.find(CompoundFile::kRoot, u"One")), small);
  EXPECT_EQ(file.read(file.find(dir, u"Two")), large);
  EXPECT_EQ(file.read(file.find(dir, u"Empty")), QByteArray());
  EXPECT_EQ(file.read(file.find(CompoundFile::kRoot, u"Three")), Pattern(4095, 'c'));
  EXPECT_EQ(file.find(CompoundFile::kRoot, u"Two"), -1);
}

QString DamageOf(const QByteArray& bytes) {
  try {
    const CompoundFile file(bytes);
    for (int index : file.children(CompoundFile::kRoot)) {
      if (file.isStream(index)) file.read(index);
    }
  } catch (const tabulon::ReadError& error) {
    EXPECT_EQ(error.problem, tabulon::ReadProblem::DamagedOrCutShort);
    return error.detail;
  }
  return {};
}

TEST(CompoundFile, DamagedContainersSayWhatIsWrong) {
  const Built built = BuildCompoundFile(
      {{QStringLiteral("Big"), Pattern(5000, 'x')}, {QStringLiteral("Small"), Pattern(300, 'y')}});
  const QByteArray good = built.bytes;
  ASSERT_EQ(DamageOf(good), QString());
  const uint32_t big = built.start.at(QStringLiteral("Big"));
  // Layout of the built file: header, one allocation-table sector, then the
  // directory (entry 0 the root, 1 "Big", 2 "Small").
  const qsizetype fat = 512, directory = 1024;

  auto patched = [&](qsizetype at, uint32_t value) {
    QByteArray b = good;
    Put32(b, at, value);
    return b;
  };
  const struct {
    const char* what;
    QByteArray bytes;
    const char* says;
  } cases[] = {
      {"sector chain loops", patched(fat + 4 * (big + 3), big + 1), "loops"},
      {"sector out of range", patched(fat + 4 * (big + 3), 0x00FFFFFF), "does not exist"},
      {"chain cut short", patched(fat + 4 * (big + 3), 0xFFFFFFFE), "cut short"},
      {"stream larger than the file", patched(directory + 128 + 0x78, 0x7FFFFFFF),
       "more than the file"},
      {"mini stream larger than itself", patched(directory + 256 + 0x78, 4000),
       "more than the mini stream"},
      {"directory tree loops", patched(directory + 128 + 0x44, 1), "loops"},
      {"directory entry out of range", patched(directory + 128 + 0x48, 5000), "does not exist"},
      {"truncated file", good.left(1500), "does not exist"},
      {"table sector beyond the file", patched(0x4C, 400), "beyond the end"},
      {"header only", good.left(512), "lists more table sectors"},
      {"not a compound file", QByteArray(600, 'z'), "does not begin like"},
  };
  for (const auto& c : cases) {
    const QString detail = DamageOf(c.bytes);
    EXPECT_TRUE(detail.contains(QLatin1StringView(c.says)))
        << c.what << ": " << detail.toStdString();
  }
}

// A compound file of 1 GB whose tables and first entries lie in its first
// megabytes and whose rest reads as zeros, as a sparse file does; it counts
// the bytes read.
class SparseSource : public tabulon::ppt::ByteSource {
 public:
  static constexpr qint64 kSize = qint64{1} << 30;
  QByteArray head;
  mutable qint64 bytesRead = 0;
  qint64 size() const override { return kSize; }
  void read(qint64 offset, qint64 count, char* out) const override {
    bytesRead += count;
    for (qint64 i = 0; i < count; ++i) {
      out[i] = offset + i < head.size() ? head[offset + i] : '\0';
    }
  }
};

QByteArray Entry(const QString& name, uint8_t type, uint32_t child, uint32_t right, uint32_t start,
                 uint32_t size) {
  QByteArray e(128, '\0');
  for (qsizetype c = 0; c < name.size(); ++c) {
    e[2 * c] = static_cast<char>(name[c].unicode() & 0xFF);
    e[2 * c + 1] = static_cast<char>(name[c].unicode() >> 8);
  }
  e[0x40] = static_cast<char>(2 * name.size() + 2);
  e[0x42] = static_cast<char>(type);
  Put32(e, 0x44, 0xFFFFFFFF);
  Put32(e, 0x48, right);
  Put32(e, 0x4C, child);
  Put32(e, 0x74, start);
  Put32(e, 0x78, size);
  return e;
}

// `directorySpans`: the directory's chain runs through every sector after the
// tables; otherwise the root's mini stream does, and the one small stream,
// "Current User", lies at its start.
SparseSource SparseCompoundFile(bool directorySpans) {
  constexpr uint32_t kSector = 512, kPer = kSector / 4;
  const auto sectors = static_cast<uint32_t>(SparseSource::kSize / kSector - 1);
  const uint32_t fatSectors = (sectors + kPer - 1) / kPer;
  const uint32_t difatSectors = (fatSectors - 109 + kPer - 2) / (kPer - 1);
  const uint32_t directory = fatSectors + difatSectors;
  const uint32_t miniFat = directory + 1, miniStream = directory + 2;
  SparseSource source;
  QByteArray& b = source.head;
  b = QByteArray(qsizetype{miniStream + 2} * kSector, '\0');
  const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  b.replace(0, 8, QByteArray(signature, 8));
  b[0x18] = 0x3E;
  b[0x1A] = 3;
  b[0x1C] = '\xFE';
  b[0x1D] = '\xFF';
  b[0x1E] = 9;
  b[0x20] = 6;
  Put32(b, 0x2C, fatSectors);
  Put32(b, 0x30, directory);
  Put32(b, 0x38, 4096);
  Put32(b, 0x3C, directorySpans ? 0xFFFFFFFE : miniFat);
  Put32(b, 0x40, directorySpans ? 0 : 1);
  Put32(b, 0x44, fatSectors);
  Put32(b, 0x48, difatSectors);
  for (uint32_t i = 0; i < 109; ++i) Put32(b, 0x4C + 4 * i, i);
  auto sectorAt = [&](uint32_t sector) { return qsizetype{sector + 1} * kSector; };
  for (uint32_t d = 0; d < difatSectors; ++d) {
    for (uint32_t i = 0; i + 1 < kPer; ++i) {
      const uint32_t listed = 109 + d * (kPer - 1) + i;
      Put32(b, sectorAt(fatSectors + d) + 4 * i, listed < fatSectors ? listed : 0xFFFFFFFF);
    }
    Put32(b, sectorAt(fatSectors + d) + 4 * (kPer - 1),
          d + 1 < difatSectors ? fatSectors + d + 1 : 0xFFFFFFFE);
  }
  const uint32_t spanFrom = directorySpans ? directory : miniStream;
  for (uint32_t k = 0; k < fatSectors * kPer; ++k) {
    uint32_t value = 0xFFFFFFFF;
    if (k < fatSectors) {
      value = 0xFFFFFFFD;
    } else if (k < directory) {
      value = 0xFFFFFFFC;
    } else if (k >= spanFrom && k < sectors) {
      value = k + 1 < sectors ? k + 1 : 0xFFFFFFFE;
    } else if (k < miniStream) {
      value = 0xFFFFFFFE;  // the directory, the mini table
    }
    Put32(b, sectorAt(k / kPer) + 4 * (k % kPer), value);
  }
  const qsizetype entries = sectorAt(directory);
  if (directorySpans) {
    b.replace(entries, 128, Entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0));
    b.replace(entries + 128, 128,
              Entry(QStringLiteral("PowerPoint Document"), 2, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0));
  } else {
    b.replace(entries, 128,
              Entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFF, miniStream,
                    (sectors - miniStream) * kSector));
    b.replace(entries + 128, 128,
              Entry(QStringLiteral("Current User"), 2, 0xFFFFFFFF, 0xFFFFFFFF, 0, 20));
    Put32(b, sectorAt(miniFat), 0xFFFFFFFE);
    for (uint32_t i = 1; i < kPer; ++i) Put32(b, sectorAt(miniFat) + 4 * i, 0xFFFFFFFF);
    b.replace(sectorAt(miniStream), 20, QByteArray("twenty bytes of user"));
  }
  return source;
}

// What a walk of the directory and a small stream read is bounded by what
// they need: the tables that cover the file, not the directory or the mini
// stream that the tables let span all of it.
TEST(CompoundFile, TablesSpanningTheFileAreNotReadWhole) {
  {
    const SparseSource source = SparseCompoundFile(true);
    const CompoundFile file(source);
    EXPECT_TRUE(file.isStream(file.find(CompoundFile::kRoot, u"PowerPoint Document")));
    EXPECT_EQ(file.find(CompoundFile::kRoot, u"Current User"), -1);
    EXPECT_LT(source.bytesRead, qint64{16} << 20);
  }
  {
    const SparseSource source = SparseCompoundFile(false);
    const CompoundFile file(source);
    EXPECT_EQ(file.read(file.find(CompoundFile::kRoot, u"Current User")),
              QByteArray("twenty bytes of user"));
    EXPECT_LT(source.bytesRead, qint64{16} << 20);
  }
}

TEST(CompoundFile, FailureNamesTheFile) {
  QByteArray bytes =
      BuildCompoundFile({{QStringLiteral("PowerPoint Document"), Pattern(5000, 'x')}}).bytes;
  try {
    tabulon::ppt::ReadCompoundBytes(bytes.left(2000), QStringLiteral("/home/u/Talk.ppt"), QDate());
    FAIL() << "no failure";
  } catch (const tabulon::Failure& failure) {
    EXPECT_TRUE(failure.description().startsWith(
        QStringLiteral("/home/u/Talk.ppt is damaged or cut short (")))
        << failure.description().toStdString();
  }
}

}  // namespace
