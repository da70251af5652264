#pragma once

#include "base/Services.h"
#include "base/UserInterface.h"

namespace tabulon {

// The start-up availability check. Starts a spreadsheet application and
// releases it; when none can be started, shows the availability message and
// returns false: the program must end. When the results folder that workbooks
// are handed over in cannot be used (it cannot be made, or others may write
// to it), shows what is wrong with it and what to do instead, and returns
// false too.
bool CheckSpreadsheetAvailable(UserInterface& ui, Services& services);

// True while a spreadsheet application of this process runs and has not been
// handed over to the user.
bool IsSpreadsheetRunning();

// When one runs, asks whether to proceed; true when the run must stop.
bool WarnIfSpreadsheetRunning(UserInterface& ui);

}  // namespace tabulon
