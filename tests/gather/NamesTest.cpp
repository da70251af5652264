/*
 * Table-driven checks of the case-insensitive wildcard matching and of the listing order used to
 * sort folder contents.
 */
#include "gather/Names.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace tabulon {
namespace {

// '*' matches any run and '?' exactly one character. The whole name must match, so "notes.txt.bak"
// fails. "*.*" matches even names without a dot, and case folding reaches non-ASCII letters.
TEST(MatchesPattern, WildcardsIgnoreCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.ppt*", "talk.ppt", true},
      {"*.ppt*", "talk.PPTX", true},
      {"*.ppt*", "Talk.pptm", true},
      {"*.ppt*", "talk.pdf", false},
      {"*.ppt*", "talk.doc", false},
      {"*.ppt*", "pptx", false},
      {"*.*", "README", true},
      {"*.*", ".hidden", true},
      {"*.*", "a.b.c", true},
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", "txt", false},
      {"*.?pt", "a.ppt", true},
      {"*.?pt", "a.pt", false},
      {"*.ÄB", "x.äb", true},
      {"*.odp", "Σχέδιο.ODP", true},
      {"*.p?t*", "a.😀.pot", true},
      {"*.*x", "abc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)), c.match)
        << c.pattern << " ~ " << c.name;
  }
}

// Digit runs compare by value, 9 before 10. Equal values such as a01 and a1 still get a fixed
// order, "A" sorts before "a", and "ärger" after "Zeta".
TEST(ListingOrder, CaseInsensitiveWithNumbersByValue) {
  QStringList names = {"deck 10.pptx", "Deck 2.pptx", "b",    "A",  "deck 2.pptx",
                       "a1",           "a01",         "a002", "_x", "Zeta",
                       "ärger",        "deck 1.pptx", "10",   "9",  "a"};
  SortInListingOrder(names);
  const QStringList expected = {"9",           "10",          "_x",           "A",    "a",
                                "a01",         "a1",          "a002",         "b",    "deck 1.pptx",
                                "Deck 2.pptx", "deck 2.pptx", "deck 10.pptx", "Zeta", "ärger"};
  EXPECT_EQ(names, expected);
  // A total order: equal only for equal names.
  EXPECT_NE(CompareListingOrder(u"A", u"a"), 0);
  EXPECT_EQ(CompareListingOrder(u"x", u"x"), 0);
}

}  // namespace
}  // namespace tabulon
