// Writes the cells of a column-marked text (rows at CR LF, CR or LF, cells at
// U+00B8) to one sheet with plain libxlsxwriter in constant-memory mode: the
// least work any workbook writer must do for the same cells.
#include <xlsxwriter.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_xlsx TEXT OUT.xlsx\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_row_t row = 0;
  lxw_col_t col = 0;
  std::string cell;
  auto flushCell = [&] {
    if (!cell.empty()) worksheet_write_string(sheet, row, col, cell.c_str(), nullptr);
    cell.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      flushCell();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++row;
      col = 0;
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xB8') {
      flushCell();
      ++i;
      ++col;
    } else {
      cell += c;
    }
  }
  flushCell();
  return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
