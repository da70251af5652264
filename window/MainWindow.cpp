#include "window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <cstdio>
#include <cstdlib>

#include "assets/Artwork.h"
#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/FileName.h"
#include "base/Procedure.h"
#include "base/Settings.h"
#include "engine/ExchangeFile.h"
#include "window/BusyInput.h"
#include "window/Controls.h"
#include "window/WindowHosts.h"

// The window: its controls and their layout, colours, events, options,
// separator and progress. The list and its handlers are in MainWindowList.cpp.

namespace tabulon {

namespace {

// Shows each entry as a file manager shows its name, a byte that is not
// UTF-8 as U+FFFD; the entry itself keeps the name's bytes for the import.
class EntryDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return DisplayName(QStyledItemDelegate::displayText(value, locale));
  }
};

}  // namespace

MainWindow::MainWindow(Services& services, QWidget* parent)
    : QWidget(parent), services_(services), dialogs_(this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tabulon"));
  // A thin fixed border with a minimise button and no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(536, 540);
  setFont(WindowFont());
  setMouseTracking(true);
  buildControls();
  busyInput_ = std::make_unique<BusyInput>(*this, dialogs_, [this] { return isBusy(); });
  // The designed white is the desktop's colour for the background of text,
  // with the desktop's text colour on it, so a dark scheme stays readable.
  setPlainColours(QPalette::Base);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
  list_ = new FileListView(this);
  list_->setObjectName(QStringLiteral("ListView1"));
  list_->setGeometry(Twips(120, 120, 6850, 2535));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setItemDelegate(new EntryDelegate(list_));
  list_->setDragDropMode(QAbstractItemView::DropOnly);
  list_->setDragEnabled(false);
  list_->setAcceptDrops(true);
  list_->viewport()->setAcceptDrops(true);
  list_->setAutoScroll(false);
  list_->setUniformRowHeights(true);
  // A long path is cut at the column's edge; widening the column shows it.
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->header()->setStretchLastSection(false);
  list_->setToolTip(
      QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                     "right and out of window to reveal full names."));
  list_->viewport()->setMouseTracking(true);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  connect(list_, &QTreeWidget::itemPressed, this, [this] { pickReorderEntry(); });

  progress_ = new ProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setGeometry(Twips(120, 7570, 7800, 405));
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setShownText(QStringLiteral("Progress Bar"));

  separatorFrame_ = new QGroupBox(QStringLiteral("Column Separation Options"), this);
  separatorFrame_->setObjectName(QStringLiteral("Frame1"));
  separatorFrame_->setGeometry(Twips(120, 4830, 7800, 2100));

  separatorBox_ = new QLineEdit(separatorFrame_);
  separatorBox_->setObjectName(QStringLiteral("Text1"));
  separatorBox_->setGeometry(Twips(5640, 1305, 1455, 330));
  // The separator may be of any length.
  separatorBox_->setMaxLength(std::numeric_limits<int>::max());
  // The box's text until the load step puts the stored separator in.
  separatorBox_->setText(QStringLiteral("Text1"));
  connect(separatorBox_, &QLineEdit::textChanged, this, &MainWindow::storeSeparatorText);

  // The option buttons of one frame form one group. Their object names keep
  // the numbers the window was designed with (Option1 to Option7).
  struct OptionDesign {
    QRadioButton** member;
    int number;
    QGroupBox* frame;
    const char* text;
    QRect geometry;
  };
  // Option buttons are made in the window's tab order, so each group is made
  // where its place in that order falls.
  auto addOptions = [](std::initializer_list<OptionDesign> designs) {
    for (const auto& design : designs) {
      auto* option = new QRadioButton(QString::fromUtf8(design.text), design.frame);
      option->setObjectName(QStringLiteral("Option%1").arg(design.number));
      option->setGeometry(design.geometry);
      *design.member = option;
    }
  };
  addOptions({
      {&splitAtText_, 4, separatorFrame_,
       "Create a new column in Excel for every X in PowerPoint file", Twips(240, 1350, 5355, 255)},
      {&splitAtComma_, 3, separatorFrame_,
       "Create a new column in Excel for every comma in PowerPoint file",
       Twips(240, 1000, 6615, 255)},
      {&splitAtSpace_, 2, separatorFrame_,
       "Create a new column in Excel for every space in PowerPoint file",
       Twips(240, 650, 6615, 255)},
      {&noSplit_, 1, separatorFrame_, "Do not create new columns in Excel by specific character",
       Twips(240, 300, 5655, 255)},
  });

  importFrame_ = new QGroupBox(QStringLiteral("Import Options"), this);
  importFrame_->setObjectName(QStringLiteral("Frame2"));
  importFrame_->setGeometry(Twips(120, 3750, 7800, 1035));
  // A child of the window made after the frames, so it outlives them.
  auto* frameStyle = new FrameStyle;
  frameStyle->setParent(this);
  separatorFrame_->setStyle(frameStyle);
  importFrame_->setStyle(frameStyle);
  addOptions({
      {&singleSheet_, 5, importFrame_, "Import all PowerPoint files to a single sheet",
       Twips(240, 300, 5655, 255)},
      {&sheetPerFile_, 6, importFrame_,
       "Import all PowerPoint files to individual sheets and name sheets by file",
       Twips(240, 650, 6615, 255)},
      {&splitAtTab_, 7, separatorFrame_,
       "Create a new column in Excel for every tab in PowerPoint file",
       Twips(240, 1700, 5715, 255)},
  });
  singleSheet_->setChecked(true);
  noSplit_->setChecked(true);
  // A group of option buttons is one stop of the Tab key, on its selected
  // button; the arrow keys move inside the group and select as they go.
  for (QRadioButton* option : optionButtons()) {
    connect(option, &QAbstractButton::toggled, this, [this] { fixOptionTabStops(); });
  }
  fixOptionTabStops();

  // The push buttons' object names keep the numbers the window was designed
  // with (PushButton1 to PushButton9).
  struct ButtonDesign {
    QPushButton** member;
    int number;
    const char* text;
    QRect geometry;
  };
  const ButtonDesign buttonDesigns[] = {
      {&moveUpButton_, 3, "Move Up", Twips(7080, 120, 840, 1200)},
      {&moveDownButton_, 5, "Move Down", Twips(7080, 1440, 840, 1200)},
      {&addFilesButton_, 1, "Add PowerPoint File(s)", Twips(120, 2760, 3840, 405)},
      {&addFolderButton_, 4, "Add All File(s) In Folder", Twips(4080, 2760, 3840, 405)},
      {&startButton_, 2, "Start Importing PowerPoint Files", Twips(120, 7050, 7800, 405)},
      {&clearButton_, 6, "Clear List", Twips(120, 3270, 3840, 405)},
      {&samplesButton_, 9, "Load Sample/Example Files", Twips(4080, 3270, 3840, 405)},
  };
  for (const auto& design : buttonDesigns) {
    const QString text = QString::fromUtf8(design.text);
    QPushButton* button = nullptr;
    if (design.member == &moveUpButton_ || design.member == &moveDownButton_) {
      const QPixmap picture = QPixmap::fromImage(DrawArrow(design.member == &moveUpButton_));
      button = new PictureButton(text, picture, this);
    } else {
      button = new QPushButton(text, this);
    }
    button->setObjectName(QStringLiteral("PushButton%1").arg(design.number));
    button->setGeometry(design.geometry);
    button->setFont(ButtonFont());
    *design.member = button;
  }
  connect(addFilesButton_, &QPushButton::clicked, this, [this] {
    WindowFileList list(*this);
    AddChosenFiles(list);
  });
  connect(startButton_, &QPushButton::clicked, this, &MainWindow::startImport);
  connect(moveUpButton_, &QPushButton::clicked, this, &MainWindow::moveSelectedUp);
  connect(addFolderButton_, &QPushButton::clicked, this, [this] {
    WindowFileList list(*this);
    AddChosenFolder(list);
  });
  connect(moveDownButton_, &QPushButton::clicked, this, &MainWindow::moveSelectedDown);
  connect(clearButton_, &QPushButton::clicked, this, &MainWindow::clearList);
  connect(samplesButton_, &QPushButton::clicked, this, [this] {
    WindowFileList list(*this);
    LoadSampleFiles(list);
  });

  // Tab order as the window is designed.
  const QList<QWidget*> tabOrder = {
      list_,         progress_,       separatorFrame_, separatorBox_,
      splitAtText_,  splitAtComma_,   splitAtSpace_,   noSplit_,
      importFrame_,  singleSheet_,    sheetPerFile_,   splitAtTab_,
      moveUpButton_, moveDownButton_, addFilesButton_, addFolderButton_,
      startButton_,  clearButton_,    samplesButton_};
  for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  // The pointer rules act on mouse moves over these controls; the text box
  // and the progress bar have none.
  for (QWidget* control : plainControls()) {
    if (control == this) continue;
    control->setMouseTracking(true);
    control->installEventFilter(this);
  }
  for (QPushButton* pushButton : pushButtons()) {
    pushButton->setMouseTracking(true);
    pushButton->installEventFilter(this);
  }
  // A mouse move over a control is that control's alone: it never travels on
  // to the frame or the window behind.
  for (QWidget* control : findChildren<QWidget*>()) {
    control->setAttribute(Qt::WA_NoMousePropagation);
  }
  // Colours set on the window and the frames must not reach the controls of
  // other kinds.
  pinDesktopColours();
}

void MainWindow::pinDesktopColours() {
  desktopSeen_ = QGuiApplication::palette();
  for (QPushButton* pushButton : pushButtons()) PinToDesktop(pushButton);
  PinToDesktop(list_);
  PinToDesktop(separatorBox_);
  PinToDesktop(progress_);
}

QList<QWidget*> MainWindow::plainControls() const {
  return {const_cast<MainWindow*>(this),
          separatorFrame_,
          splitAtText_,
          splitAtComma_,
          splitAtSpace_,
          noSplit_,
          importFrame_,
          singleSheet_,
          sheetPerFile_,
          splitAtTab_};
}

QList<QRadioButton*> MainWindow::optionButtons() const {
  return {noSplit_,     splitAtSpace_, splitAtComma_, splitAtText_,
          singleSheet_, sheetPerFile_, splitAtTab_};
}

QList<QPushButton*> MainWindow::pushButtons() const {
  return {moveUpButton_, moveDownButton_, addFilesButton_, addFolderButton_,
          startButton_,  clearButton_,    samplesButton_};
}

void MainWindow::setPlainColours(QPalette::ColorRole background) {
  plainRole_ = background;
  const QPalette desktop = QGuiApplication::palette();
  const QColor back = desktop.color(background);
  const QColor text = desktop.color(TextRoleOn(background));
  for (QWidget* control : plainControls()) SetColours(control, back, text);
}

void MainWindow::fixOptionTabStops() {
  for (QRadioButton* option : optionButtons()) {
    option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// --- Events -----------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = list_->viewport();
  if (watched == viewport) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        beginReorder();
        if (!list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
          // A press on the empty part of the list keeps the selection: it may
          // be the first half of a double-click, which removes the selected
          // entry wherever it lands.
          list_->setFocus(Qt::MouseFocusReason);
          return true;
        }
        return false;
      case QEvent::MouseButtonDblClick:
        beginReorder();
        removeSelectedEntry();
        return true;
      case QEvent::MouseMove:
        dragReorder(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While a button is held the list's own selection must not follow the
        // pointer: the drag reorder moves the selection.
        return mouseIsDown_;
      case QEvent::MouseButtonRelease:
        endReorder();
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (AcceptsDrop(drag->mimeData())) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        WindowFileList list(*this);
        AddDroppedPaths(list, drop->mimeData());
        return true;
      }
      default:
        return false;
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Delete) return false;
    removeSelectedEntry();
    return true;
  }
  if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    // Return or Enter presses the push button that has the focus.
    for (QPushButton* button : pushButtons()) {
      if (watched == button) {
        button->click();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusOut) {
    // A press that gave an option the focus without selecting it must not
    // leave the Tab stop there.
    for (QRadioButton* option : optionButtons()) {
      if (watched == option) fixOptionTabStops();
    }
  }
  if (event->type() == QEvent::MouseMove) {
    for (QPushButton* button : pushButtons()) {
      if (watched == button) {
        PointerToHand();
        return false;
      }
    }
    PointerToDefault();
  }
  return false;
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  PointerToDefault();
  QWidget::mouseMoveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // An exchange file of a run cut short by the closing must not stay behind.
  RemoveLiveExchangeFiles();
  if (Dialogs::pumping()) {
    // Long work is on the stack (an import run, a folder scan, a drop),
    // letting events through: end now instead of returning into it,
    // whatever the pointer shows.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  services_.endProgram();
}

void MainWindow::changeEvent(QEvent* event) {
  // The desktop's colour scheme changed while the program runs: the window
  // hears of it as a change of its own palette.
  if (event->type() == QEvent::PaletteChange && QGuiApplication::palette() != desktopSeen_) {
    // Under a skin the style sheet gives the controls their colours anew.
    if (styleSheet().isEmpty()) pinDesktopColours();
    desktopSeen_ = QGuiApplication::palette();
    setPlainColours(plainRole_);
  }
  QWidget::changeEvent(event);
}

// --- Options, separator, progress -------------------------------------------

bool MainWindow::singleSheet() const {
  return singleSheet_->isChecked();
}

ColumnSplit MainWindow::columnSplit() const {
  // One button of the group is selected; were several, the first of space,
  // comma, own text and tab would decide.
  ColumnSplit split{Split::None, separatorBox_->text()};
  if (splitAtSpace_->isChecked()) {
    split.split = Split::Space;
  } else if (splitAtComma_->isChecked()) {
    split.split = Split::Comma;
  } else if (splitAtText_->isChecked()) {
    split.split = Split::Text;
  } else if (splitAtTab_->isChecked()) {
    split.split = Split::Tab;
  }
  return split;
}

QString MainWindow::separatorText() const {
  return separatorBox_->text();
}

void MainWindow::setSeparatorText(const QString& text) {
  separatorBox_->setText(text);
}

void MainWindow::storeSeparatorText(const QString& text) {
  try {
    SaveSetting(setting::kSeparatorText, text);
    reportedStoreFailure_ = false;
  } catch (const Failure& failure) {
    // Shown once until a later store succeeds, not at every keystroke.
    if (!reportedStoreFailure_) {
      reportedStoreFailure_ = true;
      dialogs_.message(dialogs_.applicationTitle(), failure.description());
    }
  }
}

void MainWindow::setProgress(double value, const QString& text) {
  if (!(value >= 0)) value = 0;
  if (value > 100) value = 100;
  progress_->setValue(static_cast<int>(std::lround(value * 10)));
  progress_->setShownText(text);
}

double MainWindow::progressValue() const {
  return progress_->value() / 10.0;
}

QString MainWindow::progressText() const {
  return progress_->text();
}

// --- Placement ---------------------------------------------------------------

void MainWindow::centreOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace tabulon
