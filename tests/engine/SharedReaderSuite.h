#pragma once

// One table of decks, each with the text every presentation reader must give
// for it, run against each reader so that the readers cannot drift apart.
//
// To run the suite against another reader, build a test program from
// SharedReaderSuite.cpp plus a file of your own that instantiates it:
//
//   #include "engine/SharedReaderSuite.h"
//   namespace tabulon::test {
//   INSTANTIATE_TEST_SUITE_P(Ppt, SharedReaderSuite,
//                            ::testing::Values(ReaderUnderTest{"ppt", &MyWriter}));
//   }
//
// where MyWriter(deck, dir) returns the path of a file of that format holding
// `deck` (written into `dir`, or a file kept by the project under the deck's
// name), or an empty string to skip a deck the format cannot hold. A single
// file can also be checked with ExpectDeckText(path, expected).

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

namespace tabulon::test {

// A shape of a shared deck. Paragraph texts may hold tabs, soft line breaks
// (U+000B) and runs of spaces; writers encode them in their format's way.
struct SuiteShape {
  enum Kind { TextBox, Picture, GroupOfTextBoxes } kind = TextBox;
  std::vector<std::string> paragraphs;  // UTF-8
};

struct SuiteDeck {
  std::string name;  // also the base name of kept files
  std::vector<std::vector<SuiteShape>> slides;
  QString expected;
};

const std::vector<SuiteDeck>& SharedDecks();

struct ReaderUnderTest {
  std::string format;  // e.g. "pptx"; the extension of written files
  std::function<QString(const SuiteDeck& deck, const QTemporaryDir& dir)> write;
};

// Checks GetPowerPointText of `path` against `expected`.
void ExpectDeckText(const QString& path, const QString& expected);

class SharedReaderSuite : public ::testing::TestWithParam<ReaderUnderTest> {};

// The writers of the zip formats, for their instantiations.
QString WritePptxDeck(const SuiteDeck& deck, const QTemporaryDir& dir);
QString WriteOdpDeck(const SuiteDeck& deck, const QTemporaryDir& dir);

}  // namespace tabulon::test
