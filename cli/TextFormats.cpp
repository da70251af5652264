#include "cli/TextFormats.h"

#include <string_view>
#include <vector>

#include "engine/SlideText.h"
#include "engine/deck/TextRecords.h"
#include "engine/spreadsheet/CellGrid.h"

namespace tabulon::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(QByteArray& out, char16_t unit) {
  out += "\\u";
  out += kHex[(unit >> 12) & 0xF];
  out += kHex[(unit >> 8) & 0xF];
  out += kHex[(unit >> 4) & 0xF];
  out += kHex[unit & 0xF];
}

// Appends the UTF-8 form of the units [from, to) of `text`, which hold no
// character that needs escaping.
void AppendPlain(QByteArray& out, const QString& text, qsizetype from, qsizetype to) {
  if (to > from) out += QStringView(text).mid(from, to - from).toUtf8();
}

void AppendCsvField(QByteArray& out, std::string_view cell) {
  bool quote = cell.empty();
  for (const char c : cell) {
    if (c == '"' || c == ',' || c == '\r' || c == '\n' || c == '\v') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    out.append(cell.data(), static_cast<qsizetype>(cell.size()));
    return;
  }
  out += '"';
  for (const char c : cell) {
    if (c == '"') {
      out += "\"\"";
    } else if (c == '\v') {
      out += '\n';
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

void AppendJsonString(QByteArray& out, const QString& text) {
  out += '"';
  const qsizetype size = text.size();
  qsizetype plain = 0;  // start of the units not yet written
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text[i].unicode();
    const char* escape = nullptr;
    bool unicodeEscape = false;
    switch (c) {
      case u'"':
        escape = "\\\"";
        break;
      case u'\\':
        escape = "\\\\";
        break;
      case u'\r':  // the paragraph break
      case u'\n':
        escape = "\\n";
        break;
      case u'\t':
        escape = "\\t";
        break;
      default:
        if (c < 0x20) {
          unicodeEscape = true;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
          ++i;  // a pair: written as it is
          continue;
        } else if (QChar::isSurrogate(c)) {
          unicodeEscape = true;
        } else {
          continue;
        }
    }
    AppendPlain(out, text, plain, i);
    if (unicodeEscape) {
      AppendUnicodeEscape(out, c);
    } else {
      out += escape;
    }
    plain = i + 1;
  }
  AppendPlain(out, text, plain, size);
  out += '"';
}

namespace {

// Writes records as JSON objects, one a line.
class JsonRecordWriter {
 public:
  explicit JsonRecordWriter(QByteArray& out) : out_(out) {}

  void begin() { out_ += '{'; }
  void file(const TextRecordFile& file) {
    // The same for every record of the deck: written out once.
    if (fileFields_.isEmpty()) {
      fileFields_ = "\"file\": ";
      AppendJsonString(fileFields_, file.name);
      if (!file.bytes64.isEmpty()) {
        fileFields_ += ", \"file_bytes\": \"";
        fileFields_ += file.bytes64;
        fileFields_ += '"';
      }
    }
    out_ += fileFields_;
  }
  void number(const char* name, int value) {
    key(name);
    out_ += QByteArray::number(value);
  }
  void word(const char* name, const char* value) {
    key(name);
    out_ += '"';
    out_ += value;
    out_ += '"';
  }
  void flag(const char* name) {
    key(name);
    out_ += "true";
  }
  void numbers(const char* name, const std::vector<int>& values) {
    key(name);
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      out_ += QByteArray::number(values[i]);
    }
    out_ += ']';
  }
  // AppendJsonString writes CR as "\n" already.
  void text(const char* name, const QString& value) {
    key(name);
    AppendJsonString(out_, value);
  }
  void end() { out_ += "}\n"; }

 private:
  // Every field but the first ("file") follows another.
  void key(const char* name) {
    out_ += ", \"";
    out_ += name;
    out_ += "\": ";
  }

  QByteArray& out_;
  QByteArray fileFields_;
};

}  // namespace

QByteArray JsonLines(const QString& file, const Deck& deck, const Include& include) {
  QByteArray out;
  JsonRecordWriter writer(out);
  WriteTextRecords(file, deck, include, writer);
  return out;
}

QByteArray CsvOfRunText(const QString& markedRunText, const QString& source) {
  // The bytes the exchange file holds, opened as the spreadsheet opens it.
  QByteArray bytes = markedRunText.toUtf8();
  bytes += "\r\n";
  std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  bytes.clear();
  const QByteArray mark = QString(QChar(kColumnMark)).toUtf8();
  const auto grid =
      CellGrid::Parse(std::move(text),
                      std::string(mark.constData(), static_cast<std::size_t>(mark.size())), source);

  QByteArray out;
  const std::uint32_t left = grid->usedLeft();
  const std::uint32_t columns = grid->usedColumns();
  std::vector<std::string_view> cells;
  for (std::uint32_t r = 0; r < grid->usedRows(); ++r) {
    cells.assign(columns, std::string_view());
    grid->forEachCell(grid->usedTop() + r, [&](std::uint32_t column, std::string_view cell) {
      if (column < left) return true;
      if (column - left >= columns) return false;
      cells[column - left] = cell;
      return true;
    });
    for (std::uint32_t c = 0; c < columns; ++c) {
      if (c > 0) out += ',';
      // A row of one empty field is written "" so that it is not read as no
      // field at all.
      if (columns == 1 || !cells[c].empty()) {
        AppendCsvField(out, cells[c]);
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tabulon::cli
