#include "startup/Startup.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "assets/Artwork.h"
#include "base/ErrorReport.h"
#include "base/LeftoverFiles.h"
#include "base/Procedure.h"
#include "base/ProgramFolder.h"
#include "base/Settings.h"
#include "engine/spreadsheet/Availability.h"
#include "gather/Gather.h"
#include "gather/PathChecks.h"
#include "startup/Skin.h"
#include "window/DesktopServices.h"
#include "window/MainWindow.h"

namespace tabulon {

namespace {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
  }
  return icon;
}

}  // namespace

QString AppTitleFor(const QString& productName) {
  QString title = productName;
  do {
    const qsizetype space = title.lastIndexOf(QLatin1Char(' '));
    // Nothing left to cut: the title keeps what it has.
    if (space < 0) break;
    title.truncate(space);
  } while (title.size() > 40);
  return title;
}

void SetAppTitle(MainWindow& window, const QString& productName) {
  // Only the boxes that name no title of their own take it. It is not Qt's
  // application display name: Qt would append that name to every window
  // title on the desktop, "Application Error" included.
  window.dialogs().setApplicationTitle(AppTitleFor(productName));
}

bool loadMainWindow(MainWindow& window) {
  Procedure procedure(window.dialogs(), QString::fromLatin1(procedure_text::kLoadMainWindow));
  procedure.Step(100, [&] { ApplySkin(window); });
  const QString hand = ProgramFolder() + QStringLiteral("/HAND-M.CUR");
  if (procedure.Test(104, [&] { return FileExists(hand); })) {
    procedure.Step(106, [&] { window.LoadHandPointer(hand); });
  }
  auto noSnapshot = [] { return GetSetting(setting::kSnapshot).isEmpty(); };
  if (procedure.Test(108, noSnapshot)) procedure.Step(108, [] { BuildSampleList(); });
  // A recording that failed above is tried once more.
  if (procedure.Test(124, noSnapshot)) procedure.Step(124, [] { BuildSampleList(); });
  const QString product = QString::fromLatin1(kProductName);
  procedure.Step(126, [&] { window.setWindowTitle(product); });
  procedure.Step(126, [&] { window.setWindowIcon(ProgramIcon()); });
  procedure.Step(126, [&] { SetAppTitle(window, product); });
  procedure.Step(128, [&] { window.AddListColumn(QStringLiteral("PowerPoint File(s)")); });
  procedure.Step(130, [&] { window.SetListColumnWidth(6500); });
  procedure.Step(132, [&] { window.setSeparatorText(GetSetting(setting::kSeparatorText)); });
  bool available = true;
  procedure.Assign(134, available,
                   [&] { return CheckSpreadsheetAvailable(window.dialogs(), window.services()); });
  return available;
}

std::unique_ptr<QApplication> MakeApplication(int argc, char** argv) {
  // QApplication keeps references to both for its whole life.
  static char fallbackName[] = "tabulon";
  static char* programOnly[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  static int programOnlyCount = 1;
  return std::make_unique<QApplication>(programOnlyCount, programOnly);
}

int RunProgram(QApplication& app) {
  // Files of an earlier run stopped by force go; this run's own go with it if
  // it is stopped by a signal.
  RemoveStalePartialFiles(PartialFileFolders());
  RemovePartialFilesOnSignals();
  DesktopServices desktop;
  MainWindow window(desktop);
  if (!loadMainWindow(window)) return 0;
  window.centreOnScreen();
  window.show();
  return app.exec();
}

}  // namespace tabulon
