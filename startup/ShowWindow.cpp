// Shows the main window as the program does, with some paths already in the
// list, for screenshots of the window:
//   tabulon-show-window [--dark] [--program-folder DIR] [--progress N TEXT] PATH...
// --dark gives the application a dark colour scheme, as a dark desktop does.
#include <QApplication>
#include <QPalette>
#include <QTreeWidget>

#include "base/ProgramFolder.h"
#include "startup/Startup.h"
#include "window/DesktopServices.h"
#include "window/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  // The options are only recognised at the front and in this order: --dark, then --program-folder,
  // then --progress. An option out of place is taken as a path.
  if (!args.isEmpty() && args[0] == QLatin1String("--dark")) {
    QPalette dark;
    const struct {
      QPalette::ColorRole role;
      QRgb colour;
    } scheme[] = {
        {QPalette::Window, 0x353535},
        {QPalette::WindowText, 0xeeeeee},
        {QPalette::Base, 0x1e1e1e},
        {QPalette::AlternateBase, 0x2a2a2a},
        {QPalette::Text, 0xeeeeee},
        {QPalette::Button, 0x3c3c3c},
        {QPalette::ButtonText, 0xeeeeee},
        {QPalette::Highlight, 0x2a64b4},
        {QPalette::HighlightedText, 0xffffff},
        {QPalette::ToolTipBase, 0x2a2a2a},
        {QPalette::ToolTipText, 0xeeeeee},
        {QPalette::PlaceholderText, 0x999999},
        {QPalette::Light, 0x6a6a6a},
        {QPalette::Midlight, 0x505050},
        {QPalette::Mid, 0x2a2a2a},
        {QPalette::Dark, 0x202020},
        {QPalette::Shadow, 0x000000},
    };
    // Each role gets the same colour in every colour group, so the scheme does not change when the
    // window loses focus.
    for (const auto& entry : scheme) dark.setColor(entry.role, QColor(entry.colour));
    QApplication::setPalette(dark);
    args = args.mid(1);
  }
  if (args.size() >= 2 && args[0] == QLatin1String("--program-folder")) {
    tabulon::SetProgramFolder(args[1]);
    args = args.mid(2);
  }
  // A negative value means no progress is shown.
  double progress = -1;
  QString progressText;
  // --progress needs both N and TEXT; with fewer arguments left, it is added to the list as a
  // path.
  if (args.size() >= 3 && args[0] == QLatin1String("--progress")) {
    progress = args[1].toDouble();
    progressText = args[2];
    args = args.mid(3);
  }
  tabulon::DesktopServices desktop;
  tabulon::MainWindow window(desktop);
  // Exits with status 1, before any path is added, when the window cannot be loaded.
  if (!tabulon::loadMainWindow(window)) return 1;
  for (const QString& path : args) window.AddPath(path);
  // With two or more paths, the second row is made current, so the screenshot shows a selected
  // row.
  if (window.count() > 1) window.listView()->setCurrentItem(window.listView()->topLevelItem(1));
  if (progress >= 0) window.setProgress(progress, progressText);
  window.centreOnScreen();
  window.show();
  return app.exec();
}
