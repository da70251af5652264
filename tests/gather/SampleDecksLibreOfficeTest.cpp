// The sample decks open in LibreOffice, one page per slide.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "support/SampleDecks.h"

namespace tabulon {
namespace {

using test::kSampleDecks;
using test::SampleDeckPath;

TEST(SampleDecks, OpenInLibreOffice) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  ASSERT_FALSE(office.isEmpty()) << "LibreOffice is not installed (bash scripts/setup.sh --test)";
  const QString out = QDir::tempPath() + QStringLiteral("/decks");
  QDir().mkpath(out);
  QStringList arguments = {"--headless", "--convert-to", "pdf", "--outdir", out};
  for (const auto& deck : kSampleDecks) {
    if (test::SampleDeckBuilt(deck)) arguments << SampleDeckPath(deck);
  }
  QProcess process;
  process.start(office, arguments);
  ASSERT_TRUE(process.waitForFinished(300000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  for (const auto& deck : kSampleDecks) {
    if (!test::SampleDeckBuilt(deck)) continue;
    const QString pdf = out + u'/' + QString::fromUtf8(deck.name).section(u'.', 0, -2) + ".pdf";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << deck.name;
    // One page object per slide.
    const QString content = QString::fromLatin1(file.readAll());
    EXPECT_EQ(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), deck.slides)
        << deck.name;
  }
}

}  // namespace
}  // namespace tabulon
