#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tabulon {

// The names of a folder's files: the pattern that picks them and the order
// they are listed in.

// The pattern the folder import uses for an extension as typed: "*." + text.
QString FolderSearchPattern(const QString& extension);

// Wildcard match of a whole name: "*" any run, "?" one character, letters
// regardless of case; a final ".*" also matches a name without a dot, so
// "*.*" matches every name.
bool MatchesPattern(QStringView pattern, QStringView name);

// The order a file manager shows names in: case-insensitive, digit runs
// compared by value ("Deck 2" before "Deck 10"), the same on every machine.
// Negative, zero or positive like strcmp; zero only for equal names.
int CompareListingOrder(QStringView a, QStringView b);
void SortInListingOrder(QStringList& names);

}  // namespace tabulon
