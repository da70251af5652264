// The hot spot read from the start of a pointer file.
#include <cstddef>
#include <cstdint>

#include "window/PointerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray header(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QPoint spot = tabulon::CursorHotSpot(header, QSize(32, 32));
  if (spot.x() < 0 || spot.y() < 0 || spot.x() >= 32 || spot.y() >= 32) __builtin_trap();
  return 0;
}
