// The sample decks that the build writes beside the program.
#include <gtest/gtest.h>

#include <QFile>

#include "engine/ReadPresentation.h"
#include "gather/Samples.h"
#include "support/SampleDecks.h"
#include "support/TestPaths.h"

namespace tabulon {
namespace {

using test::kSampleDecks;
using test::SampleDeckPath;

TEST(SampleDecks, BuiltBesideTheProgramAndRecordedInListingOrder) {
  QStringList expected;
  for (const auto& deck : kSampleDecks) {
    if (test::SampleDeckBuilt(deck)) expected << SampleDeckPath(deck);
  }
  EXPECT_EQ(SampleListText(test::BinDir()), expected.join(u'|'));
}

TEST(SampleDecks, ReadByThePresentationReaders) {
  for (const auto& deck : kSampleDecks) {
    if (!test::SampleDeckBuilt(deck)) continue;
    const Deck read = ReadPresentation(SampleDeckPath(deck));
    ASSERT_EQ(int(read.slides.size()), deck.slides) << deck.name;
    ASSERT_FALSE(read.slides[0].shapes.empty()) << deck.name;
    EXPECT_EQ(read.slides[0].shapes[0].text, QString::fromUtf8(deck.firstTitle)) << deck.name;
  }
}

}  // namespace
}  // namespace tabulon
