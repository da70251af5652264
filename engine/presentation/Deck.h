#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <vector>

// The extensions these readers take (HasPresentationExtension).
#include "base/PresentationFiles.h"

namespace tabulon {

// What the presentation application's object model gives for one file:
// slides in presentation order, each slide's top-level shapes in z-order
// (back to front), and for each shape whether it has a text frame and the
// frame's text (paragraphs separated by CR, soft line breaks as U+000B).
struct Shape {
  bool hasTextFrame = false;
  QString text;
};

struct Slide {
  std::vector<Shape> shapes;
};

struct Deck {
  std::vector<Slide> slides;
};

// Reads the presentation at `path`, whatever its format (sniffed from its
// bytes, not its name). Never writes to the file. Throws Failure whose
// description names the file and says what is wrong. `today` is the date that
// the date fields of .ppt slides show (that format keeps no value of its own).
Deck ReadPresentation(const QString& path, QDate today = QDate::currentDate());

// The same for a file already in memory (zip packages only; compound files
// are read from disk); `displayName` names it in failures.
Deck ReadPresentationBytes(const char* data, std::size_t size, const QString& displayName);

// Compound files (legacy .ppt/.pps/.pot, and encrypted OOXML packages, which
// are compound files too). Called by ReadPresentation for the compound-file
// signature D0 CF 11 E0 A1 B1 1A E1.
Deck ReadCompoundFile(const QString& path, QDate today);

}  // namespace tabulon
