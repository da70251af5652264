#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::fputs("usage: tabulon-import [OPTIONS] PATH...\n", stderr);
  return 2;
}
