#pragma once

#include <QString>
#include <vector>

namespace tabulon {

// The rules a sheet name follows in a workbook: 1 to 31 characters, none of
// : \ / ? * [ ], no apostrophe at either end, not "History", and no other
// sheet of the workbook called the same regardless of letter case.
inline constexpr int kLongestSheetName = 31;

// Why a sheet may not be called `name` in a workbook whose other sheets are
// `others`; empty when it may.
QString SheetNameProblem(const QString& name, const std::vector<QString>& others);

// The name the sheet of an opened text file gets: the file's name without
// its extension, made to follow the rules ("Sheet1" when nothing is left).
QString SheetNameForFile(const QString& path);

}  // namespace tabulon
