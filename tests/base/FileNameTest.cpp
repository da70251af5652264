// File names as bytes: every name the system gives comes back to the same
// bytes, and shows as a file manager shows it.
#include "base/FileName.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace tabulon {
namespace {

TEST(FileName, EveryRunOfBytesComesBackAsItWas) {
  const struct {
    QByteArray bytes;
    QString shown;
    bool raw;
  } cases[] = {
      {"deck.pptx", "deck.pptx", false},
      {"", "", false},
      {"caf\xC3\xA9.pptx", QStringLiteral(u"café.pptx"), false},
      {"caf\xE9.pptx", QStringLiteral(u"caf\uFFFD.pptx"), true},  // Latin-1
      {"\xFF\xFE", QStringLiteral(u"\uFFFD\uFFFD"), true},
      {"line\nend\x01", "line\nend\x01", false},
      {"\xF0\x9F\x98\x80", QStringLiteral(u"\U0001F600"), false},
      {"\xEF\xBB\xBF"
       "bom",
       QStringLiteral(u"\uFEFFbom"), false},  // kept, not skipped
      // Encoded surrogates, an overlong form, a cut-short character: each
      // byte on its own.
      {"\xED\xB3\xA9", QStringLiteral(u"\uFFFD\uFFFD\uFFFD"), true},
      {"\xC0\xAF", QStringLiteral(u"\uFFFD\uFFFD"), true},
      {"a\xE2\x82", QStringLiteral(u"a\uFFFD\uFFFD"), true},
      {"\xF4\x90\x80\x80", QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    const QString name = FileNameFromBytes(c.bytes);
    EXPECT_EQ(FileNameBytes(name), c.bytes);
    EXPECT_EQ(DisplayName(name), c.shown);
    EXPECT_EQ(HoldsRawBytes(name), c.raw);
  }
  // Every byte that can stand alone.
  for (int b = 1; b < 256; ++b) {
    const QByteArray bytes = QByteArray("x") + char(b) + "y";
    EXPECT_EQ(FileNameBytes(FileNameFromBytes(bytes)), bytes) << b;
  }
  // A lone surrogate that stands for no byte is written as U+FFFD.
  EXPECT_EQ(FileNameBytes(QString(QChar(0xD800))), QByteArray("\xEF\xBF\xBD"));
}

TEST(FileName, AbsoluteNamesKeepTheBytesOfTheCurrentFolder) {
  const QString here = QDir::currentPath();
  const QByteArray folder = QDir::tempPath().toUtf8() + "/cwd-\xE9-" + QByteArray::number(getpid());
  ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
  ASSERT_EQ(chdir(folder.constData()), 0);
  EXPECT_EQ(FileNameBytes(AbsoluteFileName("sub/../deck.pptx")), folder + "/deck.pptx");
  EXPECT_EQ(FileNameBytes(FolderOfFile("deck.pptx")), folder);
  EXPECT_EQ(AbsoluteFileName("/a//b/./c"), "/a/b/c");
  EXPECT_EQ(FolderOfFile("/deck.pptx"), "/");
  ASSERT_TRUE(QDir::setCurrent(here));
  rmdir(folder.constData());
}

TEST(FileName, TextKeepsAZeroWidthNoBreakSpaceAtItsStart) {
  EXPECT_EQ(TextFromUtf8("\xEF\xBB\xBF\xEF\xBB\xBFx"), QStringLiteral(u"\uFEFF\uFEFFx"));
  EXPECT_EQ(TextFromUtf8("x\xEF\xBB\xBF"), QStringLiteral(u"x\uFEFF"));
  EXPECT_EQ(TextFromUtf8("\xEF\xBB\xBF"
                         "a\xFF"),
            QStringLiteral(u"\uFEFFa\uFFFD"));
  EXPECT_EQ(TextFromUtf8(""), QString());
}

}  // namespace
}  // namespace tabulon
