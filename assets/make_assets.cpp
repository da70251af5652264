// Writes the program's pictures into a folder: the pointer files "HAND-M.CUR"
// and "drag.ico" beside the program, and the program icon in the usual sizes
// for the desktop's icon theme (icons/<n>x<n>/tabulon.png).
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "assets/Artwork.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "make_assets: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(out.errorString()));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_assets OUTPUT-FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = QDir().mkpath(folder);
  ok = ok && Write(folder + "/HAND-M.CUR", tabulon::IconFile(tabulon::DrawHandPointer(), true,
                                                             tabulon::HandPointerHotSpot()));
  ok = ok && Write(folder + "/drag.ico", tabulon::IconFile(tabulon::DrawDragPointer()));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString sizeFolder = QStringLiteral("%1/icons/%2x%2").arg(folder).arg(size);
    ok = ok && QDir().mkpath(sizeFolder);
    ok = ok && tabulon::DrawProgramIcon(size).save(sizeFolder + "/tabulon.png", "PNG");
  }
  ok = ok && tabulon::DrawArrow(true).save(folder + "/icons/arrow-up.png", "PNG");
  ok = ok && tabulon::DrawArrow(false).save(folder + "/icons/arrow-down.png", "PNG");
  if (!ok) std::fprintf(stderr, "make_assets: could not write every picture to %s\n", argv[1]);
  return ok ? 0 : 1;
}
