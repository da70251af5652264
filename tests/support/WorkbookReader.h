#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tabulon::test {

// One sheet of an .xlsx file as tests look at it.
struct ReadSheet {
  QString name;
  // Row r holds the cells of row r + 1 up to its last stored cell; missing
  // rows and cells are empty.
  std::vector<QStringList> rows;
  // Cells stored as numbers, (row, column), 0-based.
  std::set<std::pair<int, int>> numbers;
  // Heights set for rows (0-based), in points.
  std::map<int, double> rowHeights;
  // The active cell of the sheet's selection ("A1" when none is stored).
  QString activeCell = QStringLiteral("A1");

  QString cell(int row, int column) const;
  bool isNumber(int row, int column) const { return numbers.count({row, column}) > 0; }
  // Rows with every row padded to the widest one, trailing empty rows dropped.
  std::vector<QStringList> grid() const;
};

struct ReadWorkbook {
  std::vector<ReadSheet> sheets;
  int activeSheet = 0;  // 0-based

  QStringList sheetNames() const;
  const ReadSheet& sheet(const QString& name) const;  // throws when missing
};

// Reads an .xlsx file: sheets in order, names, the active sheet, every cell as
// text (shared, inline and rich strings, numbers as stored), with the format's
// "_xHHHH_" escapes undone. Throws std::runtime_error when it cannot.
ReadWorkbook ReadXlsx(const QString& path);

}  // namespace tabulon::test
