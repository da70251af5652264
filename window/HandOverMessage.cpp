#include "window/HandOverMessage.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "desktop/HandOver.h"
#include "window/MainWindow.h"

namespace tabulon {

namespace {

// How long the file manager may take to answer before the folder is opened
// the plain way.
constexpr int kFileManagerTimeoutMs = 5000;

void OpenFolder(const QString& path) {
  QProcess::startDetached(QString::fromLatin1(kDesktopOpener), {QFileInfo(path).absolutePath()});
}

// The main window, so that the message stands in front of it.
QWidget* VisibleMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("Form1") && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

void OpenHandedOverWorkbook(const QString& path) {
  HandOverWorkbook(path, [path](const QString& failure) {
    if (!failure.isEmpty()) ShowHandOverFailure(path, failure);
  });
}

void ShowHandOverFailure(const QString& path, const QString& text) {
  // The message gives no title of its own: it takes the application title,
  // as every such box of the window does.
  QWidget* window = VisibleMainWindow();
  auto* form = qobject_cast<MainWindow*>(window);
  const QString title =
      form ? form->dialogs().applicationTitle() : QCoreApplication::applicationName();
  auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, window);
  box->setObjectName(QStringLiteral("HandOverFailure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  QPushButton* show = box->addButton(QStringLiteral("Show Folder"), QMessageBox::ActionRole);
  show->setObjectName(QStringLiteral("ShowFolder"));
  box->addButton(QMessageBox::Ok);
  box->setDefaultButton(show);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [path, show](QAbstractButton* button) {
    if (button == show) ShowInFolder(path);
  });
  box->show();
}

void ShowInFolder(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    OpenFolder(path);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs), qApp);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, path] {
    if (watcher->isError()) OpenFolder(path);
    watcher->deleteLater();
  });
}

}  // namespace tabulon
