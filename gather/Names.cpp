/*
 * Matches file names against wildcard patterns and sorts them into a natural listing order, with
 * case folded by full code point in both. MatchesExactly works on code points, so a surrogate pair
 * counts as one character for '?' and for a star. CompareListingOrder compares runs of ASCII
 * digits by numeric value, and SortInListingOrder uses it to order names.
 */
#include "gather/Names.h"

#include <QChar>
#include <algorithm>

namespace tabulon {

namespace {

// Reads the code point at `i` and moves past it.
char32_t NextCodePoint(QStringView s, qsizetype& i) {
  const QChar c = s[i++];
  if (c.isHighSurrogate() && i < s.size() && s[i].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, s[i++]);
  }
  return c.unicode();
}

char32_t Fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  // ASCII is folded by hand; other code points use Qt's case folding, so "É" and "é" are equal.
  return QChar::toCaseFolded(c);
}

bool IsAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool MatchesExactly(QStringView pattern, QStringView name) {
  // Iterative wildcard match that backtracks only to the last star.
  qsizetype p = 0;
  qsizetype n = 0;
  qsizetype starPattern = -1;
  qsizetype starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starPattern = ++p;
      starName = n;
      continue;
    }
    if (p < pattern.size()) {
      qsizetype nextP = p;
      qsizetype nextN = n;
      const char32_t wanted = NextCodePoint(pattern, nextP);
      const char32_t got = NextCodePoint(name, nextN);
      // '?' takes any one code point; any other character matches when the two fold to the same
      // value.
      if (wanted == U'?' || Fold(wanted) == Fold(got)) {
        p = nextP;
        n = nextN;
        continue;
      }
    }
    if (starPattern < 0) return false;
    p = starPattern;
    // The last star takes one more code point of the name and matching resumes just after it:
    // "*.ppt" against "a.b.ppt" retries until the star holds "a.b".
    NextCodePoint(name, starName);
    n = starName;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

QString FolderSearchPattern(const QString& extension) {
  return QStringLiteral("*.") + extension;
}

bool MatchesPattern(QStringView pattern, QStringView name) {
  if (MatchesExactly(pattern, name)) return true;
  // A final ".*" also stands for "no extension at all".
  return pattern.endsWith(u".*") && MatchesExactly(pattern.chopped(2), name);
}

int CompareListingOrder(QStringView a, QStringView b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
      qsizetype endA = i;
      while (endA < a.size() && IsAsciiDigit(a[endA])) ++endA;
      qsizetype endB = j;
      while (endB < b.size() && IsAsciiDigit(b[endB])) ++endB;
      qsizetype startA = i;
      while (startA + 1 < endA && a[startA] == u'0') ++startA;
      qsizetype startB = j;
      while (startB + 1 < endB && b[startB] == u'0') ++startB;
      const qsizetype lengthA = endA - startA;
      const qsizetype lengthB = endB - startB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      for (qsizetype k = 0; k < lengthA; ++k) {
        if (a[startA + k] != b[startB + k]) return a[startA + k] < b[startB + k] ? -1 : 1;
      }
      i = endA;
      j = endB;
      continue;
    }
    const char32_t ca = Fold(NextCodePoint(a, i));
    const char32_t cb = Fold(NextCodePoint(b, j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Names equal but for case or leading zeros: a fixed order all the same.
  const int exact = a.compare(b);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

void SortInListingOrder(QStringList& names) {
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return CompareListingOrder(a, b) < 0; });
}

}  // namespace tabulon
