// Opens arbitrary bytes as a delimited text file, copies the used range,
// pastes it into a new sheet and over other cells, and converts every cell
// the way the workbook file stores it.

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Failure.h"
#include "engine/spreadsheet/ExcelApplication.h"
#include "support/FakeServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tabulon::test::FakeServices desktop;
  using tabulon::ExcelApplication;
  static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_delimited_text.txt");
  if (size == 0) return 0;
  // The first byte picks the format and delimiter.
  const int format = 1 + data[0] % 6;
  const QChar delimiter = data[0] & 0x80 ? QChar(0xB8) : QChar(u'|');
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data) + 1, static_cast<qint64>(size - 1));
  }
  try {
    auto app = ExcelApplication::Start(desktop);
    app->WorkbooksOpen(path, format, delimiter);
    app->CopyUsedRange();
    const auto cells = ExcelApplication::CopiedCells();
    (void)cells->tabSeparatedText();
    std::string stored;
    bool lineBreak = false;
    cells->forEachNonEmptyCell([&](std::uint32_t, std::uint32_t, std::string_view bytes) {
      double value = 0;
      if (!tabulon::IsLosslessNumber(bytes, &value))
        tabulon::StoredCellText(bytes, stored, lineBreak);
    });
    app->WorkbooksAdd();
    app->PasteA1();
    app->PasteA1();  // over the cells just pasted
    app->CopyUsedRange();
    if (ExcelApplication::CopiedCells()->rowCount() != cells->rowCount()) __builtin_trap();
  } catch (const tabulon::Failure&) {
  }
  ExcelApplication::QuitAll();
  return 0;
}
