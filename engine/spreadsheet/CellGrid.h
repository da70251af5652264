#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The size limits of a sheet, as the workbook format defines them.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;
inline constexpr std::uint32_t kMaxCellLength = 32767;  // UTF-16 code units

// The cells of one opened text file, stored compactly: the file's own UTF-8
// text and the offset where each row starts. A row ends at the next CR or LF;
// its cells are cut at the delimiter. Nothing is copied per cell, so the grid
// costs the text plus eight bytes a row. Grids never change once built; sheets
// and the clipboard share them.
class CellGrid {
 public:
  // Splits `text` (valid UTF-8) into rows and cells. `delimiter` is the UTF-8
  // form of the column delimiter, or empty for none. `source` names the file in
  // failure descriptions. Throws Failure when a non-empty cell lies beyond the
  // sheet's rows or columns, or a cell is longer than a cell may be.
  static std::shared_ptr<const CellGrid> Parse(std::string text, std::string delimiter,
                                               const QString& source);

  // Builds a grid from rows of cells (each cell valid UTF-8 without CR, LF or
  // the delimiter). Used when cells are pasted over other cells.
  static std::shared_ptr<const CellGrid> FromRows(
      const std::vector<std::vector<std::string>>& rows);

  std::uint32_t rowCount() const { return static_cast<std::uint32_t>(rowStarts_.size()); }

  // The smallest rectangle holding every non-empty cell; empty when none.
  std::uint32_t usedTop() const { return usedTop_; }
  std::uint32_t usedLeft() const { return usedLeft_; }
  std::uint32_t usedRows() const { return usedRows_; }
  std::uint32_t usedColumns() const { return usedColumns_; }
  std::uint64_t textSize() const { return text_.size(); }

  // Calls f(column, bytes) for every cell of `row` from column 0 on, empty ones
  // included, until f returns false or the row ends.
  template <class F>
  void forEachCell(std::uint32_t row, F&& f) const;

 private:
  CellGrid() = default;
  std::string text_;
  std::string delimiter_;
  std::vector<std::uint64_t> rowStarts_;
  std::uint32_t usedTop_ = 0, usedLeft_ = 0, usedRows_ = 0, usedColumns_ = 0;
};

// A rectangle of a grid: what a sheet holds at A1 and what a copy leaves on the
// clipboard. Copying a range shares its grid.
class CellRange {
 public:
  CellRange() = default;
  CellRange(std::shared_ptr<const CellGrid> grid, std::uint32_t top, std::uint32_t left,
            std::uint32_t rows, std::uint32_t columns)
      : grid_(std::move(grid)), top_(top), left_(left), rows_(rows), columns_(columns) {}

  std::uint32_t rowCount() const { return rows_; }
  std::uint32_t columnCount() const { return columns_; }
  bool isEmpty() const { return rows_ == 0 || columns_ == 0; }

  // The size of the whole text that the range's cells are kept in.
  std::uint64_t textSize() const { return grid_ ? grid_->textSize() : 0; }

  // A rectangle inside this one (clipped to it).
  CellRange sub(std::uint32_t top, std::uint32_t left, std::uint32_t rows,
                std::uint32_t columns) const;

  // The text of a cell (0-based), as the cell holds it: a soft line break
  // (U+000B) is a line break (LF) inside the cell.
  QString cell(std::uint32_t row, std::uint32_t column) const;

  // Every row of the range as tab-separated text, rows ended by LF; a cell that
  // holds a tab, a line break or a double quote is put in double quotes, its
  // double quotes doubled. This is what the clipboard receives.
  QString tabSeparatedText() const;

  // Calls f(row, column, bytes) for every non-empty cell, row by row, columns
  // left to right; row and column count from the range's top-left cell.
  template <class F>
  void forEachNonEmptyCell(F&& f) const;

 private:
  std::shared_ptr<const CellGrid> grid_;
  std::uint32_t top_ = 0, left_ = 0, rows_ = 0, columns_ = 0;
};

template <class F>
void CellGrid::forEachCell(std::uint32_t row, F&& f) const {
  if (row >= rowStarts_.size()) return;
  const char* p = text_.data() + rowStarts_[row];
  const char* const end = text_.data() + text_.size();
  const std::size_t dlen = delimiter_.size();
  const char d0 = dlen ? delimiter_[0] : '\0';
  std::uint32_t column = 0;
  const char* cellStart = p;
  for (;;) {
    if (p == end || *p == '\r' || *p == '\n') {
      f(column, std::string_view(cellStart, static_cast<std::size_t>(p - cellStart)));
      return;
    }
    if (dlen && *p == d0 && static_cast<std::size_t>(end - p) >= dlen &&
        std::string_view(p, dlen) == delimiter_) {
      if (!f(column, std::string_view(cellStart, static_cast<std::size_t>(p - cellStart)))) return;
      ++column;
      p += dlen;
      cellStart = p;
      continue;
    }
    ++p;
  }
}

template <class F>
void CellRange::forEachNonEmptyCell(F&& f) const {
  if (isEmpty()) return;
  for (std::uint32_t r = 0; r < rows_; ++r) {
    grid_->forEachCell(top_ + r, [&](std::uint32_t column, std::string_view bytes) {
      if (column < left_) return true;
      if (column - left_ >= columns_) return false;
      if (!bytes.empty()) f(r, column - left_, bytes);
      return true;
    });
  }
}

}  // namespace tabulon
