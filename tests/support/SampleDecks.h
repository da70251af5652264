#pragma once

#include <QString>

#include "support/TestPaths.h"

namespace tabulon::test {

// The sample decks the build writes beside the program, in listing order.
struct SampleDeck {
  const char* name;
  int slides;
  const char* firstTitle;
  bool byLibreOffice;  // written by LibreOffice, with TABULON_LEGACY_SAMPLE
};
inline constexpr SampleDeck kSampleDecks[] = {
    {"Legacy Format Deck.ppt", 2, "Legacy Format Deck", true},
    {"Multilingual Πολύγλωσσο.pptx", 3, "Καλημέρα — Доброе утро — Guten Morgen", false},
    {"Price List, Commas and Tabs.pptx", 4, "Price List: Commas, Tabs and Semicolons", false},
    {"Quarterly Review.pptx", 4, "Quarterly Review", false},
    {"Workshop Boxes.odp", 3, "Workshop Plan", false},
};

// Whether this build writes the deck: the legacy-format one only when asked
// for (TABULON_LEGACY_SAMPLE), whatever is installed.
inline bool SampleDeckBuilt(const SampleDeck& deck) {
  return !deck.byLibreOffice || TABULON_LEGACY_SAMPLE;
}

inline QString SampleDeckPath(const SampleDeck& deck) {
  return BinDir() + QStringLiteral("/Samples/") + QString::fromUtf8(deck.name);
}

}  // namespace tabulon::test
