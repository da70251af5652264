// Folders the tests read, fixed when the build is configured, so that a test
// program finds its material however it is started.
#pragma once

#include <QString>

namespace tabulon::test {

// The checkout the build was configured from.
inline QString SourceDir() {
  return QString::fromUtf8(TABULON_SOURCE_DIR);
}

// The real presentations and their reference texts (tests/corpus).
inline QString CorpusDir() {
  return QString::fromUtf8(TABULON_CORPUS_DIR);
}

// The built programs and what lies beside them (the sample decks, the
// pointer files).
inline QString BinDir() {
  return QString::fromUtf8(TABULON_BIN_DIR);
}

}  // namespace tabulon::test
