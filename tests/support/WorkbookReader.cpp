/*
 * Reads an .xlsx file into plain sheet data for tests to check, using libzip to open the archive
 * and Qt's streaming XML reader to parse its parts. ReadXlsx works in a fixed order: first the
 * workbook's relationships, which map ids to part paths; then workbook.xml, for the sheet names in
 * order and the active tab; then the shared strings; then each sheet's part. Each step needs the
 * one before it: sheets name their parts by relationship id, and cells of type "s" index the
 * shared strings. Entry reads a whole part into memory, and Check turns any XML error into a
 * std::runtime_error.
 */
#include "support/WorkbookReader.h"

#include <zip.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tabulon::test {

namespace {

// zip_discard closes the archive without writing anything back, which is all a read-only archive
// needs.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// The buffer is sized from zip_stat and filled by a single read, so a short read throws. An
// optional part that is absent gives an empty array.
QByteArray Entry(zip_t* zip, const QString& name, bool required = true) {
  const QByteArray n = name.toUtf8();
  zip_stat_t st;
  if (zip_stat(zip, n.constData(), 0, &st) != 0) {
    if (!required) return {};
    throw std::runtime_error("missing part " + n.toStdString());
  }
  zip_file_t* f = zip_fopen(zip, n.constData(), 0);
  if (!f) throw std::runtime_error("cannot open part " + n.toStdString());
  QByteArray data(static_cast<qsizetype>(st.size), '\0');
  const zip_int64_t got = zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(st.size)) {
    throw std::runtime_error("cannot read part " + n.toStdString());
  }
  return data;
}

// Undoes "_xHHHH_" escapes.
QString Unescape(const QString& s) {
  if (!s.contains(QStringLiteral("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The test needs seven characters from i. For example, in "a_x0009_b", i=1 reads "0009" as a
    // tab, and i moves on to the 'b', giving "a\tb". When the four characters are not hex, the
    // underscore is copied as it stands.
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

void Check(const QXmlStreamReader& xml, const QString& part) {
  if (xml.hasError()) {
    throw std::runtime_error("bad XML in " + part.toStdString() + ": " +
                             xml.errorString().toStdString());
  }
}

// The text of an <si> or <is> element: every <t>, rich runs included, but
// not the phonetic runs.
QString StringItem(QXmlStreamReader& xml) {
  QString text;
  // Depth starts at 1 for the enclosing <si> or <is>, and the loop stops once that element's end
  // tag is read. readElementText consumes </t>, so that element's depth is taken back at once.
  int depth = 1;
  bool phonetic = false;
  while (depth > 0 && !xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      // Any <t> inside an <rPh> run is skipped until the run's end tag clears the flag.
      if (xml.name() == u"rPh") phonetic = true;
      if (xml.name() == u"t" && !phonetic) {
        text += xml.readElementText();
        --depth;
      }
    } else if (xml.isEndElement()) {
      --depth;
      if (xml.name() == u"rPh") phonetic = false;
    }
  }
  return Unescape(text);
}

// Letters are read as base 26 with A=1, and only upper-case letters give the right value. For
// "AB12": A gives 1, then B gives 1*26+2=28, and row 12 returns {11, 27}.
std::pair<int, int> CellRef(QStringView ref) {
  int column = 0;
  qsizetype i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i)
    column = column * 26 + (ref[i].unicode() - 'A' + 1);
  const int row = ref.mid(i).toInt();
  return {row - 1, column - 1};
}

// Relative targets belong to xl/workbook.xml, so "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml". Absolute targets lose their leading slash.
QString Resolve(const QString& target) {
  if (target.startsWith(u'/')) return target.mid(1);
  return QStringLiteral("xl/") + target;
}

}  // namespace

QString ReadSheet::cell(int row, int column) const {
  // Any index outside the stored rows or cells gives an empty string.
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
  const QStringList& r = rows[static_cast<std::size_t>(row)];
  return column < r.size() ? r[column] : QString();
}

std::vector<QStringList> ReadSheet::grid() const {
  std::vector<QStringList> out = rows;
  // A row with no cells counts as empty too, because all_of is true on an empty range.
  while (!out.empty() && std::all_of(out.back().begin(), out.back().end(),
                                     [](const QString& c) { return c.isEmpty(); })) {
    out.pop_back();
  }
  qsizetype width = 0;
  for (const auto& r : out) width = std::max(width, r.size());
  for (auto& r : out) {
    while (r.size() < width) r << QString();
  }
  return out;
}

QStringList ReadWorkbook::sheetNames() const {
  QStringList names;
  for (const auto& s : sheets) names << s.name;
  return names;
}

const ReadSheet& ReadWorkbook::sheet(const QString& name) const {
  for (const auto& s : sheets) {
    if (s.name == name) return s;
  }
  throw std::runtime_error("no sheet " + name.toStdString());
}

ReadWorkbook ReadXlsx(const QString& path) {
  int error = 0;
  Zip zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
  if (!zip) throw std::runtime_error("cannot open " + path.toStdString() + " as a zip file");

  QHash<QString, QString> targets;  // relationship id -> part
  {
    QXmlStreamReader xml(Entry(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == u"Relationship") {
        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                       Resolve(xml.attributes().value(QLatin1String("Target")).toString()));
      }
    }
    Check(xml, QStringLiteral("workbook.xml.rels"));
  }

  ReadWorkbook book;
  std::vector<QString> parts;
  {
    QXmlStreamReader xml(Entry(zip.get(), QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"workbookView") {
        const auto tab = xml.attributes().value(QLatin1String("activeTab"));
        if (!tab.isEmpty()) book.activeSheet = tab.toInt();
      } else if (xml.name() == u"sheet") {
        ReadSheet sheet;
        sheet.name = xml.attributes().value(QLatin1String("name")).toString();
        QString id;
        // The id is matched by local name, whatever its prefix. An unknown id leaves an empty part
        // path, and Entry then throws a missing-part error for that sheet.
        for (const auto& a : xml.attributes()) {
          if (a.name() == u"id") id = a.value().toString();
        }
        parts.push_back(targets.value(id));
        book.sheets.push_back(std::move(sheet));
      }
    }
    Check(xml, QStringLiteral("workbook.xml"));
  }

  QStringList shared;
  {
    // This default is used only when no relationship ends in sharedStrings.xml. When several do,
    // the last one iterated wins.
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    for (auto it = targets.begin(); it != targets.end(); ++it) {
      if (it.value().endsWith(QStringLiteral("sharedStrings.xml"))) sharedPart = it.value();
    }
    const QByteArray data = Entry(zip.get(), sharedPart, false);
    QXmlStreamReader xml(data);
    // When the part is absent the data is empty, so nothing is parsed and no shared strings are
    // stored.
    while (!data.isEmpty() && !xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == u"si") shared << StringItem(xml);
    }
    Check(xml, sharedPart);
  }

  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    ReadSheet& sheet = book.sheets[s];
    QXmlStreamReader xml(Entry(zip.get(), parts[s]));
    // Both start at -1 so that a row or cell without an "r" attribute follows the one before it;
    // the first such row becomes row 0.
    int row = -1, column = -1;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      if (xml.name() == u"selection") {
        const auto active = xml.attributes().value(QLatin1String("activeCell"));
        if (!active.isEmpty()) sheet.activeCell = active.toString();
      } else if (xml.name() == u"row") {
        const auto r = xml.attributes().value(QLatin1String("r"));
        // The "r" attribute is 1-based, while rows and rowHeights are 0-based.
        row = r.isEmpty() ? row + 1 : r.toInt() - 1;
        column = -1;
        const auto height = xml.attributes().value(QLatin1String("ht"));
        if (!height.isEmpty()) sheet.rowHeights[row] = height.toDouble();
      } else if (xml.name() == u"c") {
        const auto ref = xml.attributes().value(QLatin1String("r"));
        if (ref.isEmpty()) {
          // Each <row> resets the column to -1, so the first unnumbered cell of a row lands in
          // column 0.
          ++column;
        } else {
          std::tie(row, column) = CellRef(ref);
        }
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        bool haveValue = false;
        // This walks the cell's children up to its end tag; formulas and any other children are
        // skipped.
        while (xml.readNextStartElement()) {
          if (xml.name() == u"v") {
            value = xml.readElementText();
            haveValue = true;
          } else if (xml.name() == u"is") {
            value = StringItem(xml);
            haveValue = true;
          } else {
            xml.skipCurrentElement();
          }
        }
        // A cell with no value, such as one that only carries a style, leaves the grid untouched.
        if (!haveValue) continue;
        if (type == u"s") {
          // An index past the list gives an empty string, since QStringList::value is used.
          value = shared.value(value.toInt());
        } else if (type == u"str" || type == u"inlineStr") {
          // Inline strings were already unescaped by StringItem. Types other than these keep their
          // stored text and are not marked as numbers.
          value = type == u"str" ? Unescape(value) : value;
        } else if (type.isEmpty() || type == u"n") {
          sheet.numbers.insert({row, column});
        }
        if (static_cast<std::size_t>(row) >= sheet.rows.size()) {
          sheet.rows.resize(static_cast<std::size_t>(row) + 1);
        }
        QStringList& cells = sheet.rows[static_cast<std::size_t>(row)];
        while (cells.size() <= column) cells << QString();
        cells[column] = value;
      }
    }
    Check(xml, parts[s]);
  }
  return book;
}

}  // namespace tabulon::test
