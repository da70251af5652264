/*
 * Keeps the file list inside the list control itself, addressed by 1-based positions that item()
 * turns into rows, and builds the buttons' actions, the drag reorder and the pointer handling on
 * top of that. Moving an entry copies its text into a new row and deletes the old one, while
 * dragging swaps texts between rows and follows the dragged row with a persistent index. The busy
 * state is read back from the window's own cursor, so setBusy, setMousePointer and applyPointer
 * must stay in step: setting the hourglass is what makes isBusy true, and most list actions check
 * it first.
 */
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdint>

#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/Procedure.h"
#include "base/ProgramFolder.h"
#include "window/BusyInput.h"
#include "window/Controls.h"
#include "window/MainWindow.h"
#include "window/PointerFile.h"
#include "window/WindowHosts.h"

// The window's file list: positions, the buttons that move, remove and clear
// entries, the drag reorder, the start button, and the pointer rules.

namespace tabulon {

// --- The file list ----------------------------------------------------------

void MainWindow::AddPath(const QString& path) {
  // Appends at the end with no check for duplicates or an empty path; the list takes ownership of
  // the new row.
  auto* entry = new QTreeWidgetItem(QStringList{path});
  list_->addTopLevelItem(entry);
}

int MainWindow::count() const {
  return list_->topLevelItemCount();
}

QString MainWindow::entryText(int position) const {
  return item(position)->text(0);
}

QTreeWidget* MainWindow::listView() const {
  return list_;
}

QTreeWidgetItem* MainWindow::item(int position) const {
  QTreeWidgetItem* entry = nullptr;
  // Position 1 is row 0; position 0, a negative position or one past the last gives no row and so
  // the Failure below, as position 5 does in a 4-entry list.
  if (position >= 1) entry = list_->topLevelItem(position - 1);
  if (!entry) {
    throw Failure(QStringLiteral("The file list has no entry at position %1 (it holds %2).")
                      .arg(position)
                      .arg(count()));
  }
  return entry;
}

void MainWindow::insertEntry(int position, const QString& text) {
  // Positions may reach count()+1, which appends: with 4 entries, 5 is accepted and 6 throws.
  if (position < 1 || position > count() + 1) {
    throw Failure(QStringLiteral("An entry cannot be inserted at position %1 of the file list "
                                 "(it holds %2).")
                      .arg(position)
                      .arg(count()));
  }
  list_->insertTopLevelItem(position - 1, new QTreeWidgetItem(QStringList{text}));
}

void MainWindow::removeEntry(int position) {
  // Deleting the row takes it out of the list; the entries after it move up one position.
  delete item(position);
}

int MainWindow::positionOf(const QTreeWidgetItem* entry) const {
  // A row not in the list gives index -1 and so position 0, the same value as "none selected".
  return list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(entry)) + 1;
}

int MainWindow::selectedPosition() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // Only the first selected row counts.
  return selected.isEmpty() ? 0 : positionOf(selected.first());
}

QTreeWidgetItem* MainWindow::dragItem() const {
  // The persistent index turns invalid when its row is deleted, so a removed dragged entry reads
  // as no entry.
  if (!dragItem_.isValid()) return nullptr;
  return list_->itemFromIndex(dragItem_);
}

void MainWindow::AddListColumn(const QString& header) {
  list_->setColumnCount(1);
  list_->setHeaderLabels({header});
}

void MainWindow::SetListColumnWidth(int twips) {
  // Twips become pixels at 15 twips per pixel, rounded: 1500 twips gives a 100-pixel column.
  list_->setColumnWidth(0, static_cast<int>(std::lround(twips / 15.0)));
}

void MainWindow::moveSelectedUp() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kMoveUp));
  // The method returns wherever a Test call gives true: while busy, on an empty list, or with
  // nothing selected.
  if (procedure.Test(100, [&] { return isBusy(); })) return;
  if (procedure.Test(102, [&] { return count() == 0; })) return;
  int p = 0;
  if (procedure.Test(104, [&] {
        p = selectedPosition();
        return p == 0;
      }))
    return;
  if (procedure.Test(106, [&] { return p >= 2; })) {
    // The copy goes in above and pushes the original down to p+1, which the next step deletes:
    // with p=3 the copy lands at 2, the original moves to 4 and is removed, and the copy at 2 is
    // selected.
    procedure.Step(108, [&] { insertEntry(p - 1, item(p)->text(0)); });
    procedure.Step(110, [&] { removeEntry(p + 1); });
    procedure.Step(112, [&] { list_->setCurrentItem(item(p - 1)); });
    procedure.Step(114, [&] { list_->scrollToItem(item(p - 1)); });
    procedure.Step(116, [&] { list_->setFocus(); });
  } else {
    // The first entry cannot move up; only the focus returns to the list.
    procedure.Step(118, [&] { list_->setFocus(); });
  }
}

void MainWindow::moveSelectedDown() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kMoveDown));
  if (procedure.Test(100, [&] { return isBusy(); })) return;
  if (procedure.Test(102, [&] { return count() == 0; })) return;
  int p = 0;
  if (procedure.Test(104, [&] {
        p = selectedPosition();
        return p == 0;
      }))
    return;
  // The last entry cannot move down.
  if (procedure.Test(106, [&] { return p < count(); })) {
    procedure.Step(108, [&] {
      // Position p+2; when p+1 is the last entry this appends.
      insertEntry(p + 2, item(p)->text(0));
    });
    // Removing the original at p shifts the copy from p+2 to p+1: with p=2 in four entries the
    // copy is inserted at 4 and ends at 3.
    procedure.Step(110, [&] { removeEntry(p); });
    procedure.Step(112, [&] { list_->setCurrentItem(item(p + 1)); });
    procedure.Step(114, [&] { list_->scrollToItem(item(p + 1)); });
    procedure.Step(116, [&] { list_->setFocus(); });
  } else {
    procedure.Step(118, [&] { list_->setFocus(); });
  }
}

void MainWindow::clearList() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kClearList));
  procedure.Step(100, [&] {
    // Here the busy check sits inside the single step, so a busy window leaves the list untouched.
    if (!isBusy()) list_->clear();
  });
}

void MainWindow::startImport() {
  // The host exists only for the duration of this call.
  WindowImportHost host(*this);
  ImportFiles(host);
}

void MainWindow::removeSelectedEntry() {
  if (isBusy() || count() == 0) return;
  const int p = selectedPosition();
  if (p == 0) return;
  removeEntry(p);
  // Clearing the selection makes selectedPosition 0, so a second Delete does nothing until the
  // user selects again.
  list_->clearSelection();
}

void MainWindow::beginReorder() {
  // dragReorder does nothing until this flag is set.
  mouseIsDown_ = true;
}

void MainWindow::pickReorderEntry() {
  // Read anew at every click, as a regular file only: a named pipe or a
  // device in its place gives the standard arrow at once.
  QCursor pointer(Qt::ArrowCursor);
  try {
    pointer = QCursor(
        QPixmap::fromImage(ReadPointerImage(ProgramFolder() + QStringLiteral("/drag.ico"))));
  } catch (const Failure&) {
    // Without a readable picture the list shows the standard arrow.
  }
  setListPointer(pointer);
  // Dragging an entry reorders the list; it never starts a drag out of it.
  list_->setDragEnabled(false);
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // With nothing selected the index stays invalid and dragReorder swaps nothing.
  dragItem_ = selected.isEmpty() ? QPersistentModelIndex()
                                 : QPersistentModelIndex(list_->indexFromItem(selected.first()));
}

void MainWindow::dragReorder(const QPoint& position) {
  // The pointer rule runs on every move, even with no button held.
  PointerToDefault();
  if (!mouseIsDown_) return;
  QTreeWidgetItem* hitItem = list_->itemAt(position);
  QTreeWidgetItem* dragged = dragItem();
  // Entries with equal text are not swapped, so dragging over a duplicate path changes nothing.
  if (hitItem && dragged && hitItem->text(0) != dragged->text(0)) {
    const QString t = dragged->text(0);
    dragged->setText(0, hitItem->text(0));
    hitItem->setText(0, t);
    list_->setCurrentItem(hitItem);
    // The dragged text now sits in hitItem, so the drag follows it there for the next move.
    dragItem_ = QPersistentModelIndex(list_->indexFromItem(hitItem));
    // Near the top or the bottom of the screen the list scrolls one entry on.
    const int h = positionOf(hitItem);
    const int y = services_.pointerPosition().y();
    // The limits compare the pointer's screen y, not list positions; h > 1 and h + 1 <= count()
    // keep item() inside the list.
    if (y < 305 && h > 1) {
      list_->scrollToItem(item(h - 1));
    } else if (y > 364 && h + 1 <= count()) {
      list_->scrollToItem(item(h + 1));
    }
  }
}

void MainWindow::endReorder() {
  mouseIsDown_ = false;
  setListPointer(QCursor(Qt::ArrowCursor));
}

// --- Pointer ----------------------------------------------------------------

bool MainWindow::isBusy() const {
  // Busy means the window holds an explicitly set wait cursor; nothing else records the state.
  return testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::WaitCursor;
}

void MainWindow::setBusy(bool busy) {
  // Input the user made during the work, also what the windowing system
  // still holds, is dropped before the window takes input again.
  if (!busy && isBusy()) busyInput_->drain();
  setMousePointer(busy ? Pointer::Hourglass : Pointer::Default);
}

void MainWindow::setMousePointer(Pointer pointer) {
  pointer_ = pointer;
  applyPointer();
}

void MainWindow::applyPointer() {
  // A pointer other than the default shows over every control; with the
  // default each control shows its own.
  std::optional<QCursor> shape;
  // The hand applies only once its image has loaded; otherwise Hand falls back to each control's
  // own pointer.
  if (pointer_ == Pointer::Hourglass) {
    shape = QCursor(Qt::WaitCursor);
  } else if (pointer_ == Pointer::Hand && hasHand_) {
    shape = hand_;
  }
  if (shape) {
    setCursor(*shape);
    separatorBox_->setCursor(*shape);
    list_->viewport()->setCursor(*shape);
  } else {
    unsetCursor();
    // With the default pointer the text box shows the I-beam and the list shows whatever the
    // reorder last set.
    separatorBox_->setCursor(Qt::IBeamCursor);
    list_->viewport()->setCursor(listPointer_);
  }
}

void MainWindow::setListPointer(const QCursor& cursor) {
  listPointer_ = cursor;
  applyPointer();
}

void MainWindow::PointerToDefault() {
  // While busy the hourglass stays, whatever the mouse passes over.
  if (!isBusy()) setMousePointer(Pointer::Default);
}

void MainWindow::PointerToHand() {
  if (!isBusy()) setMousePointer(Pointer::Hand);
}

void MainWindow::LoadHandPointer(const QString& file) {
  const QImage image = ReadPointerImage(file);
  // Only the image read can throw here; an unreadable or unusable header gives the top-left hot
  // spot.
  const QPoint hotSpot = ReadCursorHotSpot(file, image.size());
  hand_ = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
  hasHand_ = true;
  // Reapplying makes a Hand pointer chosen before the image loaded show at once.
  applyPointer();
}

}  // namespace tabulon
