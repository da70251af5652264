// The compound-file container: streams come back whole, and damaged
// containers fail with a description instead of hanging or reading garbage.

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "engine/ppt/Cfb.h"
#include "engine/ppt/PowerPoint.h"
#include "engine/presentation/ReadError.h"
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
