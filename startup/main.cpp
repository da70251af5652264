#include <QApplication>

#include "base/ProcessLimits.h"
#include "engine/run/ReadAhead.h"
#include "startup/Startup.h"

int main(int argc, char** argv) {
  // Before any thread starts.
  tabulon::LoadTimeZoneOnce();
  tabulon::RaiseOpenFileLimit();
  // The program takes no arguments: whatever is passed is ignored, also by Qt.
  const std::unique_ptr<QApplication> app = tabulon::MakeApplication(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("tabulon"));
  return tabulon::RunProgram(*app);
}
