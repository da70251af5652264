#include <QApplication>

#include "window/Form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tabulon::Form1 window;
  window.show();
  return app.exec();
}
