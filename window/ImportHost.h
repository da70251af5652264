#pragma once

namespace tabulon {

class Form1;

// The import run started by "Start Importing PowerPoint Files". It reads the
// list, the selected options and the separator from the window and reports
// its progress on the window's progress bar.
void RunImport(Form1& form);

// Connects the import to the desktop: the system clipboard receives copied
// cells, and the desktop's default application opens the handed-over workbook.
void ConnectImportToDesktop();

}  // namespace tabulon
