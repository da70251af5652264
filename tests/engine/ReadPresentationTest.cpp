// Reading a presentation whatever its format: the failures name the file by
// its full path in the description and carry it, as the caller gave it, as
// their subject.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "support/Corpus.h"
#include "support/DeckBuilder.h"

namespace tabulon {
namespace {

// Runs `read`, which must fail, and gives its failure.
template <typename Read>
Failure FailureOf(Read&& read) {
  try {
    read();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return Failure(QString());
}

TEST(ReadPresentation, FailuresNameTheFullPathAndCarryThePathAsGiven) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  struct Case {
    const char* given;
    QByteArray bytes;  // null: no file at all
    const char* problem;
  };
  const Case cases[] = {
      {"missing.pptx", QByteArray(), "cannot be opened"},
      {"empty.pptx", QByteArray(""), "is not a presentation: it is empty."},
      {"./sub/../text.pptx", QByteArray("plain text"), "in no format a presentation"},
      {"sub/zip.pptx", QByteArray("PK\x03\x04 not a zip"), "damaged"},
      {"sub/./compound.ppt", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 0),
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const QString given = QString::fromLatin1(c.given);
    const QString full = QDir::cleanPath(dir.path() + '/' + given);
    if (!c.bytes.isNull()) test::WriteBytes(full, c.bytes);
    const Failure failure = FailureOf([&] { ReadPresentation(given); });
    EXPECT_EQ(failure.subject(), given);
    EXPECT_TRUE(failure.description().startsWith(full + ' ')) << failure.what();
    EXPECT_TRUE(failure.description().contains(QLatin1String(c.problem))) << failure.what();
  }
  QDir::setCurrent(before);
}

TEST(ReadPresentationBytes, FailuresNameTheDisplayName) {
  const QString name = QStringLiteral("mail/attachment.pptx");
  const QByteArray cases[] = {
      QByteArray("not a deck"),
      QByteArray("PK\x05\x06", 4),
      QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
  };
  for (const QByteArray& bytes : cases) {
    const Failure failure = FailureOf([&] {
      ReadPresentationBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()), name);
    });
    EXPECT_EQ(failure.subject(), name);
    EXPECT_TRUE(failure.description().startsWith(name + ' ')) << failure.what();
  }
}

// Data that never touched a disk (the Python module's bytes) reads as the
// same file from disk does, compound files (.ppt) included, and a file that
// cannot be read fails in the same words.
TEST(ReadPresentationBytes, EveryCorpusFormatAsFromDisk) {
  ASSERT_TRUE(test::CorpusPresent());
  const Include all{true, true, true};
  const QDate day(2024, 1, 2);
  // The deck's text, or its failure.
  auto outcome = [&](auto&& read) {
    try {
      return DeckText(read(), all);
    } catch (const Failure& failure) {
      return QStringLiteral("failure: ") + failure.description();
    }
  };
  int compound = 0;
  for (const QString& path : test::CorpusDecks({"*.ppt", "*.pptx", "*.odp"})) {
    const QByteArray bytes = test::ReadAll(path);
    const QString fromDisk = outcome([&] { return ReadPresentation(path, day, all); });
    const QString fromMemory = outcome([&] {
      return ReadPresentationBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()), path,
                                   all, day);
    });
    EXPECT_EQ(fromMemory, fromDisk) << path.toStdString();
    if (path.endsWith(".ppt") && !fromDisk.startsWith("failure: ")) ++compound;
  }
  EXPECT_GT(compound, 10);
}

}  // namespace
}  // namespace tabulon
