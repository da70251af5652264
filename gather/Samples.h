#pragma once

#include <QString>
#include <QStringList>

#include "base/UserInterface.h"

namespace tabulon {

// The fixed key of the recorded sample list.
inline constexpr char kScrambleKey[] = "marigold";

// The longest text the scrambling accepts, in bytes.
inline constexpr qsizetype kMaxScrambledBytes = 32767;

// Additive scrambling of the UTF-8 bytes of `text` with the bytes of `key`:
// each byte c becomes c + k, less 255 when that reaches 256. The result holds
// one character (U+0001 to U+00FF) per byte. Lets `ui` process events once
// per byte when given. Throws Failure for a text over kMaxScrambledBytes.
QString ScrambleText(const QString& text, const QString& key, UserInterface* ui = nullptr);
// The exact inverse of ScrambleText.
QString UnscrambleText(const QString& text, const QString& key, UserInterface* ui = nullptr);

// The folder of sample decks beside the program.
QString SamplesFolder(const QString& programFolder);

// The full path of every file in the samples folder, in listing order,
// joined with "|"; a "|" within a path is written "||". Empty when there is
// none.
QString SampleListText(const QString& programFolder);

// Stores the scrambled sample list under "Snapshot". Throws Failure when the
// setting cannot be written.
void BuildSampleList(const QString& programFolder);

// The recorded sample paths: "Snapshot" unscrambled and split at each single
// "|"; "||" stands for a "|" within a path.
QStringList RecordedSamples(UserInterface* ui = nullptr);

}  // namespace tabulon
