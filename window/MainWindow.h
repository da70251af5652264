#pragma once

#include <QCursor>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QWidget>
#include <memory>

#include "base/Services.h"
#include "engine/SlideText.h"
#include "window/Dialogs.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tabulon {

class BusyInput;
class FileListView;
class ProgressBar;

// The program's one window: the file list with its buttons, the two option
// groups, the separator box, the start button and the progress bar. The list
// control is at the same time the list's data: there is no second copy.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The window's pointer. The hand shows the image of "HAND-M.CUR"; without
  // that image it looks like the default pointer.
  enum class Pointer { Default, Hourglass, Hand };

  // `services` is the desktop the window works with; it must outlive the
  // window.
  explicit MainWindow(Services& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The file list. Positions run from 1.
  void AddPath(const QString& path);
  int count() const;
  QString entryText(int position) const;
  QTreeWidget* listView() const;
  // The position of the selected entry, 0 when none is selected.
  int selectedPosition() const;

  // The busy state is exactly the hourglass pointer of the window. While it
  // is set the user's input to the window is dropped; when it ends, so is
  // whatever input the windowing system queued meanwhile.
  bool isBusy() const;
  void setBusy(bool busy);
  Pointer mousePointer() const { return pointer_; }
  void setMousePointer(Pointer pointer);

  // True for "all files to a single sheet", false for one sheet per file.
  bool singleSheet() const;
  // The selected column separation with the text of the separator box.
  ColumnSplit columnSplit() const;
  // The custom separator, the text of the separator box.
  QString separatorText() const;
  // Puts a text into the separator box as a program would; a change is
  // stored at once.
  void setSeparatorText(const QString& text);
  // The progress bar: value from 0 to 100 and the text it shows.
  void setProgress(double value, const QString& text);
  double progressValue() const;
  QString progressText() const;

  // Boxes, prompts and dialogs of this window.
  Dialogs& dialogs() { return dialogs_; }
  Services& services() { return services_; }

  // What the load step gives the window.
  // Loads the hand pointer's image; throws Failure when it cannot be read.
  void LoadHandPointer(const QString& file);
  bool hasHandPointerImage() const { return hasHand_; }
  // The list's one column with its header and its width in twips.
  void AddListColumn(const QString& header);
  void SetListColumnWidth(int twips);
  // Opens the window in the middle of the screen.
  void centreOnScreen();

  // "Start Importing PowerPoint Files": hands the list to the engine's
  // import run (ImportFiles).
  void startImport();
  // "Move Up", "Move Down" and "Clear List".
  void moveSelectedUp();
  void moveSelectedDown();
  void clearList();
  // Removes the selected entry (a double-click in the list or the Delete
  // key); nothing while the window is busy.
  void removeSelectedEntry();

  // The drag reorder: a press in the list begins it, the pressed entry is the
  // one dragged, each move over another entry swaps the two, and the release
  // ends it.
  void beginReorder();
  void pickReorderEntry();
  void dragReorder(const QPoint& position);
  void endReorder();

  // Stores the separator box's text whenever it changes.
  void storeSeparatorText(const QString& text);

  // The controls whose colours the skin switches: the window, its two frames
  // and its seven option buttons, in the window's control order.
  QList<QWidget*> plainControls() const;
  // Gives those controls one colour of the desktop's palette as their
  // background (the colour behind text, white in a light scheme, as
  // designed) and the palette's text colour that goes with it.
  void setPlainColours(QPalette::ColorRole background);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildControls();
  void applyPointer();
  // The push buttons, the list, the text box and the progress bar take the
  // desktop's colours, whatever the window and the frames show.
  void pinDesktopColours();
  // Only the selected button of each option group is a stop of the Tab key.
  void fixOptionTabStops();
  void setListPointer(const QCursor& cursor);
  // The option buttons (Option1 to Option7) and the push buttons, each in the
  // order they are made.
  QList<QRadioButton*> optionButtons() const;
  QList<QPushButton*> pushButtons() const;
  // The entry at a position; throws Failure when there is none.
  QTreeWidgetItem* item(int position) const;
  void insertEntry(int position, const QString& text);
  void removeEntry(int position);
  int positionOf(const QTreeWidgetItem* entry) const;
  QTreeWidgetItem* dragItem() const;
  // Pointer rule for the window's background, frames, options and the list.
  void PointerToDefault();
  // Pointer rule for the push buttons.
  void PointerToHand();

  Services& services_;
  Dialogs dialogs_;
  std::unique_ptr<BusyInput> busyInput_;
  FileListView* list_ = nullptr;
  ProgressBar* progress_ = nullptr;
  // "Column Separation Options" and "Import Options".
  QGroupBox* separatorFrame_ = nullptr;
  QGroupBox* importFrame_ = nullptr;
  // The custom separator.
  QLineEdit* separatorBox_ = nullptr;
  QRadioButton* noSplit_ = nullptr;
  QRadioButton* splitAtSpace_ = nullptr;
  QRadioButton* splitAtComma_ = nullptr;
  QRadioButton* splitAtText_ = nullptr;
  QRadioButton* splitAtTab_ = nullptr;
  QRadioButton* singleSheet_ = nullptr;
  QRadioButton* sheetPerFile_ = nullptr;
  QPushButton* addFilesButton_ = nullptr;
  QPushButton* addFolderButton_ = nullptr;
  QPushButton* samplesButton_ = nullptr;
  QPushButton* moveUpButton_ = nullptr;
  QPushButton* moveDownButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* startButton_ = nullptr;

  Pointer pointer_ = Pointer::Default;
  QCursor hand_;
  bool hasHand_ = false;
  QCursor listPointer_;

  // Drag reorder state.
  QPersistentModelIndex dragItem_;
  bool mouseIsDown_ = false;

  bool reportedStoreFailure_ = false;
  QPalette::ColorRole plainRole_ = QPalette::Base;
  // The desktop's palette the colours were last taken from.
  QPalette desktopSeen_;
};

}  // namespace tabulon
