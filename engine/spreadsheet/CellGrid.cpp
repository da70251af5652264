/*
 * Builds and reads immutable cell grids that keep one UTF-8 text and the byte offset where each
 * row starts. Parse scans the text once, checks it against the sheet limits and finds the used
 * rectangle. FromRows joins rows of cells with a delimiter that no cell holds and passes that text
 * to Parse. CellRange views a rectangle of a shared grid; each of its reads walks a row with
 * forEachCell from the row's start, so reaching a column costs a scan of the row up to it.
 */
#include "engine/spreadsheet/CellGrid.h"

#include <QLocale>
#include <algorithm>
#include <limits>

#include "base/Failure.h"
#include "base/FileName.h"

namespace tabulon {

namespace {

// Formats with English digit grouping for failure texts, e.g. 1048577 becomes "1,048,577".
QString Count(std::uint64_t n) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

// The length in UTF-16 code units of valid UTF-8 bytes.
std::uint64_t Utf16Length(std::string_view bytes) {
  // Each byte that is not a continuation byte starts one character. A four-byte lead adds a second
  // unit. So two-byte "é" counts 1 and a four-byte character counts 2.
  std::uint64_t n = 0;
  for (unsigned char b : bytes) {
    if ((b & 0xC0) != 0x80) ++n;
    if (b >= 0xF0) ++n;  // a character beyond the BMP takes two units
  }
  return n;
}

QString CellText(std::string_view bytes) {
  // A U+FEFF that begins a cell is kept, as every other character.
  QString text = TextFromUtf8(bytes);
  // A soft line break inside a cell reads as LF.
  text.replace(QChar(0x0B), QChar(u'\n'));
  return text;
}

}  // namespace

std::shared_ptr<const CellGrid> CellGrid::Parse(std::string text, std::string delimiter,
                                                const QString& source) {
  std::shared_ptr<CellGrid> grid(new CellGrid);
  grid->text_ = std::move(text);
  grid->delimiter_ = std::move(delimiter);
  const std::string& t = grid->text_;
  const std::string& d = grid->delimiter_;
  const std::size_t size = t.size();
  const std::size_t dlen = d.size();
  const char d0 = dlen ? d[0] : '\0';

  // Minimum and maximum start at opposite extremes, so the first non-empty cell sets both; `any`
  // tells whether that ever happened.
  std::uint64_t top = std::numeric_limits<std::uint64_t>::max(), bottom = 0;
  std::uint64_t left = std::numeric_limits<std::uint64_t>::max(), right = 0;
  bool any = false;
  std::size_t pos = 0;
  std::uint64_t row = 0;
  while (pos < size) {
    // Rows beyond the sheet are not stored: they may only be empty.
    if (row < kMaxRows) grid->rowStarts_.push_back(pos);
    std::uint64_t column = 0;
    std::size_t cellStart = pos;
    std::int64_t rowFirst = -1, rowLast = -1;
    // Empty cells are skipped: they neither trip the limits nor widen the used rectangle. Columns
    // only grow along a row, so the first non-empty cell fixes rowFirst and the last one fixes
    // rowLast.
    auto finishCell = [&] {
      const std::size_t length = pos - cellStart;
      if (length == 0) return;
      if (row >= kMaxRows) {
        throw Failure(QStringLiteral("The text file \"%1\" holds text in row %2; a sheet has at "
                                     "most %3 rows.")
                          .arg(source, Count(row + 1), Count(kMaxRows)));
      }
      if (column >= kMaxColumns) {
        throw Failure(QStringLiteral("The text file \"%1\" holds text in column %2 of row %3; a "
                                     "sheet has at most %4 columns.")
                          .arg(source, Count(column + 1), Count(row + 1), Count(kMaxColumns)));
      }
      // UTF-8 never takes fewer bytes than UTF-16 units. So only a cell of more than
      // kMaxCellLength bytes can be too long, and only then are its units counted.
      if (length > kMaxCellLength) {
        const std::uint64_t units = Utf16Length(std::string_view(t).substr(cellStart, length));
        if (units > kMaxCellLength) {
          throw Failure(QStringLiteral("The text file \"%1\" holds a cell of %2 characters in row "
                                       "%3, column %4; a cell holds at most %5 characters.")
                            .arg(source, Count(units), Count(row + 1), Count(column + 1),
                                 Count(kMaxCellLength)));
        }
      }
      if (rowFirst < 0) rowFirst = static_cast<std::int64_t>(column);
      rowLast = static_cast<std::int64_t>(column);
    };
    for (;;) {
      // Text that ends without a line end closes its last cell here. Text that ends with one
      // leaves the outer loop at pos == size, so no empty row follows.
      if (pos == size) {
        finishCell();
        break;
      }
      const char c = t[pos];
      if (c == '\r' || c == '\n') {
        finishCell();
        ++pos;
        // CR LF is one line end; a lone CR or LF also ends the row.
        if (c == '\r' && pos < size && t[pos] == '\n') ++pos;
        break;
      }
      // The first byte is compared before the whole delimiter, to keep the common case cheap; the
      // size check keeps compare inside the text.
      if (dlen && c == d0 && size - pos >= dlen && t.compare(pos, dlen, d) == 0) {
        finishCell();
        ++column;
        pos += dlen;
        cellStart = pos;
        continue;
      }
      ++pos;
    }
    if (rowFirst >= 0) {
      any = true;
      top = std::min(top, row);
      bottom = row;
      left = std::min(left, static_cast<std::uint64_t>(rowFirst));
      right = std::max(right, static_cast<std::uint64_t>(rowLast));
    }
    ++row;
  }
  // Example with delimiter ",": the text "a,,b\n\n,c" gives row 0 columns 0..2 and row 2 column 1.
  // That is top 0, bottom 2, left 0, right 2, hence a 3x3 used rectangle and three row starts.
  if (any) {
    grid->usedTop_ = static_cast<std::uint32_t>(top);
    grid->usedRows_ = static_cast<std::uint32_t>(bottom - top + 1);
    grid->usedLeft_ = static_cast<std::uint32_t>(left);
    grid->usedColumns_ = static_cast<std::uint32_t>(right - left + 1);
    // Rows after the last non-empty one are dropped, so rowCount() ends at the used bottom; the
    // casts hold because rows and columns were checked against the limits.
    grid->rowStarts_.resize(static_cast<std::size_t>(bottom + 1));
  } else {
    grid->rowStarts_.clear();
  }
  grid->rowStarts_.shrink_to_fit();
  return grid;
}

std::shared_ptr<const CellGrid> CellGrid::FromRows(
    const std::vector<std::vector<std::string>>& rows) {
  // The delimiter is a character that no cell holds.
  static const char* const kCandidates[] = {"\x1F",         "\x1E",         "\x1D",
                                            "\x1C",         "\xEE\x80\x80", "\xEE\x80\x81",
                                            "\xEF\xBF\xBF", "\xEF\xBF\xBE"};
  // Candidates are tried in order and the first one that appears in no cell is taken.
  std::string delimiter;
  for (const char* candidate : kCandidates) {
    const bool used = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
      return std::any_of(row.begin(), row.end(), [&](const std::string& cell) {
        return cell.find(candidate) != std::string::npos;
      });
    });
    if (!used) {
      delimiter = candidate;
      break;
    }
  }
  // Every candidate occurs somewhere in the cells, so the cells could not be told apart again
  // after joining.
  if (delimiter.empty()) {
    throw Failure(QStringLiteral("The cells cannot be pasted over the cells of this sheet."));
  }
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) text += delimiter;
      text += row[c];
    }
    text += '\n';
  }
  // Parse still applies the sheet limits, so oversized pasted content throws the same Failure as a
  // file would.
  return Parse(std::move(text), std::move(delimiter), QStringLiteral("(pasted cells)"));
}

CellRange CellRange::sub(std::uint32_t top, std::uint32_t left, std::uint32_t rows,
                         std::uint32_t columns) const {
  // Offsets are relative to this range. A start outside it gives an empty range; otherwise the
  // size is clipped, e.g. sub(3, 0, 10, 2) of a 5x5 range is 2x2.
  if (top >= rows_ || left >= columns_) return CellRange(grid_, top_, left_, 0, 0);
  return CellRange(grid_, top_ + top, left_ + left, std::min(rows, rows_ - top),
                   std::min(columns, columns_ - left));
}

QString CellRange::cell(std::uint32_t row, std::uint32_t column) const {
  if (row >= rows_ || column >= columns_) return {};
  QString result;
  // Columns arrive one by one from 0, so the first one at or beyond the target is the target. When
  // the row ends sooner, the result stays empty.
  grid_->forEachCell(top_ + row, [&](std::uint32_t c, std::string_view bytes) {
    if (c < left_ + column) return true;
    result = CellText(bytes);
    return false;
  });
  return result;
}

QString CellRange::tabSeparatedText() const {
  QString out;
  if (isEmpty()) return out;
  for (std::uint32_t r = 0; r < rows_; ++r) {
    // Every row gets exactly columns_ - 1 tabs: padding for skipped empty columns, one tab before
    // each emitted cell, and trailing padding. Example: with 3 columns and only column 1 filled,
    // the row is "\tx\t".
    std::uint32_t next = 0;  // the next column to emit
    auto append = [&](std::uint32_t column, std::string_view bytes) {
      for (; next < column; ++next) {
        if (next) out += QChar(u'\t');
      }
      if (column) out += QChar(u'\t');
      QString text = CellText(bytes);
      if (text.contains(QChar(u'\t')) || text.contains(QChar(u'\n')) ||
          text.contains(QChar(u'"'))) {
        // A cell a"b becomes "a""b".
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = QChar(u'"') + text + QChar(u'"');
      }
      out += text;
      next = column + 1;
    };
    grid_->forEachCell(top_ + r, [&](std::uint32_t c, std::string_view bytes) {
      if (c < left_) return true;
      // Columns past the range end the row's walk early.
      if (c - left_ >= columns_) return false;
      if (!bytes.empty()) append(c - left_, bytes);
      return true;
    });
    for (; next < columns_; ++next) {
      if (next) out += QChar(u'\t');
    }
    out += QChar(u'\n');
  }
  return out;
}

}  // namespace tabulon
