#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spreadsheet/CellGrid.h"

namespace tabulon {

// One sheet of a workbook held by the spreadsheet component.
struct Sheet {
  QString name;
  // The cells, placed with their top-left cell at A1. The range ends at the
  // last non-empty row and column; rows above usedTop and columns left of
  // usedLeft are empty.
  CellRange cells;
  std::uint32_t usedTop = 0;
  std::uint32_t usedLeft = 0;
  // The selected rectangle (0-based, inclusive): A1 unless cells were pasted.
  std::uint32_t selectionBottom = 0;
  std::uint32_t selectionRight = 0;

  // The smallest rectangle that holds every non-empty cell.
  CellRange usedRange() const {
    return cells.sub(usedTop, usedLeft, cells.rowCount() - usedTop, cells.columnCount() - usedLeft);
  }
};

struct Workbook {
  QString name;
  std::vector<Sheet> sheets;
  std::size_t active = 0;
};

// True when `text` is a number whose own display gives back exactly the same
// text ("12", "-3.5", "0.25"); "007", "1,200", "1e5", "3/4", " 12", "+1" and
// "1.0" are not. At most 15 significant digits, so nothing is rounded.
bool IsLosslessNumber(std::string_view text, double* value);

// The text that the workbook file stores for a cell: a soft line break
// (U+000B) becomes a line break, and characters that the file cannot hold as
// they are (U+0000, U+FFFE, U+FFFF) and a literal "_xHHHH_" are written in the
// format's escaped form, so a spreadsheet program reads back the same text.
// `lineBreak` tells whether the cell holds a line break.
void StoredCellText(std::string_view cell, std::string& out, bool& lineBreak);

// Writes the workbook as an .xlsx file at `path` (created or truncated):
// sheets in order with their names, the active sheet and each sheet's
// selection. Throws Failure naming `path` when it cannot be written.
void WriteWorkbookFile(const Workbook& book, const QString& path);

}  // namespace tabulon
