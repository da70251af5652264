#include "engine/SlideText.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "engine/ReadPresentation.h"
#include "engine/deck/DeckTexts.h"
#include "engine/spreadsheet/CellGrid.h"

namespace tabulon {

QString DeckText(const Deck& deck, const Include& include) {
  QString text;
  if (include.any()) {
    ForEachText(deck, include, [&](const DeckTextItem& item) {
      text += *item.text;
      text += QStringLiteral("\r\n");
    });
    return text;
  }
  for (const Slide& slide : deck.slides) {
    for (const Shape& shape : slide.shapes) {
      if (!shape.hasTextFrame) continue;
      text += shape.text;
      text += QStringLiteral("\r\n");
    }
  }
  return text;
}

namespace {

// Appends a grid cell's text: its line ends (paragraph breaks) become line
// breaks inside the cell, so that the cell stays on its row.
void AppendGridCell(QString& out, const QString& text) {
  const qsizetype from = out.size();
  out += text;
  QChar* p = out.data() + from;
  QChar* const end = out.data() + out.size();
  for (; p != end; ++p) {
    if (*p == u'\r' || *p == u'\n') *p = u'\v';
  }
}

// Appends the rows of a table's or chart's data grid, each ended by CR LF,
// and counts them in `lines`. A row ends at its last cell that holds text:
// the empty cells after it are empty in the sheet either way, and a far-out
// cell of a sparse grid costs its own row, not every row's width. Once the
// deck's text has more lines than a sheet has rows, empty rows are left out:
// nothing that far down is kept, and a grid of a million empty rows repeated
// would otherwise cost its every line.
void AppendGrid(QString& out, const Shape& shape, std::uint64_t& lines) {
  int rows = shape.rows;
  for (const TableCell& cell : shape.cells) rows = std::max(rows, cell.row);
  auto cell = shape.cells.begin();
  const auto end = shape.cells.end();
  for (int r = 1; r <= rows; ++r) {
    const qsizetype start = out.size();
    int at = 1;  // the column written last
    bool any = false;
    // Cells are listed row by row, left to right; one out of that order
    // (which no reader gives) is left out rather than misplaced.
    for (; cell != end && cell->row <= r; ++cell) {
      if (cell->row < r || (any && cell->column <= at)) continue;
      for (; at < cell->column; ++at) out += QChar(kColumnMark);
      AppendGridCell(out, cell->text);
      any = true;
    }
    if (out.size() == start && lines >= kMaxRows) continue;
    out += QStringLiteral("\r\n");
    ++lines;
  }
}

}  // namespace

SheetText DeckSheetText(const Deck& deck, const Include& include) {
  if (!include.tables && !include.charts) return {DeckText(deck, include), {}};
  SheetText sheet;
  QString& text = sheet.text;
  const Shape* lastGrid = nullptr;
  // At least the lines the text has so far (a text's own line breaks are not
  // counted).
  std::uint64_t lines = 0;
  ForEachText(deck, include, [&](const DeckTextItem& item) {
    if (item.grid == nullptr) {
      text += *item.text;
      text += QStringLiteral("\r\n");
      ++lines;
      return;
    }
    // A grid is written whole at its first text (a chart's title or a cell).
    if (item.grid == lastGrid) return;
    lastGrid = item.grid;
    const qsizetype start = text.size();
    if (item.grid->chartTitle) {
      AppendGridCell(text, *item.grid->chartTitle);
      text += QStringLiteral("\r\n");
      ++lines;
    }
    AppendGrid(text, *item.grid, lines);
    // Grids that follow one another make one stretch.
    if (!sheet.grids.empty() && sheet.grids.back().second == start) {
      sheet.grids.back().second = text.size();
    } else {
      sheet.grids.emplace_back(start, text.size());
    }
  });
  return sheet;
}

QString GetPowerPointText(const QString& path, const Include& include) {
  return DeckText(ReadPresentation(path, QDate::currentDate(), include), include);
}

QString MarkColumns(const QString& text, const ColumnSplit& split) {
  QString separator;
  switch (split.split) {
    case Split::None:
      break;
    case Split::Space:
      separator = QStringLiteral(" ");
      break;
    case Split::Comma:
      separator = QStringLiteral(",");
      break;
    case Split::Tab:
      separator = QStringLiteral("\t");
      break;
    case Split::Text:
      separator = split.text;
      break;
  }
  // An empty separator marks nothing (it would otherwise match everywhere).
  if (separator.isEmpty()) return text;
  QString marked = text;
  // QString::replace scans left to right and resumes after each match, so
  // occurrences never overlap.
  marked.replace(separator, QString(kColumnMark), Qt::CaseSensitive);
  return marked;
}

QString MarkColumns(const SheetText& text, const ColumnSplit& split) {
  if (text.grids.empty()) return MarkColumns(text.text, split);
  QString marked;
  marked.reserve(text.text.size());
  qsizetype at = 0;
  for (const auto& [start, end] : text.grids) {
    marked += MarkColumns(text.text.mid(at, start - at), split);
    marked += QStringView(text.text).mid(start, end - start);
    at = end;
  }
  marked += MarkColumns(text.text.mid(at), split);
  return marked;
}

namespace {

QString Count(std::uint64_t n) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

bool IsLineEnd(QChar c) {
  return c == u'\r' || c == u'\n';
}

// Walks the lines and cells of marked text as the text opening reads them and
// calls the sink with the pieces to keep. With `keep` false only counts.
template <class Keep>
void WalkFit(const QString& text, std::uint64_t& row, SheetFit& fit, Keep&& keep) {
  const QChar* const p = text.constData();
  const qsizetype n = text.size();
  qsizetype pos = 0;
  while (pos < n) {
    qsizetype lineEnd = pos;
    while (lineEnd < n && !IsLineEnd(p[lineEnd])) ++lineEnd;
    qsizetype next = lineEnd;
    if (next < n) {
      ++next;
      if (p[lineEnd] == u'\r' && next < n && p[next] == u'\n') ++next;
    }
    if (row >= kMaxRows) {
      // Past the last row: the line goes; it counts when it holds text.
      for (qsizetype i = pos; i < lineEnd; ++i) {
        if (p[i] != QChar(kColumnMark)) {
          ++fit.rowsDropped;
          break;
        }
      }
      pos = next;
      ++row;
      continue;
    }
    std::uint32_t column = 0;
    qsizetype cell = pos;
    bool lineCut = false;
    for (;;) {
      qsizetype cellEnd = cell;
      while (cellEnd < lineEnd && p[cellEnd] != QChar(kColumnMark)) ++cellEnd;
      if (column >= kMaxColumns) {
        // The rest of the line lies past the last column.
        for (qsizetype i = cell; i < lineEnd; ++i) {
          if (p[i] != QChar(kColumnMark)) {
            lineCut = true;
            break;
          }
        }
        break;
      }
      if (column > 0) keep(cell - 1, cell);  // the mark before the cell
      qsizetype keepEnd = cellEnd;
      if (cellEnd - cell > static_cast<qsizetype>(kMaxCellLength)) {
        keepEnd = cell + kMaxCellLength;
        // A character in two code units is not split.
        if (p[keepEnd - 1].isHighSurrogate()) --keepEnd;
        ++fit.cellsCut;
      }
      keep(cell, keepEnd);
      if (cellEnd == lineEnd) break;
      cell = cellEnd + 1;
      ++column;
    }
    if (lineCut) ++fit.linesCut;
    keep(lineEnd, next);
    pos = next;
    ++row;
  }
}

}  // namespace

QString SheetFit::describe(const QString& path) const {
  QStringList parts;
  if (cellsCut) {
    parts << QStringLiteral("%1 cut at %2 characters")
                 .arg(cellsCut == 1 ? QStringLiteral("1 cell was")
                                    : QStringLiteral("%1 cells were").arg(Count(cellsCut)),
                      Count(kMaxCellLength));
  }
  if (linesCut) {
    parts << QStringLiteral("%1 cut at column %2")
                 .arg(linesCut == 1 ? QStringLiteral("1 line was")
                                    : QStringLiteral("%1 lines were").arg(Count(linesCut)),
                      Count(kMaxColumns));
  }
  if (rowsDropped) {
    parts << QStringLiteral("%1 past row %2 left out")
                 .arg(rowsDropped == 1 ? QStringLiteral("1 row was")
                                       : QStringLiteral("%1 rows were").arg(Count(rowsDropped)),
                      Count(kMaxRows));
  }
  return QStringLiteral("The text of %1 does not fit a sheet whole: %2.")
      .arg(path, parts.join(QStringLiteral("; ")));
}

QString FitToSheet(const QString& marked, std::uint64_t& row, SheetFit& fit) {
  // Most text fits: count first, and copy only when something must go.
  const std::uint64_t start = row;
  SheetFit counted;
  WalkFit(marked, row, counted, [](qsizetype, qsizetype) {});
  if (!counted.any() && row <= kMaxRows) return marked;
  row = start;
  QString out;
  out.reserve(marked.size());
  WalkFit(marked, row, fit,
          [&](qsizetype from, qsizetype to) { out.append(marked.constData() + from, to - from); });
  return out;
}

}  // namespace tabulon
