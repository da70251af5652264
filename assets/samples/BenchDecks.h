// Realistic decks for the benchmarks, made from a seeded random generator.
#pragma once

#include <string>

namespace deck {

// Writes `count` benchmark decks deck-001.pptx ... into `folder`; the same
// seed gives the same files. Rich decks are the same decks with charts and
// SmartArt diagrams on some of their slides.
void WriteBenchDecks(int count, const std::string& folder, unsigned long seed, bool rich = false);

}  // namespace deck
