#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "base/Failure.h"
#include "base/Settings.h"

namespace tabulon {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = SettingsFilePath(QStringLiteral("Quillfen"));
    QFile::remove(path_);
  }
  void WriteRaw(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString path_;
};

TEST_F(SettingsTest, LivesInThePerUserConfigurationFolder) {
  EXPECT_EQ(path_, qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quillfen/Quillfen.ini");
}

TEST_F(SettingsTest, AbsentKeyGivesTheCallersDefaultAndEmptyReadsEmpty) {
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt*");
  EXPECT_EQ(GetSetting("Quillfen", "Tabulon", "Extension", "other"), "other");
  SaveSetting(setting::kExtension, QString());
  EXPECT_EQ(GetSetting(setting::kExtension), "");
  EXPECT_TRUE(GetSetting(setting::kExtension).isEmpty());
  EXPECT_TRUE(QFile::exists(path_));
}

TEST_F(SettingsTest, ValuesComeBackExactly) {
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
    SaveSetting(setting::kSeparatorText, value);
    EXPECT_EQ(GetSetting(setting::kSeparatorText), value) << value.toStdString();
  }
  SaveSetting(setting::kLastFolder, "/srv/decks");
  EXPECT_EQ(GetSetting(setting::kLastFolder), "/srv/decks");
  EXPECT_EQ(GetSetting(setting::kSeparatorText), "line\nbreak") << "other keys are untouched";
}

// Files written by earlier versions, which stored settings through Qt's INI
// settings, read back the same; and what this store writes, Qt reads back.
TEST_F(SettingsTest, SameFileFormatAsQtSettings) {
  const QStringList values = {"ppt*",         "; ",         "a,b",       " lead and trail ",
                              "x=y",          "@at",        "C:\\dir\\", "/home/ana/Décks, 2024",
                              "日本語 مرحبا", "\"quoted\"", "tab\there", "line\nbreak",
                              "[Tabulon]",    "%U",         "\\x41",     QString()};
  // A file of its own for each value: Qt keeps every settings file it has
  // read in a process-wide cache, which a write by another hand within the
  // same second may not refresh.
  int number = 0;
  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    const QString application = QStringLiteral("Compat%1").arg(++number);
    const QString path = SettingsFilePath(application);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
      QSettings qt(path, QSettings::IniFormat);
      qt.setValue("Tabulon/Text1", value);
      qt.setValue("Other/Key", "kept");
    }
    EXPECT_EQ(GetSetting(application, "Tabulon", "Text1", "absent"), value);
    SaveSetting(application, "Tabulon", "LastFolder", value);
    QSettings qt(path, QSettings::IniFormat);
    EXPECT_EQ(qt.value("Tabulon/LastFolder").toString(), value);
    EXPECT_EQ(qt.value("Tabulon/Text1").toString(), value);
    EXPECT_EQ(qt.value("Other/Key").toString(), "kept");
  }
}

TEST_F(SettingsTest, EveryWriteIsOnDiskWhenItReturns) {
  SaveSetting(setting::kExtension, "doc");
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  EXPECT_TRUE(content.contains("[Tabulon]"));
  EXPECT_TRUE(content.contains("Extension=doc"));
}

TEST_F(SettingsTest, ALinkThatLeadsRoundInALoopIsMovedAsideOnceAndAFreshFileIsStarted) {
  // Every content of a file is read as Qt's settings classes read it (a
  // section line without its "]" too; SettingsAsQtTest holds the cases).
  const QString aside = path_ + ".damaged-" + QDate::currentDate().toString(Qt::ISODate);
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QFile::remove(aside);
  ASSERT_TRUE(QFile::link(path_, path_));
  try {
    GetSetting(setting::kExtension);
    FAIL() << "a loop is reported";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.description().contains(path_));
    EXPECT_TRUE(failure.description().contains(aside));
  }
  EXPECT_TRUE(QFileInfo(aside).isSymLink()) << "moved aside as the link it is";
  EXPECT_NO_THROW(EXPECT_EQ(GetSetting(setting::kExtension), "ppt*")) << "reported once";
  SaveSetting(setting::kExtension, "pptx");
  EXPECT_EQ(GetSetting(setting::kExtension), "pptx");
  QFile::remove(aside);
}

// A file larger than the store reads, which the programs that share it may
// well read: it is reported once in a run, never moved or changed, and the
// settings read as their defaults without a report at each of them.
TEST_F(SettingsTest, AFileTooLargeToReadIsReportedOnceAndLeftAsItIs) {
  const QByteArray head = "[Other]\nA=1\n[Tabulon]\nExtension=doc\n";
  WriteRaw(head);
  {
    QFile file(path_);
    ASSERT_TRUE(file.resize((qint64(64) << 20) + 1));  // sparse: cheap on disk
  }
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &before), 0);
  int reports = 0;
  auto counted = [&](auto&& call) {
    try {
      call();
    } catch (const Failure& failure) {
      ++reports;
      EXPECT_TRUE(failure.description().contains(path_)) << failure.description().toStdString();
      EXPECT_TRUE(failure.description().contains("65 MB")) << failure.description().toStdString();
    }
  };
  // As the program starts: the snapshot is read, recorded and read again,
  // then the separator is read and stored.
  counted([] { EXPECT_EQ(GetSetting(setting::kSnapshot), ""); });
  counted([] { SaveSetting(setting::kSnapshot, "list"); });
  counted([] { EXPECT_EQ(GetSetting(setting::kSnapshot), ""); });
  counted([] { SaveSetting(setting::kSnapshot, "list"); });
  counted([] { EXPECT_EQ(GetSetting(setting::kExtension), "ppt*"); });
  counted([] { SaveSetting(setting::kSeparatorText, ";"); });
  EXPECT_EQ(reports, 1);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"Quillfen.ini"});
  // Once another program makes it smaller, it is read again.
  {
    QFile file(path_);
    ASSERT_TRUE(file.resize(head.size()));
  }
  EXPECT_EQ(GetSetting(setting::kExtension), "doc");
  SaveSetting(setting::kSeparatorText, ";");
  EXPECT_EQ(GetSetting(setting::kSeparatorText), ";");
  EXPECT_EQ(GetSetting("Quillfen", "Other", "A", ""), "1");
}

TEST_F(SettingsTest, OtherApplicationsSectionsKeysAndCommentsSurviveEveryWrite) {
  const QByteArray foreign =
      "; written by hand\n[Other]\nColour=\"dark, blue\"\nsize=12\n\n[Tabulon]\nExtension=doc\n"
      "Unknown=@Variant(\\0\\0\\0\\x7f)\n";
  WriteRaw(foreign);
  SaveSetting(setting::kExtension, "pptx");
  SaveSetting(setting::kSeparatorText, ";");
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray after = file.readAll();
  EXPECT_TRUE(after.startsWith(
      "; written by hand\n[Other]\nColour=\"dark, blue\"\nsize=12\n\n[Tabulon]\nExtension=pptx\n"))
      << after.toStdString();
  EXPECT_TRUE(after.contains("Unknown=@Variant(\\0\\0\\0\\x7f)\n"));
  EXPECT_EQ(GetSetting("Quillfen", "Other", "Colour", ""), "dark, blue");
  EXPECT_EQ(GetSetting(setting::kSeparatorText), ";");
}

// A file that has not changed for a while is read once for the settings of
// one section; what is then kept gives every key as the file does, and any
// change to the file, in place and of the same size too, is read afresh.
TEST_F(SettingsTest, ASettledFileReadsTheSameFromWhatWasKeptAndEveryChangeIsSeen) {
  WriteRaw(
      "G=g\n[Other]\nA=1\n[Tabulon]\nExtension=pptx\nText1=\";\"\nLastFolder=/a\n"
      "[Tabulon]\nExtension=odp\n[Tabulon\\Zub]\nB=2\n");
  ::sleep(3);  // older than the file system's clock could confuse
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(GetSetting(setting::kExtension), "odp");
    EXPECT_EQ(GetSetting(setting::kSeparatorText), ";");
    EXPECT_EQ(GetSetting(setting::kLastFolder), "/a");
    EXPECT_EQ(GetSetting(setting::kInclude), "");
    EXPECT_EQ(GetSetting("Quillfen", "Tabulon", "Missing", "default"), "default");
    EXPECT_EQ(GetSetting("Quillfen", "Tabulon/Zub", "B", ""), "2");
    EXPECT_EQ(GetSetting("Quillfen", "Other", "A", ""), "1");
    EXPECT_EQ(GetSetting("Quillfen", "", "G", ""), "g");
  }
  EXPECT_EQ(GetSetting(setting::kExtension), "odp");
  WriteRaw(
      "G=g\n[Other]\nA=1\n[Tabulon]\nExtension=pptx\nText1=\";\"\nLastFolder=/b\n"
      "[Tabulon]\nExtension=odp\n[Tabulon\\Zub]\nB=2\n");
  EXPECT_EQ(GetSetting(setting::kLastFolder), "/b");
  SaveSetting(setting::kExtension, "ppt");
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt");
}

TEST_F(SettingsTest, AFailedWriteIsNeverReadBackAndNoLockFileIsLeft) {
  SaveSetting(setting::kExtension, "doc");
  // A child whose files may not grow stands for a disk that is full.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool failed = false;
    try {
      SaveSetting(setting::kExtension, "a pattern far longer than eight bytes");
    } catch (const Failure&) {
      failed = true;
    }
    _exit(failed && GetSetting(setting::kExtension) == "doc" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetSetting(setting::kExtension), "doc");
  EXPECT_EQ(
      QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
      QStringList{"Quillfen.ini"});
}

TEST_F(SettingsTest, ANamedPipeInPlaceOfTheFileNeverBlocks) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  ASSERT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt*");
  EXPECT_THROW(SaveSetting(setting::kExtension, "txt"), Failure);
  QFile::remove(path_);
}

TEST_F(SettingsTest, AStoreThatCannotBeReadOrWrittenFailsTheWriteAndReadsDefaults) {
  // A folder where the file should be cannot be read or replaced, even by root.
  ASSERT_TRUE(QDir().mkpath(path_));
  EXPECT_EQ(GetSetting(setting::kExtension), "ppt*");
  try {
    SaveSetting(setting::kExtension, "txt");
    FAIL() << "the write must fail";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.description().contains("Extension"));
    EXPECT_TRUE(failure.description().contains("Quillfen.ini"));
  }
  QDir(path_).removeRecursively();
}

TEST_F(SettingsTest, TwoProgramsWritingAtOnceLeaveAFileBothCanRead) {
  SaveSetting(setting::kSnapshot, "seed");
  constexpr int kWrites = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      const SettingKey& key = c == 0 ? setting::kExtension : setting::kLastFolder;
      for (int i = 0; i < kWrites; ++i) SaveSetting(key, QStringLiteral("v%1").arg(i));
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(GetSetting(setting::kExtension), QStringLiteral("v%1").arg(kWrites - 1));
  EXPECT_EQ(GetSetting(setting::kLastFolder), QStringLiteral("v%1").arg(kWrites - 1));
  EXPECT_EQ(GetSetting(setting::kSnapshot), "seed");
}

}  // namespace
}  // namespace tabulon
