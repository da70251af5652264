// Realistic decks for the benchmarks, made from a seeded random generator.
#pragma once

#include <string>

namespace deck {

// Writes `count` benchmark decks deck-001.pptx ... into `folder`; the same
// seed gives the same files.
void WriteBenchDecks(int count, const std::string& folder, unsigned long seed);

}  // namespace deck
