#include <QApplication>

#include "shell/Startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("tabulon"));
  // The program takes no arguments: whatever is passed is ignored.
  return tabulon::RunProgram(app);
}
