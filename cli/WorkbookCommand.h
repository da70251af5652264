#pragma once

#include <QStringList>

#include "cli/Arguments.h"

namespace tabulon::cli {

// The xlsx output: the import run as the window runs it, into the workbook
// -o names or into the results folder, opened as --open asks. Returns the
// exit status.
int WriteWorkbook(const QStringList& files, const ImportOptions& options);

}  // namespace tabulon::cli
