#include "gather/PathChecks.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "support/TempTree.h"

namespace tabulon {
namespace {

using test::TempTree;

TEST(NormalizePath, CleansDoubledSeparators) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/b.ppt", "/a/b.ppt"},
      {"//x", "/x"},
      {"////x//y", "/x/y"},
      {"a//b", "a/b"},
      {"a///b", "a//b"},
      {"a////b", "a//b"},
      {"/a/b//", "/a/b/"},
      {"", ""},
      {"/", "/"},
      {"//Ünï//çødé.pptx", "/Ünï/çødé.pptx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizePath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

TEST(HasUnsafeChars, ControlCharactersAndBadUtf8) {
  const struct {
    QByteArray name;
    bool unsafe;
  } cases[] = {
      {"plain", false},
      {"what?", false},
      {"Grüße", false},
      {"日本語", false},
      {"emoji 😀", false},
      {QByteArray("tab\there"), true},
      {QByteArray("new\nline"), true},
      {QByteArray("del\x7f"), true},
      {QByteArray("c1\xc2\x85"), true},       // U+0085, a C1 control
      {QByteArray("latin1\xe9"), true},       // not UTF-8
      {QByteArray("over\xc0\xaf"), true},     // overlong
      {QByteArray("cut\xe6\x97"), true},      // truncated sequence
      {QByteArray("sur\xed\xa0\x80"), true},  // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(HasUnsafeChars(c.name), c.unsafe) << c.name.toHex().data();
}

TEST(FileChecks, FilesFoldersLinksAndMissingPaths) {
  TempTree tree;
  tree.file("f.ppt");
  tree.folder("d");
  tree.link("to-file", tree.path("f.ppt"));
  tree.link("to-folder", tree.path("d"));
  tree.link("dangling", tree.path("gone"));
  const struct {
    const char* name;
    bool exists, folder, openable;
  } cases[] = {
      {"f.ppt", true, false, true},      {"d", true, true, false},
      {"to-file", true, false, true},    {"to-folder", true, true, false},
      {"dangling", false, false, false}, {"missing", false, false, false},
  };
  for (const auto& c : cases) {
    const QString path = tree.path(QString::fromUtf8(c.name));
    EXPECT_EQ(FileExists(path), c.exists) << c.name;
    EXPECT_EQ(IsFolder(path), c.folder) << c.name;
    EXPECT_EQ(IsOpenableFile(path), c.openable) << c.name;
  }
  EXPECT_FALSE(FileExists(QString()));
  EXPECT_FALSE(IsOpenableFile(QString()));
}

}  // namespace
}  // namespace tabulon
