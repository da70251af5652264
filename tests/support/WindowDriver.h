// The main window driven as a person drives it: opened as the program opens
// it at its start, its controls found by name and clicked, its list read.
#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "startup/Startup.h"
#include "support/FakeServices.h"
#include "window/Dialogs.h"
#include "window/MainWindow.h"

namespace tabulon::test {

// Runs the load step as the program does at its start, adds `entries` to the
// list, shows the window and waits until it is on the screen. False when the
// load step ended the program or the window never showed.
inline bool ShowAsStarted(MainWindow& window, const QStringList& entries = {}) {
  if (!loadMainWindow(window)) return false;
  for (const QString& entry : entries) window.AddPath(entry);
  window.show();
  return QTest::qWaitForWindowExposed(&window);
}

// A new window on `services`, shown as the program starts it; ends the test
// program when it cannot be.
inline std::unique_ptr<MainWindow> OpenWindow(Services& services, const QStringList& entries = {}) {
  auto window = std::make_unique<MainWindow>(services);
  if (!ShowAsStarted(*window, entries))
    qFatal("the load step ended the program or no window showed");
  return window;
}

// The control of `window` named `name`; ends the test program when there is
// none of that kind.
template <typename T>
T* Control(const QWidget& window, const char* name) {
  T* control = window.findChild<T*>(QLatin1String(name));
  if (!control) qFatal("no control %s", name);
  return control;
}

// A left click on the button named `name`.
inline void Click(const QWidget& window, const char* name) {
  QTest::mouseClick(Control<QAbstractButton>(window, name), Qt::LeftButton);
}

// Input as a windowing system delivers it: to the window as a whole, which
// finds the control under the point, and through Qt's own handling of a
// display's events, so that a second press soon after a release is a
// double-click as it is on a desktop. `at` is in the control's coordinates;
// the default is its centre.
inline QPoint InWindow(const QWidget* control, QPoint at) {
  return control->mapTo(control->window(), at.isNull() ? control->rect().center() : at);
}
inline void UserClick(const QWidget* control, QPoint at = {}) {
  QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, {}, InWindow(control, at));
}
// Press, release, press, release, as the display sends a double-click.
inline void UserDoubleClick(const QWidget* control, QPoint at = {}) {
  QTest::mouseDClick(control->window()->windowHandle(), Qt::LeftButton, {}, InWindow(control, at));
}
inline void UserClick(const QWidget& window, const char* name) {
  UserClick(Control<QWidget>(window, name));
}

// The texts of the list's entries, first to last.
inline QStringList Entries(const MainWindow& window) {
  QStringList entries;
  for (int i = 1; i <= window.count(); ++i) entries << window.entryText(i);
  return entries;
}

// A test's one window on a fake desktop, opened anew by each test. A test
// class calls StartTest() in its init() and EndTest() in its cleanup().
class WindowDriver {
 protected:
  // Before each test: boxes are answered by the test, and the desktop is new.
  void StartTest() {
    Dialogs::setScripted(true);
    desktop_ = FakeServices();
  }
  // After each test: the window is closed, and no box is left that the test
  // did not look at.
  void EndTest() {
    window_.reset();
    QCOMPARE(Dialogs::takeShown().size(), 0);
  }

  MainWindow& Open(const QStringList& entries = {}) {
    window_ = OpenWindow(desktop_, entries);
    return *window_;
  }
  template <typename T>
  T* Control(const char* name) const {
    return test::Control<T>(*window_, name);
  }
  void Click(const char* name) const { test::Click(*window_, name); }
  void UserClick(const char* name) const { test::UserClick(*window_, name); }
  // The list's viewport, where presses and drags on the list land.
  QWidget* Viewport() const { return window_->listView()->viewport(); }
  // The centre of the entry at `position` (from 1), in the viewport.
  QPoint EntryCentre(int position) const {
    QTreeWidget* list = window_->listView();
    return list->visualItemRect(list->topLevelItem(position - 1)).center();
  }
  // Makes the entry at `position` (from 1) the selected one.
  void Select(int position) const {
    window_->listView()->setCurrentItem(window_->listView()->topLevelItem(position - 1));
  }

  FakeServices desktop_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace tabulon::test
