#include "gather/Samples.h"

#include <gtest/gtest.h>

#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Settings.h"
#include "support/RecordingUi.h"
#include "support/TempTree.h"

namespace tabulon {
namespace {

using test::TempTree;

TEST(ScrambleText, KnownValuesAndWrapAround) {
  const QString key = kScrambleKey;
  // 'a' + 'm' = 97 + 109 = 206; 0xE4 + 'm' = 337, less 255 = 82 ('R').
  EXPECT_EQ(ScrambleText("a", key), QString(QChar(206)));
  const QString scrambled = ScrambleText(QString::fromUtf8("\xC3\xA4"), key);  // "ä": C3 A4
  EXPECT_EQ(scrambled, QString(QChar(0xC3 + 'm' - 255)) + QChar(0xA4 + 'a' - 255));
  EXPECT_EQ(UnscrambleText(scrambled, key), QString::fromUtf8("\xC3\xA4"));
  EXPECT_EQ(ScrambleText("", key), "");
  EXPECT_EQ(UnscrambleText("", key), "");
}

TEST(ScrambleText, RoundTripIsByteExact) {
  QString everyByteChar;
  for (char32_t c = 1; c < 0x800; ++c) everyByteChar += QChar(char16_t(c));
  const QString texts[] = {
      "/opt/tabulon/Samples/Titles and bullets.pptx|/opt/tabulon/Samples/b.odp",
      QString::fromUtf8("/home/ülrich/Präsentationen/日本語のスライド.pptx|/tmp/😀 emoji.ppt"),
      everyByteChar,
      QString(kMaxScrambledBytes, u'z'),
      // Names as bytes: a Latin-1 byte, and a U+FEFF at the start.
      FileNameFromBytes("/srv/caf\xE9/deck.pptx"),
      QStringLiteral(u"\uFEFF/x.pptx"),
  };
  test::RecordingUi ui;
  for (const QString& text : texts) {
    const QString scrambled = ScrambleText(text, kScrambleKey, &ui);
    EXPECT_EQ(scrambled.size(), FileNameBytes(text).size());
    for (const QChar c : scrambled) ASSERT_TRUE(c.unicode() >= 1 && c.unicode() <= 255);
    EXPECT_EQ(UnscrambleText(scrambled, kScrambleKey), text);
  }
  EXPECT_GT(ui.pumps, 0);
}

TEST(ScrambleText, OverlongTextFails) {
  const QString text(kMaxScrambledBytes + 1, u'z');
  EXPECT_THROW(ScrambleText(text, kScrambleKey), Failure);
  EXPECT_THROW(UnscrambleText(text, kScrambleKey), Failure);
  // Bytes count, not characters: "é" is two.
  EXPECT_THROW(ScrambleText(QString(kMaxScrambledBytes / 2 + 1, QChar(0xE9)), kScrambleKey),
               Failure);
}

TEST(BuildSampleList, RecordsEveryFileOfTheSamplesFolder) {
  TempTree program;
  EXPECT_EQ(SampleListText(program.root()), "");
  BuildSampleList(program.root());
  EXPECT_EQ(GetSetting(setting::kSnapshot), "");
  EXPECT_TRUE(RecordedSamples().isEmpty());

  for (const char* name : {"Samples/b 10.pptx", "Samples/B 9.odp", "Samples/Ωmega.pptx",
                           "Samples/.hidden", "Samples/sub/not-recorded.ppt"}) {
    program.file(QString::fromUtf8(name));
  }
  const QString folder = program.path("Samples/");
  const QStringList expected = {folder + ".hidden", folder + "B 9.odp", folder + "b 10.pptx",
                                folder + QString::fromUtf8("Ωmega.pptx")};
  EXPECT_EQ(SampleListText(program.root()), expected.join(u'|'));
  BuildSampleList(program.root());
  EXPECT_NE(GetSetting(setting::kSnapshot), expected.join(u'|'));
  EXPECT_EQ(RecordedSamples(), expected);
}

TEST(BuildSampleList, BarsInNamesSurviveTheRecordedList) {
  TempTree program;
  for (const char* name : {"Samples/a|b.pptx", "Samples/c||.odp", "Samples/|d.ppt"}) {
    program.file(QString::fromUtf8(name));
  }
  const QString folder = program.path("Samples/");
  BuildSampleList(program.root());
  QStringList recorded = RecordedSamples();
  recorded.sort();
  EXPECT_EQ(recorded, QStringList({folder + "a|b.pptx", folder + "c||.odp", folder + "|d.ppt"}));
}

}  // namespace
}  // namespace tabulon
