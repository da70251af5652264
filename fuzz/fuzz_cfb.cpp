// Whole compound files: the container, then the presentation inside it.
#include <QByteArrayView>
#include <QDate>
#include <cstddef>
#include <cstdint>

#include "base/Failure.h"
#include "engine/ppt/PowerPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    tabulon::ppt::ReadCompoundBytes(QByteArrayView(data, static_cast<qsizetype>(size)),
                                    QStringLiteral("fuzz.ppt"), QDate(2024, 1, 2));
  } catch (const tabulon::Failure&) {
  }
  return 0;
}
