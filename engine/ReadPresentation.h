#pragma once

#include <QDate>
#include <QString>
#include <cstddef>

#include "engine/deck/Deck.h"

namespace tabulon {

// Reads the presentation at `path`, whatever its format (sniffed from its
// bytes, not its name), with the reader of that format: zip packages and flat
// OpenDocument XML (engine/package) or compound files (engine/ppt). Never writes to the file.
// Throws Failure whose description names the file by its full path and says
// what is wrong, and whose subject is `path` as given. `today` is the date
// that the date fields of .ppt slides show (that format keeps no value of its
// own).
// `include` says what the reading takes beyond the text frames of top-level
// shapes.
Deck ReadPresentation(const QString& path, QDate today = QDate::currentDate(),
                      const Include& include = {});

// The same for a file already in memory; `displayName` names it in failures
// and is their subject.
Deck ReadPresentationBytes(const char* data, std::size_t size, const QString& displayName,
                           const Include& include = {}, QDate today = QDate::currentDate());

}  // namespace tabulon
