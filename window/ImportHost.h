#pragma once

namespace tabulon {

class Form1;

// The import run started by "Start Importing PowerPoint Files". It reads the
// list, the selected options and the separator from the window and reports
// its progress on the window's progress bar.
void RunImport(Form1& form);

}  // namespace tabulon
