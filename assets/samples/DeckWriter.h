// The deck writer: the deck model written as a .pptx or .odp package.
#pragma once

#include <string>
#include <vector>

#include "DeckModel.h"

namespace deck {

void WritePptx(const std::vector<Slide>& slides, const std::string& path);
void WriteOdp(const std::vector<Slide>& slides, const std::string& path);

// Says what went wrong on standard error and ends the program with status 1.
[[noreturn]] void Fail(const std::string& message);

}  // namespace deck
