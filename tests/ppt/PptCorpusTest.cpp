// Every legacy .ppt-family file of the corpus against its reference
// text, and the ones that cannot be read against the kind of failure, read as
// an import reads them.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <map>

#include "base/Failure.h"
#include "engine/ReadPresentation.h"
#include "engine/SlideText.h"
#include "engine/ppt/PowerPoint.h"
#include "support/Corpus.h"

namespace {

using tabulon::test::CorpusDir;

QStringList LegacyFiles() {
  return tabulon::test::CorpusDecks({"*.ppt", "*.pps", "*.pot"});
}

class PptCorpus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tabulon::test::CorpusPresent()); }
};

TEST_F(PptCorpus, MatchesTheReferenceTexts) {
  // The reference keeps the placeholder character of .ppt date fields; this
  // reader shows today's date there.
  const std::map<QString, QString> differences{
      {QStringLiteral("datetime.ppt"), QStringLiteral("1/2/2024\r\n").repeated(13)}};
  int compared = 0;
  for (const QString& path : LegacyFiles()) {
    const QByteArray expected = tabulon::test::ReadAll(path + QStringLiteral(".expected.txt"));
    if (!QFileInfo::exists(path + QStringLiteral(".expected.txt"))) continue;
    ++compared;
    QString text;
    try {
      text = tabulon::DeckText(tabulon::ReadPresentation(path, QDate(2024, 1, 2)));
    } catch (const tabulon::Failure& failure) {
      ADD_FAILURE() << path.toStdString() << ": " << failure.description().toStdString();
      continue;
    }
    const auto difference = differences.find(QFileInfo(path).fileName());
    const QString want =
        difference != differences.end() ? difference->second : QString::fromUtf8(expected);
    EXPECT_EQ(text, want) << path.toStdString();
  }
  EXPECT_GT(compared, 0);
}

TEST_F(PptCorpus, UnreadableFilesFailWithTheirReason) {
  const std::map<QString, QString> reasons{
      {QStringLiteral("PPT95.ppt"), QStringLiteral("PowerPoint 95")},
      {QStringLiteral("Password_Protected-hello.ppt"), QStringLiteral("password-protected")},
      {QStringLiteral("testPPT_protected_passtika.pptx"), QStringLiteral("password-protected")},
  };
  QStringList files = LegacyFiles();
  files.push_back(CorpusDir() + QStringLiteral("/apache-tika/testPPT_protected_passtika.pptx"));
  for (const QString& path : files) {
    if (!QFileInfo::exists(path + QStringLiteral(".expected-error.txt"))) continue;
    try {
      tabulon::GetPowerPointText(path);
      ADD_FAILURE() << path.toStdString() << " was read";
    } catch (const tabulon::Failure& failure) {
      const QString& description = failure.description();
      EXPECT_TRUE(description.contains(QFileInfo(path).absoluteFilePath()))
          << description.toStdString();
      const auto reason = reasons.find(QFileInfo(path).fileName());
      const QString want = reason != reasons.end() ? reason->second : QStringLiteral("damaged");
      EXPECT_TRUE(description.contains(want)) << description.toStdString();
    }
  }
}

}  // namespace
