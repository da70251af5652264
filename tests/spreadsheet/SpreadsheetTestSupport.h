#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "base/Failure.h"
#include "engine/spreadsheet/SpreadsheetApp.h"
#include "support/FakeServices.h"
#include "support/QtPrinters.h"

namespace tabulon::test {

// The column mark as UTF-8, for building exchange texts.
inline const std::string kMark = "\xC2\xB8";

// Replaces every "|" of `text` by the column mark.
inline std::string Marked(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|') {
      out += kMark;
    } else {
      out += c;
    }
  }
  return out;
}

// Every test starts with no instance running, nothing copied and a desktop
// of its own; text files go to a folder of the test's own.
class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    savedCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
  }
  void TearDown() override {
    Reset();
    qputenv("XDG_CACHE_HOME", savedCache_);
  }
  static void Reset() { SpreadsheetApp::QuitAll(); }

  QString WriteText(const std::string& bytes, const QString& name = QStringLiteral("1.txt")) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }

  // Opens the text in a new instance as the import run does and copies its
  // used range; returns the copied cells row by row.
  std::vector<QStringList> OpenAndCopy(const std::string& bytes) {
    auto app = SpreadsheetApp::Start(desktop);
    app->setDisplayAlerts(false);
    app->openDelimitedText(WriteText(bytes), QChar(0xB8));
    app->copyUsedRange();
    app->quit();
    return Rows(*SpreadsheetApp::CopiedCells());
  }

  static std::vector<QStringList> Rows(const CellRange& cells) {
    std::vector<QStringList> rows;
    for (std::uint32_t r = 0; r < cells.rowCount(); ++r) {
      QStringList row;
      for (std::uint32_t c = 0; c < cells.columnCount(); ++c) row << cells.cell(r, c);
      rows.push_back(row);
    }
    return rows;
  }

  QTemporaryDir dir_;
  test::FakeServices desktop;
  QByteArray savedCache_;
};

}  // namespace tabulon::test
