// MarkColumns, the promises around a deck's text, and the exchange file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ExchangeFile.h"
#include "engine/SlideText.h"
#include "support/DeckBuilder.h"
#include "support/Unprivileged.h"

namespace tabulon {
namespace {

ColumnSplit At(Split split, const QString& text = {}) {
  return {split, text};
}

TEST(MarkColumns, ReplacesTheChosenSeparator) {
  const QString m(kColumnMark);
  struct Case {
    const char* name;
    QString text;
    ColumnSplit split;
    QString expected;
  };
  const Case cases[] = {
      {"NoSplitKeepsText", "a b,c\td", At(Split::None), "a b,c\td"},
      {"EverySpace", "a  b", At(Split::Space), "a" + m + m + "b"},
      {"EveryCommaLeadingSpaceKept", "Smith, John", At(Split::Comma), "Smith" + m + " John"},
      {"MultiCharacterSeparator", "x; y;z", At(Split::Text, "; "), "x" + m + "y;z"},
      {"LeftToRightWithoutOverlap", "aaaaa", At(Split::Text, "aa"), m + m + "a"},
      {"ExactCase", "xAbxab", At(Split::Text, "ab"), "xAbx" + m},
      {"EmptyTextReplacesNothing", "a b;c", At(Split::Text), "a b;c"},
      {"EveryTab", "a\t\tb", At(Split::Tab), "a" + m + m + "b"},
      {"LineEndsUntouched", "a b\r\nc d\r\n", At(Split::Space), "a" + m + "b\r\nc" + m + "d\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkColumns(c.text, c.split), c.expected);
  }
}

TEST(MarkColumns, MarksOnlyTheChosenSeparator) {
  // The text holds every separator; each split marks its own alone, and the
  // custom text is used by Split::Text only.
  const QString m(kColumnMark);
  const QString text = "a b,c;d\te";
  EXPECT_EQ(MarkColumns(text, At(Split::Space, ";")), "a" + m + "b,c;d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Comma, ";")), "a b" + m + "c;d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Text, ";")), "a b,c" + m + "d\te");
  EXPECT_EQ(MarkColumns(text, At(Split::Tab, ";")), "a b,c;d" + m + "e");
  EXPECT_EQ(MarkColumns(text, At(Split::None, ";")), text);
}

TEST(GetPowerPointText, NeverWritesThePresentation) {
  QTemporaryDir dir;
  const QString path = test::WriteDeck(dir, "deck.pptx", test::Pptx({test::TextBox({"Sales"})}));
  QFile::setPermissions(path, QFileDevice::ReadOwner);  // a read-only file still reads
  auto fingerprint = [&] {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return std::make_pair(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                          QFileInfo(path).lastModified());
  };
  const auto before = fingerprint();
  EXPECT_EQ(GetPowerPointText(path), "Sales\r\n");
  EXPECT_EQ(fingerprint(), before);
}

TEST(GetPowerPointText, FailureLeavesNothingBehindForTheNextFile) {
  QTemporaryDir dir;
  const QString bad = dir.filePath("bad.pptx");
  test::WriteBytes(bad, "not a deck");
  EXPECT_THROW(GetPowerPointText(bad), Failure);
  const QString good = test::WriteDeck(dir, "good.pptx", test::Pptx({test::TextBox({"ok"})}));
  EXPECT_EQ(GetPowerPointText(good), "ok\r\n");
}

TEST(ExchangeFile, PrivateUtf8WithOneCrLfInTheTemporaryFolder) {
  const QString text = QStringLiteral(u"a¸b\r\ncafé");
  ExchangeFile file = ExchangeFile::Write(text);
  const QFileInfo info(file.path());
  EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  QFile f(file.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("a\xC2\xB8"
                                    "b\r\ncaf\xC3\xA9\r\n"));
}

TEST(ExchangeFile, EachWriteIsANewFileRemovedAfterUse) {
  QString first;
  {
    ExchangeFile a = ExchangeFile::Write("x");
    ExchangeFile b = ExchangeFile::Write("x");
    EXPECT_NE(a.path(), b.path());
    first = a.path();
    a.remove();
    EXPECT_FALSE(QFile::exists(first));
    first = b.path();
    ExchangeFile moved = std::move(b);
    EXPECT_TRUE(QFile::exists(first));
  }
  EXPECT_FALSE(QFile::exists(first));
}

TEST(ExchangeFile, LiveFilesCanBeRemovedAtOnce) {
  ExchangeFile a = ExchangeFile::Write("a");
  ExchangeFile b = ExchangeFile::Write("b");
  RemoveLiveExchangeFiles();
  EXPECT_FALSE(QFile::exists(a.path()));
  EXPECT_FALSE(QFile::exists(b.path()));
}

TEST(ExchangeFile, UnwritableFolderFailsNamingIt) {
  // A folder the unprivileged user can reach but not write into.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/unwritable-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
  const auto out = test::RunUnprivileged([&] {
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    QByteArray description = "no failure";
    try {
      ExchangeFile::Write("x");
    } catch (const Failure& failure) {
      description = failure.description().toUtf8();
    }
    qputenv("TMPDIR", old);
    return description;
  });
  QFile::setPermissions(dir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_TRUE(out.has_value()) << "cannot run as an unprivileged user";
  EXPECT_TRUE(out->contains(dir.path().toUtf8())) << out->constData();
}

}  // namespace
}  // namespace tabulon
