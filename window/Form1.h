#pragma once

#include <QWidget>

#include "window/Dialogs.h"

class QTreeWidget;

namespace tabulon {

// The program's one window. What other subsystems may rely on is declared
// here; the layout, the controls and their handlers live in Form1.cpp.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // The file list. Positions run from 1.
  void AddPath(const QString& path);
  int count() const;
  QString entryText(int position) const;
  QTreeWidget* listView() const;

  // The busy state is exactly the hourglass pointer of the window.
  bool isBusy() const;
  void setBusy(bool busy);

  // Boxes, prompts and dialogs of this window.
  Dialogs& dialogs() { return dialogs_; }

  // The folder of the running executable.
  static QString programFolder();

 private:
  Dialogs dialogs_;
  QTreeWidget* list_ = nullptr;
};

}  // namespace tabulon
