/*
 * Gives fixed answers: the spreadsheet is always installed, never running, never warned.
 */
#include "engine/spreadsheet/IsInstalled.h"

namespace tabulon {

bool CheckExcel(UserInterface&) {
  return true;
}
bool IsExcelRunning() {
  return false;
}
bool WarnIfExcelOpen(UserInterface&) {
  return false;
}

}  // namespace tabulon
