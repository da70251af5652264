#include "engine/spreadsheet/Availability.h"

#include "base/Failure.h"
#include "engine/spreadsheet/SpreadsheetApp.h"

namespace tabulon {

bool CheckSpreadsheetAvailable(UserInterface& ui, Services& services) {
  bool started = false;
  try {
    auto app = SpreadsheetApp::Start(services);
    app->quit();
    started = true;
    SpreadsheetApp::PrepareHandOver();
    return true;
  } catch (const Failure& failure) {
    if (started) {
      // The component starts, but the folder it hands workbooks over in
      // cannot be used: the user is told which folder and what is wrong with
      // it, in the words a run would use, and what to do.
      ui.message(ui.applicationTitle(),
                 failure.description() +
                     QStringLiteral("\r\n\r\nThe finished workbooks are kept in that folder. "
                                    "Put it right, then start the program again."));
      return false;
    }
  } catch (...) {
    // Whatever else went wrong, the user gets the one availability message.
  }
  ui.message(ui.applicationTitle(),
             QStringLiteral(
                 "Error 842001. A normal instance of Excel could not be created.\r\n\r\n"
                 "1. Please make sure Excel is installed on this computer.\r\n\r\n"
                 "2. Please open Excel normally and make sure a blank spreadsheet opens "
                 "immediately without any interrupting window (such as an Excel file recovery "
                 "window).\r\n\r\n"
                 "3. Please make sure that when you double-click on a XLS or XLSX file that Excel "
                 "opens normally without any interrupting messages.\r\n\r\n"
                 "4. All versions of Excel are supported by this software except for the rare "
                 "Excel Starter and Student editions."));
  return false;
}

bool IsSpreadsheetRunning() {
  try {
    return SpreadsheetApp::GetRunning()->name() == QString::fromUtf16(kSpreadsheetName);
  } catch (...) {
    return false;
  }
}

bool WarnIfSpreadsheetRunning(UserInterface& ui) {
  if (!IsSpreadsheetRunning()) return false;
  const bool proceed = ui.askYesNo(
      ui.applicationTitle(),
      QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                     "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                     "Would you like to proceed anyway?"));
  return !proceed;
}

}  // namespace tabulon
