#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>

namespace tabulon {

// The program's own pictures, drawn in code so that the program, the build
// and the installed icons share one source.

// The program icon: a slide whose lines of text flow into a sheet's grid.
QImage DrawProgramIcon(int size);
// The 32 x 32 pictures of "Move Up" and "Move Down".
QImage DrawArrow(bool up);
// The 32 x 32 hand pointer ("HAND-M.CUR") and where its fingertip is.
QImage DrawHandPointer();
QPoint HandPointerHotSpot();
// The 32 x 32 pointer shown while an entry of the list is dragged ("drag.ico").
QImage DrawDragPointer();

// An .ico file (or a .cur file when `cursor` is set, with its hot spot) that
// holds the one image as an uncompressed 32-bit bitmap.
QByteArray IconFile(const QImage& image, bool cursor = false, QPoint hotSpot = {});

}  // namespace tabulon
