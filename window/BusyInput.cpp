#include "window/BusyInput.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "window/Dialogs.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace tabulon {

namespace {

// How long input may still be on its way once the windowing system has been
// asked for everything it holds: the time the program's own reader of the
// display takes to pass it on. Without such a question (on displays other
// than X) the time it takes to arrive at all.
constexpr int kSettleAfterSyncMs = 30;
constexpr int kSettleWithoutSyncMs = 100;

// Asks the X server for a reply: every event it sent before the reply has
// then reached the program. False on other displays.
bool SyncWithDisplay() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  return true;
#else
  return false;
#endif
}

// Displays inside the program queue nothing outside it.
bool DisplayHasOwnQueue() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

BusyInput::BusyInput(QWidget& window, Dialogs& dialogs, std::function<bool()> busy)
    : window_(window), dialogs_(dialogs), busy_(std::move(busy)) {
  QCoreApplication::instance()->installEventFilter(this);
}

BusyInput::~BusyInput() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool BusyInput::IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
      return true;
    default:
      return false;
  }
}

bool BusyInput::belongsToWindow(QObject* watched) const {
  if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window() == &window_;
  if (watched->isWindowType()) return watched == window_.windowHandle();
  return false;
}

bool BusyInput::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(*event) || !belongsToWindow(watched)) return false;
  if (!draining_ && !busy_()) return false;
  // A drag is refused while it hovers, so its source shows that no drop is
  // taken here.
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) event->ignore();
  return true;
}

void BusyInput::drain() {
  draining_ = true;
  const bool synced = SyncWithDisplay();
  const int settle =
      !DisplayHasOwnQueue() ? 0 : (synced ? kSettleAfterSyncMs : kSettleWithoutSyncMs);
  dialogs_.processEventsFor(settle);
  draining_ = false;
}

}  // namespace tabulon
