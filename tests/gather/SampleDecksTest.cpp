// The sample decks that the build writes beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "gather/Samples.h"

namespace tabulon {
namespace {

struct Deck {
  const char* name;
  int slides;
};
// The .ppt is written by LibreOffice at build time, as every machine that
// runs these tests has it.
const Deck kDecks[] = {
    {"Legacy Format Deck.ppt", 2},
    {"Multilingual Πολύγλωσσο.pptx", 3},
    {"Price List, Commas and Tabs.pptx", 4},
    {"Quarterly Review.pptx", 4},
    {"Workshop Boxes.odp", 3},
};

QString ProgramFolder() {
  return qEnvironmentVariable("TABULON_BIN_DIR");
}

TEST(SampleDecks, BuiltBesideTheProgramAndRecordedInListingOrder) {
  QStringList expected;
  for (const Deck& deck : kDecks) {
    expected << SamplesFolder(ProgramFolder()) + u'/' + QString::fromUtf8(deck.name);
  }
  EXPECT_EQ(SampleListText(ProgramFolder()), expected.join(u'|'));
}

TEST(SampleDecks, OpenInLibreOffice) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  const QString out = QDir::tempPath() + QStringLiteral("/decks");
  QDir().mkpath(out);
  QStringList arguments = {"--headless", "--convert-to", "pdf", "--outdir", out};
  for (const Deck& deck : kDecks) {
    arguments << SamplesFolder(ProgramFolder()) + u'/' + QString::fromUtf8(deck.name);
  }
  QProcess process;
  process.start(office, arguments);
  ASSERT_TRUE(process.waitForFinished(300000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  for (const Deck& deck : kDecks) {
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
