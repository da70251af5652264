// The records of a PowerPoint Document stream without the container: the
// first four bytes are where the current edit is, the rest is the stream.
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
  // Once as the window reads, once with everything the driver can include.
  for (const tabulon::Include& include : {tabulon::Include{}, tabulon::Include{true, true, true}}) {
    try {
      tabulon::ppt::ReadPowerPointStreams(
          user, QByteArrayView(data + 4, static_cast<qsizetype>(size - 4)), QDate(2024, 1, 2),
          include);
    } catch (const tabulon::ReadError&) {
    }
  }
  return 0;
}
