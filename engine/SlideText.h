#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon {

// The column mark: the only delimiter the exchange file is opened with.
inline constexpr char16_t kColumnMark = u'\u00B8';

// Where a file's text is split into columns: nowhere, or at every space,
// comma, tab or occurrence of a text the user chose.
enum class Split { None, Space, Comma, Tab, Text };

// The column split chosen for a run, read at the moment of marking.
struct ColumnSplit {
  Split split = Split::None;
  // The user's own separator; only Split::Text uses it.
  QString text;
};

// The text of a deck: the text of every shape with a text frame, slide by
// slide, each followed by CR LF; with `include`, every text that ForEachText
// (engine/deck/DeckTexts.h) gives, in its order, each followed by CR LF.
QString DeckText(const Deck& deck, const Include& include = {});

// The text of the presentation at `path` (ReadPresentation, then DeckText):
// what the import takes from the file. Throws Failure when the file cannot be
// read.
QString GetPowerPointText(const QString& path, const Include& include = {});

// A deck's text as the import puts it into cells: lines, each ended by CR LF.
// The column split cuts the lines of text; the rows of grids (a table's rows,
// a chart's title and data rows) already hold the column mark between their
// cells, and the split leaves them whole.
struct SheetText {
  QString text;
  // Where the grid rows lie in `text`: [start, end) stretches, in order.
  std::vector<std::pair<qsizetype, qsizetype>> grids;
};

// The sheet text of a deck: the same lines as DeckText, except that an
// included table gives one line per table row and a chart one line for its
// title and one per row of its data, their cells joined by the column mark
// (a cell that a merge covers or a missing point is an empty cell); a cell's
// paragraphs and line breaks stay in the cell as line breaks (U+000B).
SheetText DeckSheetText(const Deck& deck, const Include& include = {});

// Replaces every occurrence of the chosen separator by the column mark.
QString MarkColumns(const QString& text, const ColumnSplit& split);
// The same outside the grid rows, which keep their cells as they are.
QString MarkColumns(const SheetText& text, const ColumnSplit& split);

// What FitToSheet had to cut from one file's marked text.
struct SheetFit {
  std::uint64_t cellsCut = 0;     // cells cut at the longest text a cell holds
  std::uint64_t linesCut = 0;     // lines cut at the last column
  std::uint64_t rowsDropped = 0;  // rows with text past the last row
  bool any() const { return cellsCut || linesCut || rowsDropped; }
  // In plain words, naming the file: "DECK does not fit a sheet whole: ..."
  QString describe(const QString& path) const;
};

// Makes marked text fit a sheet, so that the text opening takes all of it
// instead of refusing the whole file: a cell longer than a cell may be is cut
// at that length, a line past the last column is cut there, and rows past the
// last row are left out. `row` is the sheet row (from 0) where the text
// starts; on return it is the row after the text's last line. Lines end at
// CR LF, CR or LF, cells at the column mark, as the text opening reads them.
QString FitToSheet(const QString& marked, std::uint64_t& row, SheetFit& fit);

}  // namespace tabulon
