#pragma once

#include <QString>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon {

// Adds what a reading left out to `deck`. Past a bound, more is not listed
// (the description says how many slides then).
void AddLeftOut(Deck& deck, int slide, LeftOut::What what, LeftOut::Why why);

// What a reading left out, in plain words naming the file, the same for every
// format and every front end: "FILE: left out the notes of slide 3 (its notes
// page is missing); the members of groups nested more than 64 deep on slides
// 2-4". Things left out for the same reason are told together, their slides
// listed once. Empty when nothing was left out. No full stop at the end.
QString DescribeLeftOut(const QString& file, const std::vector<LeftOut>& leftOut);

}  // namespace tabulon
