// Real presentations of the shared corpus: each readable file gives exactly
// its reference text; each unreadable one fails with a description naming it.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "engine/Failure.h"
#include "engine/SlideText.h"
#include "engine/ZipFixture.h"

namespace tabulon {
namespace {

const QStringList kZipFormats = {"*.pptx", "*.pptm", "*.ppsx", "*.ppsm",
                                 "*.potx", "*.potm", "*.odp"};

QString CorpusDir() {
  return qEnvironmentVariable("TABULON_CORPUS_DIR");
}

QStringList CorpusFiles() {
  QStringList files;
  QDirIterator it(CorpusDir(), kZipFormats, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Corpus, EveryFileGivesItsReferenceTextOrAClearFailure) {
  if (CorpusDir().isEmpty() || !QFileInfo(CorpusDir()).isDir()) {
    GTEST_SKIP() << "no corpus";
  }
  int readable = 0;
  int unreadable = 0;
  for (const QString& path : CorpusFiles()) {
    SCOPED_TRACE(path.toStdString());
    if (QFile::exists(path + ".expected.txt")) {
      ++readable;
      try {
        EXPECT_EQ(GetPowerPointText(path).toUtf8(), ReadAll(path + ".expected.txt"));
      } catch (const Failure& failure) {
        ADD_FAILURE() << failure.what();
      }
    } else if (QFile::exists(path + ".expected-error.txt")) {
      ++unreadable;
      try {
        GetPowerPointText(path);
        ADD_FAILURE() << "read without failure";
      } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().startsWith(QFileInfo(path).absoluteFilePath()))
            << failure.what();
      }
    }
  }
  EXPECT_GT(readable, 0);
  EXPECT_GT(unreadable, 0);
}

}  // namespace
}  // namespace tabulon
