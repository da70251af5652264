#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <vector>

#include "engine/deck/Deck.h"

namespace tabulon::cli {

// Prints text as UTF-8; a name that is not UTF-8 is shown as the file
// manager shows it, each such byte as U+FFFD.
void Print(FILE* stream, const QString& text);

// The text with every control character (a line end among them) shown as
// U+FFFD, so that one problem stays one line.
QString OneLine(QString text);

// Prints one line on standard error.
void PrintLine(const QString& line);

// One line for standard error: "tabulon-import: " + the failure's first
// line. When its description begins with `subject` (the file the failure is
// about, as the user gave it) or with that file's full path, the file is
// named as given and the problem follows after ": ".
QString FailureLine(const QString& description, const QString& subject = QString());

// Tells on standard error, in one line, what the reading of the file at
// `path` (as the user gave it) left out of the included kinds; nothing when
// it left out nothing. The file's text was read: this is no failure.
void PrintLeftOut(const QString& path, const std::vector<LeftOut>& leftOut);

// Prints the problem and a hint to standard error, as GNU tools do.
void PrintUsageError(const QString& problem);

// Writes bytes to standard output; false (after one message) when they
// cannot be written.
bool WriteStandardOutput(const QByteArray& bytes);
// Flushes standard output; false (after one message) when that fails.
bool FinishStandardOutput();

}  // namespace tabulon::cli
