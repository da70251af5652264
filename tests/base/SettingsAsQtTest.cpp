// The settings store side by side with Qt's own QSettings (INI format) on the
// same bytes: every value reads the same, a file QSettings reports as damaged
// included, nothing is moved aside, a write changes only the value it stores,
// and the two write the same file at once without losing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRect>
#include <QSettings>
#include <QThread>
#include <set>

#include "base/Failure.h"
#include "base/Settings.h"

namespace tabulon {
namespace {

const QString kAbsent = QStringLiteral("\x01 absent");
const QStringList kOwnKeys = {"Tabulon/Extension", "Tabulon/LastFolder", "Tabulon/Text1",
                              "Tabulon/Snapshot"};

// A file of its own, under a name never used before, for each QSettings:
// Qt keeps every settings file it has read in a process-wide cache, and reads
// a section only when a key of it is asked for.
QString FreshCopy(const QByteArray& bytes) {
  static int number = 0;
  const QString path = QDir::tempPath() + QStringLiteral("/qt-reference-%1.ini").arg(++number);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// What a program that reads the key through QSettings gets.
QString QtValue(const QByteArray& bytes, const QString& key) {
  const QString path = FreshCopy(bytes);
  QString value;
  {
    QSettings qt(path, QSettings::IniFormat);
    value = qt.value(key, kAbsent).toString();
  }
  QFile::remove(path);
  return value;
}

QSettings::Status QtStatusOnOpening(const QByteArray& bytes) {
  const QString path = FreshCopy(bytes);
  QSettings::Status status;
  {
    QSettings qt(path, QSettings::IniFormat);
    status = qt.status();
  }
  QFile::remove(path);
  return status;
}

// Every key QSettings finds in the file, and the program's own four.
QStringList QtKeys(const QByteArray& bytes) {
  const QString path = FreshCopy(bytes);
  QStringList keys;
  {
    QSettings qt(path, QSettings::IniFormat);
    keys = qt.allKeys();
  }
  QFile::remove(path);
  for (const QString& own : kOwnKeys) {
    if (!keys.contains(own)) keys.append(own);
  }
  return keys;
}

// The same key through the store: "Section/Key", or "Key" in the general
// section.
QString StoreValue(const QString& key) {
  const qsizetype slash = key.indexOf(u'/');
  return slash < 0 ? GetSetting("Quillfen", "", key, kAbsent)
                   : GetSetting("Quillfen", key.left(slash), key.mid(slash + 1), kAbsent);
}

class SettingsAsQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = SettingsFilePath(QStringLiteral("Quillfen"));
    QDir(QFileInfo(path_).absolutePath()).removeRecursively();
    QDir().mkpath(QFileInfo(path_).absolutePath());
  }
  void WriteRaw(const QByteArray& bytes) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray ReadRaw() {
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
  }
  QStringList FolderEntries() {
    return QDir(QFileInfo(path_).absolutePath())
        .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
  }
  QString path_;
};

struct Case {
  const char* name;
  QByteArray bytes;
  bool takesAWrite = true;  // false where QSettings itself would not read the value back
};

// Bytes with NULs in them.
template <std::size_t N>
QByteArray Raw(const char (&text)[N]) {
  return QByteArray(text, N - 1);
}

// Files as programs of the maker, earlier versions and people leave them.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"latin1 byte in another section", "[Other]\nName=caf\xe9\n\n[Tabulon]\nExtension=pptx\n"},
      {"NUL in another section", Raw("[Other]\nBlob=a\0b\n[Tabulon]\nExtension=pptx\n")},
      {"comment after a section line", "[Tabulon] ; note\nExtension=doc\n"},
      {"line without = in another section", "[Other]\njust words\n[Tabulon]\nExtension=doc\n"},
      {"line without = in the own section", "[Tabulon]\njust words\nExtension=doc\n"},
      {"CR-only line ends", "[Other]\rA=1\r[Tabulon]\rExtension=doc\rLastFolder=/d\r"},
      {"continued values", "[Tabulon]\nExtension=do\\\nc\nLastFolder=/a\\\r\n/b\nSnapshot=x\\"},
      {"empty key", "[Tabulon]\n=x\nExtension=doc\n"},
      {"empty section", "[]\nA=1\n[Tabulon]\nExtension=doc\n"},
      {"comment after a value", "[Tabulon]\nExtension=doc ; mine\nLastFolder=/a;b\n"},
      {"wide spaces at the ends",
       "[Tabulon]\nExtension=\xc2\xa0x\xc2\x85\nLastFolder=\xe2\x80\x83/a\xe3\x80\x80\n"
       "Snapshot=\xe2\x80\xa8s\xe2\x80\xa8\n"},
      {"@String", "[Tabulon]\nText1=@String(a\\0b)\nExtension=@String()\nSnapshot=@String(x\n"},
      {"@ByteArray", "[Tabulon]\nExtension=@ByteArray(ppt\\xe9)\nSnapshot=@ByteArray(\xc3\xa9)\n"},
      {"@Variant",
       "[Tabulon]\nExtension=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
       "Snapshot=@Variant(\\0\\0\\0\\xb\\0\\0\\0\\x1\\0\\0\\0\\x4\\0x\\0y)\n"
       "LastFolder=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x3\\x41\\x42)\n"},
      {"other typed forms",
       "[Tabulon]\nExtension=@Rect(1 2 3 4)\nLastFolder=@Size(1)2)\nSnapshot=@Invalid()\n"
       "Text1=@@at\n"},
      {"quoting",
       "[Tabulon]\nExtension=\"  spaced  \"\nText1=\"a;b\"\nLastFolder=\"x\" \"y\" z \n"
       "Snapshot=a, \"b,c\" ,d\n"},
      {"escapes",
       "[Tabulon]\nExtension=\\x41\\102\\t\\q\\\"\\?x\nLastFolder=a  \\x\nSnapshot=\\x\xc3\xa9\n"},
      {"UTF-8 split by a quote", "[Tabulon]\nExtension=\"a\xc3\"\xa9\nSnapshot=\xc3\n"},
      {"latin1 byte in the own value", "[Tabulon]\nExtension=caf\xe9\n"},
      {"byte-order mark in a value",
       "[Tabulon]\nExtension=\xef\xbb\xbf"
       "doc\nLastFolder=\\t\xef\xbb\xbf/d\n"},
      {"byte-order mark", "\xef\xbb\xbf[Tabulon]\nExtension=doc\n"},
      {"byte-order mark before general keys", "\xef\xbb\xbftop=1\n[Tabulon]\nExtension=doc\n"},
      {"escaped names", "[%54abulon]\n%45xtension=doc\n[ Tabulon ]\nLast%46older=/x\n"},
      {"repeated keys and sections",
       "[Tabulon]\nExtension=a\nExtension=b\n[Other]\nA=1\n[Tabulon]\nExtension=c\n"},
      {"general keys", "top=1\nTabulon\\Extension=general\n[General]\nmore=2\n"},
      {"quotes across lines", "[Tabulon]\nExtension=\"a\nb\"\nLastFolder=x\n"},
      {"open quote at the end", "[Tabulon]\nExtension=\"abc"},
      {"no line end at the end", "[Other]\nA=1\n[Tabulon]\nExtension=doc"},
      {"CRLF line ends", "; top\r\n[Other]\r\nA=1\r\n\r\n[Tabulon]\r\nExtension=doc\r\n"},
      {"empty file", ""},
      {"blank lines and comments only", "\n\n; nothing\n# not a comment\n"},
      {"case of names", "[tabulon]\nExtension=low\n[Tabulon]\nextension=low\n"},
      {"section line with more after it", "[Tabulon]x=1\nExtension=doc\n"},
      {"own section hidden by [Tabulon\\A]", "[Tabulon]\nExtension=doc\n[Tabulon\\A]\nx=1\n",
       false},
      {"own section hidden by [Tabulon/]", "[Tabulon]\nExtension=doc\n[Tabulon/]\nx=1\n", false},
      // A section line that no "]" closes: QSettings reports the file as
      // damaged, reads every key in it all the same and writes them back.
      {"unclosed section line", "[Other]\nA=1\n[Tabulon\nExtension=doc\n"},
      {"unclosed section line of another program",
       "[Tabulon]\nExtension=doc\n[Other\nA=1\nB=\"x, y\"\n[Third]\nC=3\n"},
      {"unclosed section line before the own section",
       "[Other\nA=1\n\n[Tabulon]\nExtension=doc\nLastFolder=/d\n"},
      {"unclosed section line closed on a later line", "[Other\nA=1]\n[Tabulon]\nExtension=x\n"},
      {"unclosed section line with = ; and blanks",
       "[ Oth=er ;c]\nA=1\n[Two%41\\x\nB=2\n[Tabulon]\nExtension=doc\n"},
      {"unclosed [ and [General", "[\nA=1\n[General\nB=2\n[Tabulon]\nExtension=doc\n"},
      {"unclosed section line at the end", "[Tabulon]\nExtension=doc\n[Oth"},
      {"unclosed section line in CR line ends", "[Other\rA=1\r[Tabulon]\rExtension=doc\r"},
      {"binary", Raw("\x00\xff\xfe garbage \x80\x81\n[Tabulon\nExtension")},
      {"UTF-16", Raw("\xff\xfe[\0T\0a\0b\0]\0")},
  };
  QByteArray big = "[Other]\nBig=" + QByteArray(1536 * 1024, 'x') + "\n[Tabulon]\nExtension=doc\n";
  cases.push_back({"larger than 1 MB", big});
  // Values as QSettings itself writes them.
  const QString path = FreshCopy({});
  {
    QSettings qt(path, QSettings::IniFormat);
    qt.setValue("Tabulon/Extension", QString::fromUtf16(u"a\0b", 3));
    qt.setValue("Tabulon/LastFolder", QDateTime(QDate(2024, 2, 29), QTime(13, 5)));
    qt.setValue("Tabulon/Snapshot", QStringList{"x", "y, z"});
    qt.setValue("Tabulon/Text1", QString::fromUtf8("\xc2\xa0@ \xe2\x80\xa8;"));
    qt.setValue("Other/Rect", QRect(1, 2, 3, 4));
    qt.setValue("Other/Bytes", QByteArray("\x01\xff", 2));
    qt.setValue("Other/Number", 12);
  }
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  cases.push_back({"written by QSettings", file.readAll()});
  QFile::remove(path);
  return cases;
}

TEST_F(SettingsAsQtTest, ReadsEveryFileAsQtReadsItAndWritesOnlyTheValueItStores) {
  const QString aside = path_ + ".damaged-" + QDate::currentDate().toString(Qt::ISODate);
  const QString written = QStringLiteral("written; value");
  int damagedForQt = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    QFile::remove(aside);
    WriteRaw(c.bytes);
    // Even a file QSettings reports as damaged (FormatError) is read by it
    // key by key: the store reads it the same way.
    if (QtStatusOnOpening(c.bytes) == QSettings::FormatError) ++damagedForQt;
    const QStringList keys = QtKeys(c.bytes);
    for (const QString& key : keys) {
      if (key.split(u'/', Qt::SkipEmptyParts).join(u'/') != key) continue;  // not addressable
      EXPECT_EQ(StoreValue(key), QtValue(c.bytes, key)) << key.toStdString();
    }
    EXPECT_EQ(ReadRaw(), c.bytes) << "reading changes nothing";
    EXPECT_FALSE(QFile::exists(aside)) << "nothing QSettings reads is moved aside";

    if (!c.takesAWrite) {
      EXPECT_THROW(SaveSetting(setting::kSeparatorText, written), Failure);
      EXPECT_EQ(ReadRaw(), c.bytes);
      continue;
    }
    ASSERT_NO_THROW(SaveSetting(setting::kSeparatorText, written));
    const QByteArray after = ReadRaw();
    EXPECT_EQ(QtValue(after, "Tabulon/Text1"), written);
    EXPECT_EQ(GetSetting(setting::kSeparatorText), written);
    for (const QString& key : keys) {
      if (key == "Tabulon/Text1") continue;
      EXPECT_EQ(QtValue(after, key), QtValue(c.bytes, key)) << key.toStdString();
    }
    // One place changed: what lies before and after it is the old bytes, and
    // the old bytes in between hold no line end.
    qsizetype head = 0;
    while (head < c.bytes.size() && head < after.size() && c.bytes[head] == after[head]) ++head;
    qsizetype tail = 0;
    while (tail < c.bytes.size() - head && tail < after.size() - head &&
           c.bytes[c.bytes.size() - 1 - tail] == after[after.size() - 1 - tail]) {
      ++tail;
    }
    const QByteArray replaced = c.bytes.mid(head, c.bytes.size() - head - tail);
    EXPECT_FALSE(replaced.contains('\n') || replaced.contains('\r')) << replaced.toStdString();
  }
  EXPECT_GE(damagedForQt, 8) << "the unclosed section lines are damaged for QSettings";
}

TEST_F(SettingsAsQtTest, LineEndsCommentsAndLayoutAreKept) {
  struct Edit {
    QByteArray before;
    SettingKey key;
    QString value;
    QByteArray after;
  };
  const std::vector<Edit> edits = {
      {"; top\r\n[Other]\r\nA = 1 ; c\r\n\r\n[Tabulon] ; note\r\nExtension = doc ; mine\r\n"
       "LastFolder=/x\r\n",
       setting::kExtension, "pptx",
       "; top\r\n[Other]\r\nA = 1 ; c\r\n\r\n[Tabulon] ; note\r\nExtension = pptx ; mine\r\n"
       "LastFolder=/x\r\n"},
      {"[Tabulon] ; note\r\nExtension=doc ; mine\r\n\r\n[Other]\r\nA=1\r\n",
       setting::kSeparatorText, ";",
       "[Tabulon] ; note\r\nExtension=doc ; mine\r\nText1=\";\"\r\n\r\n[Other]\r\nA=1\r\n"},
      {"[Tabulon]\rExtension=doc", setting::kSeparatorText, "t",
       "[Tabulon]\rExtension=doc\rText1=t"},
      {"[Other]\nA=caf\xe9", setting::kExtension, "doc",
       "[Other]\nA=caf\xe9\n\n[Tabulon]\nExtension=doc\n"},
      {"", setting::kExtension, "doc", "[Tabulon]\nExtension=doc\n"},
      {"[Tabulon]\nExtension=\"abc", setting::kSeparatorText, "t",
       "[Tabulon]\nText1=t\n[Tabulon]\nExtension=\"abc"},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.before.toStdString());
    WriteRaw(edit.before);
    SaveSetting(edit.key, edit.value);
    EXPECT_EQ(ReadRaw(), edit.after);
  }
}

TEST_F(SettingsAsQtTest, ValuesAreWrittenAsQtWritesThem) {
  const QStringList values = {
      QString::fromUtf16(u"a\0b", 3),
      QString::fromUtf16(u"\0"
                         "12",
                         3),
      "@at",
      "@",
      "@ByteArray(x)",
      QString::fromUtf8("\xc2\xa0 wide \xe3\x80\x80"),
      QString::fromUtf8("\xe2\x80\xa8"),
      " lead",
      "trail ",
      "a;b",
      "x=y",
      "tab\there\x01"
      "9\x1f"
      "a",
      "quote\" back\\slash",
      "caf\u00e9 \u65e5\u672c \U0001F600",
      "\x7f",
      "",
  };
  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    const QString qtPath = FreshCopy({});
    {
      QSettings qt(qtPath, QSettings::IniFormat);
      qt.setValue("Tabulon/Text1", value);
    }
    QFile qtFile(qtPath);
    ASSERT_TRUE(qtFile.open(QIODevice::ReadOnly));
    const QByteArray byQt = qtFile.readAll();
    QFile::remove(qtPath);
    QFile::remove(path_);
    SaveSetting(setting::kSeparatorText, value);
    EXPECT_EQ(ReadRaw(), byQt);
    EXPECT_EQ(GetSetting(setting::kSeparatorText), value);
  }
  // Except a byte-order mark, which QSettings writes as it is and then drops
  // where it starts decoding a run of text: it is written as an escape.
  for (const QString& value :
       {QString::fromUtf8("\xef\xbb\xbf;"), QString::fromUtf8("\x01\xef\xbb\xbf"
                                                              "a")}) {
    SaveSetting(setting::kSeparatorText, value);
    EXPECT_EQ(GetSetting(setting::kSeparatorText), value);
    EXPECT_EQ(QtValue(ReadRaw(), "Tabulon/Text1"), value);
  }
}

// One program writes through QSettings, the other through the store, 200
// keys each, both at once: every key of both is in the file at the end.
TEST_F(SettingsAsQtTest, AQtWriterAndTheStoreAtOnceLoseNothing) {
  constexpr int kKeys = 200;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      char go;
      close(ready[1]);
      if (read(ready[0], &go, 1) < 0) _exit(2);
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        if (c == 0) {
          QSettings qt(path_, QSettings::IniFormat);
          qt.setValue(QStringLiteral("Other/q%1").arg(i), i);
          qt.sync();
          ok = ok && qt.status() == QSettings::NoError;
        } else {
          try {
            SaveSetting("Quillfen", "Tabulon", QStringLiteral("s%1").arg(i),
                        QStringLiteral("v%1").arg(i));
          } catch (const Failure&) {
            ok = false;
          }
        }
      }
      _exit(ok ? 0 : 1);
    }
  }
  close(ready[0]);
  close(ready[1]);  // both start now
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const QByteArray bytes = ReadRaw();
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(QtValue(bytes, QStringLiteral("Other/q%1").arg(i)), QString::number(i)) << i;
    EXPECT_EQ(QtValue(bytes, QStringLiteral("Tabulon/s%1").arg(i)), QStringLiteral("v%1").arg(i))
        << i;
  }
  EXPECT_EQ(FolderEntries(), QStringList{"Quillfen.ini"}) << "the lock file goes when released";
}

TEST_F(SettingsAsQtTest, AWriteWaitsForQtsLock) {
  SaveSetting(setting::kExtension, "doc");
  QLockFile lock(path_ + ".lock");
  ASSERT_TRUE(lock.lock());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      SaveSetting(setting::kExtension, "pptx");
    } catch (const Failure&) {
      _exit(1);
    }
    _exit(0);
  }
  QThread::msleep(300);
  EXPECT_EQ(GetSetting(setting::kExtension), "doc") << "the write waits while the lock is held";
  lock.unlock();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetSetting(setting::kExtension), "pptx");
  EXPECT_EQ(FolderEntries(), QStringList{"Quillfen.ini"});
}

// A settings file that is a symbolic link to a free name: QSettings writes
// through it, creating the file the last link leads to, and keeps every link
// as it was. The store does the same, in the same layouts of links.
TEST_F(SettingsAsQtTest, ALinkToAFreeNameIsWrittenThroughAsQtWritesIt) {
  struct Link {
    const char* name;    // in the settings folder; the first is the settings file
    const char* target;  // as the link holds it
  };
  struct LinkCase {
    const char* name;
    std::vector<Link> links;
  };
  const std::vector<LinkCase> cases = {
      {"relative", {{"Quillfen.ini", "kept.ini"}}},
      {"absolute", {{"Quillfen.ini", "@/abs.ini"}}},
      {"chain of links",
       {{"Quillfen.ini", "one.ini"}, {"one.ini", "sub/two.ini"}, {"sub/two.ini", "../end.ini"}}},
      {"into a folder of its own", {{"Quillfen.ini", "sub/deeper.ini"}}},
      {"into a missing folder", {{"Quillfen.ini", "missing/x.ini"}}},
  };
  // What is at each name afterwards: a link and where it leads, a file and
  // the value QSettings reads from it, or nothing.
  auto describe = [](const QString& folder, const QString& name) -> QString {
    const QFileInfo info(folder + u'/' + name);
    if (info.isSymLink()) return "link to " + info.symLinkTarget().mid(folder.size());
    if (!info.exists()) return "nothing";
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return "unreadable";
    return "file with " + QtValue(file.readAll(), "Tabulon/Text1");
  };
  const QString storeFolder = QFileInfo(path_).absolutePath();
  int number = 0;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each QSettings, which caches every file it has
    // read.
    const QString qtFolder =
        QDir::tempPath() +
        QStringLiteral("/qt-links-%1-%2").arg(QCoreApplication::applicationPid()).arg(++number);
    QStringList names;
    for (const QString& folder : {qtFolder, storeFolder}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder + "/sub");
      for (const Link& link : c.links) {
        QString target = QString::fromUtf8(link.target);
        if (target.startsWith(u'@')) target = folder + target.mid(1);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(folder + u'/' + link.name).constData()),
                  0);
      }
    }
    names.clear();
    for (const Link& link : c.links) {
      names << link.name;
      QString target = QString::fromUtf8(link.target);
      names << (target.startsWith(u'@')
                    ? target.mid(2)
                    : QFileInfo(QFileInfo(link.name).path() + u'/' + target).filePath());
    }
    EXPECT_EQ(GetSetting(setting::kSeparatorText), "") << "a link to a free name reads empty";
    bool qtWrote = false;
    {
      QSettings qt(qtFolder + "/Quillfen.ini", QSettings::IniFormat);
      qt.setValue("Tabulon/Text1", "through");
      qt.sync();
      qtWrote = qt.status() == QSettings::NoError;
    }
    bool storeWrote = true;
    try {
      SaveSetting(setting::kSeparatorText, "through");
    } catch (const Failure& failure) {
      storeWrote = false;
      EXPECT_TRUE(failure.description().contains("Text1")) << failure.description().toStdString();
    }
    EXPECT_EQ(storeWrote, qtWrote);
    for (const QString& name : names) {
      EXPECT_EQ(describe(storeFolder, QDir::cleanPath(name)),
                describe(qtFolder, QDir::cleanPath(name)))
          << name.toStdString();
    }
    if (qtWrote) {
      EXPECT_EQ(GetSetting(setting::kSeparatorText), "through");
    }
    QDir(qtFolder).removeRecursively();
  }
}

TEST_F(SettingsAsQtTest, AReadOnlyFileIsNotReplaced) {
  WriteRaw("[Tabulon]\nExtension=doc\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &before), 0);
  try {
    SaveSetting(setting::kExtension, "pptx");
    FAIL() << "a read-only file takes no write";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.description().contains("\"Extension\" could not be stored"));
    EXPECT_TRUE(failure.description().contains(path_));
    EXPECT_TRUE(failure.description().contains("read-only"));
  }
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(ReadRaw(), "[Tabulon]\nExtension=doc\n");
  EXPECT_NO_THROW(SaveSetting(setting::kExtension, "doc"))
      << "storing what it holds changes nothing";
  EXPECT_EQ(GetSetting(setting::kExtension), "doc");
  EXPECT_EQ(FolderEntries(), QStringList{"Quillfen.ini"});
  ::chmod(QFile::encodeName(path_).constData(), 0644);
}

}  // namespace
}  // namespace tabulon
