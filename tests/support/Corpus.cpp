/*
 * Lists the corpus folder's decks and reports whether that folder exists. Decks are collected by
 * walking every subfolder, filtered by the optional name patterns, and returned sorted.
 */
#include "support/Corpus.h"

#include <QDirIterator>
#include <QFileInfo>

namespace tabulon::test {

::testing::AssertionResult CorpusPresent() {
  if (QFileInfo(CorpusDir()).isDir()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no corpus at " << CorpusDir().toStdString();
}

QStringList CorpusDecks(const QStringList& patterns) {
  QStringList decks;
  QDirIterator it(CorpusDir(), patterns, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Reference texts and provenance are told apart by suffix alone, compared case-sensitively, so
    // any other file counts as a deck.
    if (!path.endsWith(QLatin1String(".txt")) && !path.endsWith(QLatin1String(".md"))) {
      decks << path;
    }
  }
  // Sorting makes the order independent of the directory walk, so tests see the same sequence on
  // every run.
  decks.sort();
  return decks;
}

}  // namespace tabulon::test
