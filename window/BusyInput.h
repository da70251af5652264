#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tabulon {

class Dialogs;

// Keeps the user's input away from a window while it is busy: mouse buttons,
// the wheel, pointer moves, keys and drags that reach the window or any of its
// controls are dropped, then and later. Long work lets events run only at a
// few points, and between them the windowing system queues what the user does;
// when the work ends that queue is taken in and dropped too (`drain`), so that
// a press of a button made during the last step does not act once the window
// is idle again. Boxes the work shows are windows of their own and are not
// touched, and neither is the closing of the window.
class BusyInput final : public QObject {
 public:
  // `busy` tells whether `window` is busy now. Installs itself on the
  // application; `window` and `dialogs` must outlive it.
  BusyInput(QWidget& window, Dialogs& dialogs, std::function<bool()> busy);
  ~BusyInput() override;

  // Takes in whatever input the windowing system holds for the program and
  // drops the window's share of it. Called when the window stops being busy.
  void drain();

  // Whether an event is input that a person makes.
  static bool IsUserInput(const QEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool belongsToWindow(QObject* watched) const;

  QWidget& window_;
  Dialogs& dialogs_;
  std::function<bool()> busy_;
  bool draining_ = false;
};

}  // namespace tabulon
