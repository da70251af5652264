#pragma once

#include <QChar>
#include <QString>
#include <memory>

#include "engine/spreadsheet/CellGrid.h"

namespace tabulon {

// The open-text format that takes its delimiter from the delimiter argument.
inline constexpr int kCustomDelimiterFormat = 6;

// Reads a delimited text file (UTF-8 without a byte order mark: a U+FEFF at
// its start is a character of the first cell, as everywhere else; bytes that
// are not UTF-8 become replacement characters) into cells. Rows end at
// CR LF, CR or LF; with format 6 every occurrence of `delimiter` cuts a cell
// (formats 1 to 5: tab, comma, space, semicolon, none). Only a regular file
// is read. Throws Failure naming the file when it cannot be read, the format
// or delimiter is refused, or its text exceeds a sheet.
std::shared_ptr<const CellGrid> ReadDelimitedText(const QString& path, int format, QChar delimiter);

}  // namespace tabulon
