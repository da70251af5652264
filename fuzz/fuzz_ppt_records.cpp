// The records of a PowerPoint Document stream without the container: the
// first four bytes are where the current edit is, the rest is the stream. Read
// plainly, then with every kind included.
#include <QByteArray>
#include <QDate>
#include <QtEndian>
#include <cstddef>
#include <cstdint>

#include "engine/deck/ReadError.h"
#include "engine/ppt/PowerPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  QByteArray user(36, '\0');
  qToLittleEndian<uint16_t>(0x0FF6, user.data() + 2);
  qToLittleEndian<uint32_t>(28, user.data() + 4);
  qToLittleEndian<uint32_t>(0x14, user.data() + 8);
  qToLittleEndian<uint32_t>(0xE391C05F, user.data() + 12);
  qToLittleEndian<uint32_t>(qFromLittleEndian<uint32_t>(data), user.data() + 16);
  const QByteArrayView document(data + 4, static_cast<qsizetype>(size - 4));
  tabulon::Deck plain;
  try {
    plain = tabulon::ppt::ReadPowerPointStreams(user, document, QDate(2024, 1, 2));
  } catch (const tabulon::ReadError&) {
    return 0;
  }
  // With every kind included, the reading may find more damage, but where it
  // succeeds its slides' own shapes are the plain reading's.
  try {
    const tabulon::Deck all = tabulon::ppt::ReadPowerPointStreams(
        user, document, QDate(2024, 1, 2),
        tabulon::Include{
            .groups = true, .tables = true, .notes = true, .charts = true, .smartart = true});
    if (all.slides.size() != plain.slides.size()) __builtin_trap();
    for (size_t s = 0; s < all.slides.size(); ++s) {
      const auto& a = all.slides[s].shapes;
      const auto& b = plain.slides[s].shapes;
      if (a.size() != b.size()) __builtin_trap();
      for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].hasTextFrame != b[i].hasTextFrame || a[i].kind != b[i].kind ||
            a[i].text != b[i].text) {
          __builtin_trap();
        }
      }
    }
  } catch (const tabulon::ReadError&) {
  }
  return 0;
}
