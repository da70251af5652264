#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace tabulon {

// The hot spot of a pointer file: for a .cur file the point its first image
// names, otherwise the top-left corner. `header` is the file's beginning (22
// bytes suffice); a point outside `imageSize` gives the top-left corner.
QPoint CursorHotSpot(const QByteArray& header, QSize imageSize);

// The same, read from the file. A file that cannot be read gives the top-left
// corner.
QPoint ReadCursorHotSpot(const QString& file, QSize imageSize);

// The picture of a pointer file (.cur or .ico), read as a regular file only,
// so that a named pipe or a device of that name never makes the window wait.
// Throws Failure naming the file and the problem when it cannot be read or
// holds no picture.
QImage ReadPointerImage(const QString& file);

}  // namespace tabulon
