// Real presentations of the corpus: each file is the one its provenance
// names; each readable file gives exactly its reference text; each
// unreadable one fails with a description naming it.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/Failure.h"
#include "engine/SlideText.h"
#include "support/Corpus.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

const QStringList kZipFormats = {"*.pptx", "*.pptm", "*.ppsx", "*.ppsm",
                                 "*.potx", "*.potm", "*.odp"};

using test::CorpusDir;
using test::ReadAll;

// Every deck listed in PROVENANCE.md is present with the recorded sha256,
// and every deck present is listed: the corpus is complete and unchanged.
TEST(Corpus, MatchesItsProvenance) {
  const QString provenance = QString::fromUtf8(ReadAll(CorpusDir() + "/PROVENANCE.md"));
  ASSERT_FALSE(provenance.isEmpty()) << "no " << CorpusDir().toStdString() << "/PROVENANCE.md";
  const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\|.*`([0-9a-f]{64})` \\|$"),
                               QRegularExpression::MultilineOption);
  QStringList listed;
  for (auto it = row.globalMatch(provenance); it.hasNext();) {
    const auto match = it.next();
    const QString name = match.captured(1);
    listed << name;
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = ReadAll(CorpusDir() + u'/' + name);
    ASSERT_FALSE(bytes.isEmpty()) << "missing";
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              match.captured(2).toLatin1());
  }
  QStringList present;
  for (const QString& path : test::CorpusDecks()) {
    present << QDir(CorpusDir()).relativeFilePath(path);
  }
  listed.sort();
  present.sort();
  EXPECT_EQ(present, listed);
  EXPECT_GE(listed.size(), 70);
}

TEST(Corpus, EveryFileGivesItsReferenceTextOrAClearFailure) {
  ASSERT_TRUE(test::CorpusPresent());
  int readable = 0;
  int unreadable = 0;
  for (const QString& path : test::CorpusDecks(kZipFormats)) {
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
