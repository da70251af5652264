#include "window/PointerFile.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>

#include "base/Failure.h"
#include "base/RegularFile.h"

namespace tabulon {

namespace {

// A pointer picture larger than this is no pointer file.
constexpr std::int64_t kMaxPointerFileBytes = 4 << 20;

int Word(const QByteArray& bytes, int offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}
}  // namespace

QPoint CursorHotSpot(const QByteArray& header, QSize imageSize) {
  // Directory: reserved (0), type (2 for a cursor), image count; then the
  // first entry, whose bytes 4 to 7 hold the hot spot's x and y.
  constexpr int kEntryOffset = 6;
  if (header.size() < kEntryOffset + 8) return {};
  if (Word(header, 0) != 0 || Word(header, 2) != 2 || Word(header, 4) < 1) return {};
  const QPoint hotSpot(Word(header, kEntryOffset + 4), Word(header, kEntryOffset + 6));
  if (hotSpot.x() >= imageSize.width() || hotSpot.y() >= imageSize.height()) return {};
  return hotSpot;
}

QPoint ReadCursorHotSpot(const QString& file, QSize imageSize) {
  try {
    return CursorHotSpot(ReadRegularFile(file, 1 << 20).left(22), imageSize);
  } catch (const Failure&) {
    return {};
  }
}

QImage ReadPointerImage(const QString& file) {
  QBuffer bytes;
  try {
    bytes.setData(ReadRegularFile(file, kMaxPointerFileBytes));
  } catch (const Failure& failure) {
    throw Failure(QStringLiteral("The pointer file cannot be read: %1").arg(failure.description()));
  }
  bytes.open(QIODevice::ReadOnly);
  QImageReader reader(&bytes);
  const QImage image = reader.read();
  if (image.isNull()) {
    throw Failure(QStringLiteral("The pointer file \"%1\" cannot be read: %2")
                      .arg(file, reader.errorString()));
  }
  return image;
}

}  // namespace tabulon
