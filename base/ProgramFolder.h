#pragma once

#include <QString>

namespace tabulon {

// The folder of the running program, where the pointer files, the samples
// and the skin are looked for. A test may point it elsewhere; an empty folder
// restores the program's own.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

}  // namespace tabulon
