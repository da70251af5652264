#include "engine/SlideText.h"

#include <QLocale>
#include <QStringList>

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
