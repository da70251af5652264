// Opens arbitrary bytes as a delimited text file, copies the used range,
// pastes it into a new sheet and over other cells, and converts every cell
// the way the workbook file stores it.

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "base/Failure.h"
#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/FakeServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabulon::test::FakeServices desktop;
  using tabulon::SpreadsheetApp;
  static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_delimited_text.txt");
  if (size == 0) return 0;
  // The first byte picks the delimiter: the column mark, other common ones,
  // or one that is refused.
  static const QChar delimiters[] = {QChar(0xB8), QChar(u'|'), QChar(u'\t'), QChar(u','),
                                     QChar(u' '), QChar(u';'), QChar()};
  const QChar delimiter = delimiters[data[0] % std::size(delimiters)];
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data) + 1, static_cast<qint64>(size - 1));
  }
  try {
    auto app = SpreadsheetApp::Start(desktop);
    app->openDelimitedText(path, delimiter);
    app->copyUsedRange();
    const auto cells = SpreadsheetApp::CopiedCells();
    (void)cells->tabSeparatedText();
    std::string stored;
    bool lineBreak = false;
    cells->forEachNonEmptyCell([&](std::uint32_t, std::uint32_t, std::string_view bytes) {
      double value = 0;
      if (!tabulon::IsLosslessNumber(bytes, &value))
        tabulon::StoredCellText(bytes, stored, lineBreak);
    });
    app->addWorkbook();
    app->pasteAtA1();
    app->pasteAtA1();  // over the cells just pasted
    app->copyUsedRange();
    if (SpreadsheetApp::CopiedCells()->rowCount() != cells->rowCount()) __builtin_trap();
  } catch (const tabulon::Failure&) {
  }
  SpreadsheetApp::QuitAll();
  return 0;
}
