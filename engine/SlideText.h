#pragma once

#include <QString>

namespace tabulon {

// The column mark: the only delimiter the exchange file is opened with.
inline constexpr char16_t kColumnMark = u'\u00B8';

// The separator options of the main window, read at the moment of marking.
struct SeparatorOptions {
  bool option2 = false;  // every space
  bool option3 = false;  // every comma
  bool option4 = false;  // every occurrence of text1
  bool option7 = false;  // every tab
  QString text1;
};

// The text of every shape with a text frame, slide by slide, each followed by
// CR LF. Throws Failure when the file cannot be read.
QString GetPowerPointText(const QString& path);

// Replaces the chosen separator by the column mark (see SeparatorOptions; the
// first option set decides, in the order 2, 3, 4, 7).
QString MarkColumns(const QString& text, const SeparatorOptions& options);

}  // namespace tabulon
