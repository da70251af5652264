#pragma once

#include <QChar>
#include <QString>
#include <memory>

#include "engine/spreadsheet/CellGrid.h"

namespace tabulon {

// Reads a delimited text file (UTF-8 without a byte order mark: a U+FEFF at
// its start is a character of the first cell, as everywhere else; bytes that
// are not UTF-8 become replacement characters) into cells. Rows end at
// CR LF, CR or LF; every occurrence of `delimiter` cuts a cell. Only a regular
// file is read. Throws Failure naming the file when it cannot be read, the
// delimiter is refused (none, a line end or half of a surrogate pair), or its
// text exceeds a sheet.
std::shared_ptr<const CellGrid> ReadDelimitedText(const QString& path, QChar delimiter);

}  // namespace tabulon
