// The real presentations of tests/corpus, and reading files whole.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "support/Files.h"
#include "support/TestPaths.h"

namespace tabulon::test {

// Success when the corpus is where the build put it; a test whose material
// is missing fails.
::testing::AssertionResult CorpusPresent();

// The decks of the corpus, full paths, sorted: every file but the reference
// texts and the provenance. With `patterns` ("*.ppt"), only the names that
// match one of them, in any case.
QStringList CorpusDecks(const QStringList& patterns = {});

}  // namespace tabulon::test
