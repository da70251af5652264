#pragma once

#include "cli/Arguments.h"

namespace tabulon::cli {

// Runs the import the options describe: checks the output, gathers the files
// the paths stand for, and writes the workbook, csv or jsonl. Without -o a
// workbook goes to the results folder and csv and jsonl to standard output.
// Returns the exit status.
int RunCommand(const ImportOptions& options);

}  // namespace tabulon::cli
