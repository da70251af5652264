#pragma once

#include <QByteArray>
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

}  // namespace tabulon
