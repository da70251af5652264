// Shows the main window as the program does, with some paths already in the
// list, for screenshots of the window:
//   tabulon-show-window [--program-folder DIR] [--progress N TEXT] PATH...
#include <QApplication>
#include <QTreeWidget>

#include "shell/Startup.h"
#include "window/Form1.h"
#include "window/ImportHost.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() >= 2 && args[0] == QLatin1String("--program-folder")) {
    tabulon::Form1::setProgramFolder(args[1]);
    args = args.mid(2);
  }
  double progress = -1;
  QString progressText;
  if (args.size() >= 3 && args[0] == QLatin1String("--progress")) {
    progress = args[1].toDouble();
    progressText = args[2];
    args = args.mid(3);
  }
  tabulon::availabilityCheck = [](tabulon::UserInterface&) { return true; };
  tabulon::ConnectImportToDesktop();
  tabulon::Form1 form;
  if (!tabulon::Form_Load(form)) return 1;
  for (const QString& path : args) form.AddPath(path);
  if (form.count() > 1) form.listView()->setCurrentItem(form.listView()->topLevelItem(1));
  if (progress >= 0) form.setProgress(progress, progressText);
  form.centreOnScreen();
  form.show();
  return app.exec();
}
