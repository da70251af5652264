/*
 * Draws the program's pictures with QPainter and packs one picture into an icon or cursor file.
 * Each drawing function gets a transparent square canvas from Canvas, turns on antialiasing,
 * builds its shapes from fixed coordinates (a 64-unit grid scaled to the size, or 32 pixels
 * directly) and returns the image. IconFile stands apart from the drawing: it takes any image and
 * writes a one-entry directory, a 40-byte bitmap header, the colour rows and then the 1-bit mask,
 * all little-endian.
 */
#include "assets/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

namespace tabulon {

namespace {

// The fill is needed because a new QImage's pixels are uninitialised, and every picture relies on
// a transparent background.
QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QPainterPath RoundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

}  // namespace

QImage DrawProgramIcon(int size) {
  QImage image = Canvas(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn on a 64 x 64 grid.
  painter.scale(size / 64.0, size / 64.0);

  // The slide, behind, top left.
  painter.setPen(QPen(QColor(0x9a, 0x3a, 0x12), 1.5));
  painter.setBrush(QColor(0xe8, 0x6a, 0x2c));
  painter.drawRoundedRect(QRectF(3, 6, 38, 30), 3, 3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(8, 11, 22, 4));
  painter.drawRect(QRectF(8, 19, 28, 2.5));
  painter.drawRect(QRectF(8, 25, 24, 2.5));

  // The sheet, in front, bottom right.
  const QRectF sheet(22, 24, 38, 34);
  painter.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.5));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(sheet, 3, 3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2e, 0x7d, 0x32));
  painter.drawRect(QRectF(sheet.left() + 1, sheet.top() + 1, sheet.width() - 2, 7));
  painter.setPen(QPen(QColor(0x66, 0xbb, 0x6a), 1.2));
  // With the sheet spanning x 22 to 60, the lines fall at 34.5 and 47; 59.5 fails the bound, so
  // there are three columns.
  for (qreal x = sheet.left() + 12.5; x < sheet.right() - 2; x += 12.5) {
    painter.drawLine(QPointF(x, sheet.top() + 8), QPointF(x, sheet.bottom() - 1));
  }
  // Rows start below the header band (top + 8 = 32), so the lines fall at y 40 and 48; 56 fails
  // the bound.
  for (qreal y = sheet.top() + 16; y < sheet.bottom() - 2; y += 8) {
    painter.drawLine(QPointF(sheet.left() + 1, y), QPointF(sheet.right() - 1, y));
  }

  // The arrow from the slide's text into the sheet.
  QPainterPath arrow;
  arrow.moveTo(12, 40);
  arrow.lineTo(12, 48);
  arrow.lineTo(20, 48);
  arrow.lineTo(20, 53);
  arrow.lineTo(30, 44);
  arrow.lineTo(20, 35);
  arrow.lineTo(20, 40);
  arrow.closeSubpath();
  painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 1.5));
  painter.setBrush(QColor(0x42, 0x85, 0xf4));
  painter.drawPath(arrow);
  return image;
}

QImage DrawArrow(bool up) {
  QImage image = Canvas(32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The flip maps y to 32 - y, so the up arrow's tip at y 3 lands at y 29 and the same path serves
  // both directions.
  if (!up) {
    painter.translate(0, 32);
    painter.scale(1, -1);
  }
  QPainterPath arrow;
  arrow.moveTo(16, 3);
  arrow.lineTo(29, 16);
  arrow.lineTo(21, 16);
  arrow.lineTo(21, 29);
  arrow.lineTo(11, 29);
  arrow.lineTo(11, 16);
  arrow.lineTo(3, 16);
  arrow.closeSubpath();
  painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(QColor(0x42, 0x85, 0xf4));
  painter.drawPath(arrow);
  return image;
}

QImage DrawHandPointer() {
  QImage image = Canvas(32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pointing finger, three bent fingers, the palm and the thumb.
  QPainterPath hand = RoundedRect(9.5, 1.5, 5, 18, 2.5);
  // Uniting the overlapping pieces gives one outline, so the stroke draws only the outer edge and
  // not the seams between fingers, palm and thumb.
  hand = hand.united(RoundedRect(14, 10.5, 5, 10, 2.5));
  hand = hand.united(RoundedRect(18.5, 11.5, 5, 10, 2.5));
  hand = hand.united(RoundedRect(23, 13, 4.5, 9, 2.2));
  hand = hand.united(RoundedRect(9.5, 15, 18, 14, 4));
  QPainterPath thumb;
  thumb.moveTo(10.5, 27);
  thumb.lineTo(4.5, 19.5);
  thumb.cubicTo(3, 17.5, 5.5, 15, 7.5, 16.5);
  thumb.lineTo(11, 20);
  thumb.closeSubpath();
  hand = hand.united(thumb).simplified();
  painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::white);
  painter.drawPath(hand);
  // Creases between the bent fingers.
  painter.setPen(QPen(Qt::black, 0.9));
  painter.drawLine(QPointF(14.5, 15), QPointF(14.5, 19));
  painter.drawLine(QPointF(19, 15), QPointF(19, 19));
  painter.drawLine(QPointF(23.5, 16), QPointF(23.5, 19.5));
  return image;
}

QPoint HandPointerHotSpot() {
  // The hot spot is at the top of the pointing finger, whose rectangle spans x 9.5 to 14.5 from y
  // 1.5.
  return {12, 2};
}

QImage DrawDragPointer() {
  QImage image = Canvas(32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // An entry of the list being carried up or down.
  painter.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
  painter.setBrush(QColor(255, 255, 255, 220));
  painter.drawRect(QRectF(3.5, 12.5, 18, 7));
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(QPointF(6, 16), QPointF(18, 16));
  QPainterPath arrows;
  arrows.moveTo(26, 2);
  arrows.lineTo(31, 9);
  arrows.lineTo(27.5, 9);
  arrows.lineTo(27.5, 23);
  arrows.lineTo(31, 23);
  arrows.lineTo(26, 30);
  arrows.lineTo(21, 23);
  arrows.lineTo(24.5, 23);
  arrows.lineTo(24.5, 9);
  arrows.lineTo(21, 9);
  arrows.closeSubpath();
  painter.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::black);
  painter.drawPath(arrows);
  return image;
}

QByteArray IconFile(const QImage& source, bool cursor, QPoint hotSpot) {
  // Converting to non-premultiplied ARGB32 makes the stored colour channels independent of alpha,
  // and constScanLine can then be read as QRgb values.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  // Each mask row holds one bit per pixel, padded to a multiple of four bytes: a width of 32 gives
  // 4 bytes, and 33 gives 8.
  const int maskStride = ((w + 31) / 32) * 4;
  const int pixelBytes = w * h * 4;
  // For a 32 x 32 image this is 40 + 4096 + 128 = 4264 bytes, the size recorded in the directory
  // entry.
  const int imageBytes = 40 + pixelBytes + maskStride * h;

  QByteArray out;
  // These helpers append least significant byte first, which gives the little-endian order the
  // file format uses.
  auto u8 = [&](int v) { out.append(static_cast<char>(v & 0xff)); };
  auto u16 = [&](int v) {
    u8(v);
    u8(v >> 8);
  };
  auto u32 = [&](quint32 v) {
    u16(static_cast<int>(v & 0xffff));
    u16(static_cast<int>(v >> 16));
  };
  // Directory and its one entry.
  u16(0);
  u16(cursor ? 2 : 1);
  u16(1);
  // A width or height of 256 or more is stored as 0.
  u8(w >= 256 ? 0 : w);
  u8(h >= 256 ? 0 : h);
  u8(0);
  u8(0);
  // For an icon, these two fields hold the colour planes (1) and the bits per pixel (32); for a
  // cursor, they hold the hot spot.
  u16(cursor ? hotSpot.x() : 1);
  u16(cursor ? hotSpot.y() : 32);
  u32(static_cast<quint32>(imageBytes));
  // The image data starts after the 6-byte header and the single 16-byte entry.
  u32(6 + 16);
  // The bitmap header: twice the height for the colour and the mask rows.
  u32(40);
  u32(static_cast<quint32>(w));
  u32(static_cast<quint32>(h * 2));
  u16(1);
  u16(32);
  u32(0);
  u32(static_cast<quint32>(pixelBytes + maskStride * h));
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  // Colour rows from the bottom up, blue, green, red, alpha.
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      u8(qBlue(line[x]));
      u8(qGreen(line[x]));
      u8(qRed(line[x]));
      u8(qAlpha(line[x]));
    }
  }
  // The mask: a set bit is a transparent pixel.
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel takes the high bit: x = 9 sets 0x40 in byte 1.
      if (qAlpha(line[x]) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(row);
  }
  return out;
}

}  // namespace tabulon
