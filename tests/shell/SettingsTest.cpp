/*
 * Checks the per-user INI store of settings: SettingsFilePath gives its path, GetSetting reads a
 * key and falls back to a default, and SaveSetting writes a key at once or throws Failure. SetUp
 * deletes the file so that each test starts from defaults. The tests round-trip values that INI
 * syntax treats as special, read damaged files and a folder left where the file should be, and let
 * two forked processes write to the store at the same time.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/Failure.h"
#include "shell/Settings.h"

namespace tabulon {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = SettingsFilePath(QStringLiteral("Quillfen"));
    // Every test starts from an absent file, so keys read back as their defaults.
    QFile::remove(path_);
  }
  void WriteRaw(const QByteArray& bytes) {
    // SetUp removes only the file, and its folder may not exist yet.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString path_;
};

TEST_F(SettingsTest, LivesInThePerUserConfigurationFolder) {
  // The test relies on XDG_CONFIG_HOME being set in its environment.
  EXPECT_EQ(path_, qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quillfen/Quillfen.ini");
}

TEST_F(SettingsTest, AbsentKeyGivesTheCallersDefaultAndEmptyReadsEmpty) {
  // A key object carries its own default; the four-argument form takes an explicit default
  // instead.
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt*");
  EXPECT_EQ(GetSetting("Quillfen", "Tabulon", "Extension", "other"), "other");
  // An empty value saved is kept as empty rather than read back as absent, and saving it creates
  // the file.
  SaveSetting(setting::kExtension, QString());
  EXPECT_EQ(GetSetting(setting::kExtension), "");
  EXPECT_TRUE(GetSetting(setting::kExtension).isEmpty());
  EXPECT_TRUE(QFile::exists(path_));
}

TEST_F(SettingsTest, ValuesComeBackExactly) {
  // Each value holds characters that INI syntax gives a meaning to, such as ;, #, =, brackets,
  // quotes, backslashes, a newline and leading or trailing spaces; each must come back unchanged.
  const QStringList values = {"txt",
                              ";",
                              "; ",
                              "#",
                              "a,b",
                              " lead and trail ",
                              "x=y",
                              "C:\\dir\\",
                              "/home/ana/Décks",
                              "日本語 مرحبا",
                              "\"quoted\"",
                              "[Tabulon]",
                              "line\nbreak"};
  for (const QString& value : values) {
    SaveSetting(setting::kText1, value);
    EXPECT_EQ(GetSetting(setting::kText1), value) << value.toStdString();
  }
  SaveSetting(setting::kLastFolder, "/srv/decks");
  EXPECT_EQ(GetSetting(setting::kLastFolder), "/srv/decks");
  // Writing another key leaves the earlier one as it was.
  EXPECT_EQ(GetSetting(setting::kText1), "line\nbreak") << "other keys are untouched";
}

TEST_F(SettingsTest, EveryWriteIsOnDiskWhenItReturns) {
  SaveSetting(setting::kExtension, "doc");
  QFile file(path_);
  // The file is read directly right after the write, with no flush in between.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("[Tabulon]"));
  EXPECT_TRUE(content.contains("Extension=doc"));
}

TEST_F(SettingsTest, DamagedOrForeignFilesReadAsDefaultsAndWritesKeepReadableValues) {
  static const char kBinary[] = "\x00\xff\xfe garbage \x80\x81\n[Tabulon\nExtension";
  const QList<QByteArray> damaged = {
      QByteArray(kBinary, sizeof kBinary - 1),
      QByteArray("[Tabulon]\nLastFolder=/keep/me\n\xff\xfe\x80=\xc3\x28\n"),
      QByteArray(100000, '['),
  };
  for (const QByteArray& bytes : damaged) {
    WriteRaw(bytes);
    // Reading a damaged file must not throw, and writing a key afterwards must leave a file from
    // which that key reads back.
    EXPECT_NO_THROW(GetSetting(setting::kExtension));
    SaveSetting(setting::kExtension, "pptx");
    EXPECT_EQ(GetSetting(setting::kExtension), "pptx");
  }
  // The readable value of the second file survived the write.
  WriteRaw("[Tabulon]\nLastFolder=/keep/me\n\xff\xfe\x80=\xc3\x28\n");
  SaveSetting(setting::kText1, ";");
  EXPECT_EQ(GetSetting(setting::kLastFolder), "/keep/me");
  EXPECT_EQ(GetSetting(setting::kText1), ";");
}

TEST_F(SettingsTest, AStoreThatCannotBeReadOrWrittenFailsTheWriteAndReadsDefaults) {
  // A folder where the file should be cannot be read or replaced, even by root.
  ASSERT_TRUE(QDir().mkpath(path_));
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt*");
  try {
    SaveSetting(setting::kExtension, "txt");
    FAIL() << "the write must fail";
  } catch (const Failure& failure) {
    // The failure names both the key and the settings file.
    EXPECT_TRUE(failure.description().contains("Extension"));
    EXPECT_TRUE(failure.description().contains("Quillfen.ini"));
  }
  // QFile::remove in the next SetUp would not remove a directory.
  QDir(path_).removeRecursively();
}

TEST_F(SettingsTest, TwoProgramsWritingAtOnceLeaveAFileBothCanRead) {
  // A key neither child writes must keep this value through both children's writes.
  SaveSetting(setting::kSnapshot, "seed");
  constexpr int kWrites = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      const SettingKey& key = c == 0 ? setting::kExtension : setting::kLastFolder;
      for (int i = 0; i < kWrites; ++i) SaveSetting(key, QStringLiteral("v%1").arg(i));
      // _exit ends the child without running atexit handlers or static destructors, so the copy of
      // the test program in the child does not go on to tear down gtest.
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Each key ends with its child's last value, v39, so no write by one process is lost to the
  // other.
  EXPECT_EQ(GetSetting(setting::kExtension), QStringLiteral("v%1").arg(kWrites - 1));
  EXPECT_EQ(GetSetting(setting::kLastFolder), QStringLiteral("v%1").arg(kWrites - 1));
  EXPECT_EQ(GetSetting(setting::kSnapshot), "seed");
}

}  // namespace
}  // namespace tabulon
