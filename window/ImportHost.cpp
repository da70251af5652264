#include "window/ImportHost.h"

namespace tabulon {

void RunImport(Form1&) {}

}  // namespace tabulon
