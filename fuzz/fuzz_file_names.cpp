// File names and stored sample lists come from outside: names from any
// folder the user chooses, the sample list from the settings file. The bytes
// are split into a pattern and a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "base/FileName.h"
#include "gather/Names.h"
#include "gather/PathChecks.h"
#include "gather/Samples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype cut = bytes.indexOf('\0');
  const QByteArray first = cut < 0 ? bytes : bytes.left(cut);
  const QByteArray second = cut < 0 ? QByteArray() : bytes.mid(cut + 1);
  const QString pattern = QString::fromUtf8(first);
  const QString name = QString::fromUtf8(second);

  tabulon::HasUnsafeChars(second);
  tabulon::MatchesPattern(pattern, name);
  // A name as the system gives it: its bytes come back exactly, its shown
  // form holds no lone surrogate, and the walk matches and sorts it too.
  const QString raw = tabulon::FileNameFromBytes(second);
  if (tabulon::FileNameBytes(raw) != second) std::abort();
  if (tabulon::HoldsRawBytes(tabulon::DisplayName(raw))) std::abort();
  const bool utf8 =
      tabulon::TextFromUtf8(std::string_view(second.constData(), std::size_t(second.size())))
          .toUtf8() == second;
  if (tabulon::HoldsRawBytes(raw) == utf8) std::abort();
  tabulon::MatchesPattern(pattern, raw);
  const QString rawFirst = tabulon::FileNameFromBytes(first);
  const int rawForward = tabulon::CompareListingOrder(rawFirst, raw);
  if (rawForward != -tabulon::CompareListingOrder(raw, rawFirst) ||
      (rawForward == 0) != (rawFirst == raw)) {
    std::abort();
  }
  // The listing order is a total order: antisymmetric, zero only for equals.
  const int forward = tabulon::CompareListingOrder(pattern, name);
  const int backward = tabulon::CompareListingOrder(name, pattern);
  if (forward != -backward || (forward == 0) != (pattern == name)) std::abort();
  // Cleaning is idempotent only up to the three-in-a-row rule; it must never
  // lengthen a path.
  if (tabulon::NormalizePath(name).size() > name.size()) std::abort();

  const QString key = QString::fromLatin1(tabulon::kScrambleKey);
  // Paths never hold NUL; every other text comes back byte for byte.
  if (!name.contains(QChar(0)) &&
      tabulon::UnscrambleText(tabulon::ScrambleText(name, key), key) != name) {
    std::abort();
  }
  tabulon::UnscrambleText(QString::fromLatin1(bytes), key);
  return 0;
}
