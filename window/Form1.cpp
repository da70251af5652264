#include "window/Form1.h"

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
#include "window/FormHosts.h"

// The window: its controls and their layout, colours, events, options,
// separator and progress. The list and its handlers are in Form1List.cpp.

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

Form1::Form1(Services& services, QWidget* parent)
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

Form1::~Form1() = default;

void Form1::buildControls() {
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
  connect(list_, &QTreeWidget::itemPressed, this, [this] { ListView1_ItemClick(); });

  progress_ = new ProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setGeometry(Twips(120, 7570, 7800, 405));
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setShownText(QStringLiteral("Progress Bar"));

  frame1_ = new QGroupBox(QStringLiteral("Column Separation Options"), this);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setGeometry(Twips(120, 4830, 7800, 2100));

  text1_ = new QLineEdit(frame1_);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(Twips(5640, 1305, 1455, 330));
  // The separator may be of any length.
  text1_->setMaxLength(std::numeric_limits<int>::max());
  // The box's text until the load step puts the stored separator in.
  text1_->setText(QStringLiteral("Text1"));
  connect(text1_, &QLineEdit::textChanged, this, &Form1::Text1_Change);

  // The option buttons of one frame form one group. They are made in this
  // order, Frame2 after the first four, so that the focus chain can be put
  // in the designed tab order below.
  struct OptionDesign {
    int number;
    QGroupBox* frame;
    const char* text;
    QRect geometry;
  };
  // Option buttons are made in the window's tab order, so each group is made
  // where its place in that order falls.
  auto addOptions = [this](std::initializer_list<OptionDesign> designs) {
    for (const auto& design : designs) {
      auto* option = new QRadioButton(QString::fromUtf8(design.text), design.frame);
      option->setObjectName(QStringLiteral("Option%1").arg(design.number));
      option->setGeometry(design.geometry);
      options_[design.number - 1] = option;
    }
  };
  addOptions({
      {4, frame1_, "Create a new column in Excel for every X in PowerPoint file",
       Twips(240, 1350, 5355, 255)},
      {3, frame1_, "Create a new column in Excel for every comma in PowerPoint file",
       Twips(240, 1000, 6615, 255)},
      {2, frame1_, "Create a new column in Excel for every space in PowerPoint file",
       Twips(240, 650, 6615, 255)},
      {1, frame1_, "Do not create new columns in Excel by specific character",
       Twips(240, 300, 5655, 255)},
  });

  frame2_ = new QGroupBox(QStringLiteral("Import Options"), this);
  frame2_->setObjectName(QStringLiteral("Frame2"));
  frame2_->setGeometry(Twips(120, 3750, 7800, 1035));
  // A child of the window made after the frames, so it outlives them.
  auto* frameStyle = new FrameStyle;
  frameStyle->setParent(this);
  frame1_->setStyle(frameStyle);
  frame2_->setStyle(frameStyle);
  addOptions({
      {5, frame2_, "Import all PowerPoint files to a single sheet", Twips(240, 300, 5655, 255)},
      {6, frame2_, "Import all PowerPoint files to individual sheets and name sheets by file",
       Twips(240, 650, 6615, 255)},
      {7, frame1_, "Create a new column in Excel for every tab in PowerPoint file",
       Twips(240, 1700, 5715, 255)},
  });
  options_[4]->setChecked(true);
  options_[0]->setChecked(true);
  // A group of option buttons is one stop of the Tab key, on its selected
  // button; the arrow keys move inside the group and select as they go.
  for (QRadioButton* option : options_) {
    connect(option, &QAbstractButton::toggled, this, [this] { fixOptionTabStops(); });
  }
  fixOptionTabStops();

  struct ButtonDesign {
    int number;
    const char* text;
    QRect geometry;
  };
  const ButtonDesign buttonDesigns[] = {
      {3, "Move Up", Twips(7080, 120, 840, 1200)},
      {5, "Move Down", Twips(7080, 1440, 840, 1200)},
      {1, "Add PowerPoint File(s)", Twips(120, 2760, 3840, 405)},
      {4, "Add All File(s) In Folder", Twips(4080, 2760, 3840, 405)},
      {2, "Start Importing PowerPoint Files", Twips(120, 7050, 7800, 405)},
      {6, "Clear List", Twips(120, 3270, 3840, 405)},
      {9, "Load Sample/Example Files", Twips(4080, 3270, 3840, 405)},
  };
  int index = 0;
  for (const auto& design : buttonDesigns) {
    const QString text = QString::fromUtf8(design.text);
    QPushButton* button = nullptr;
    if (design.number == 3 || design.number == 5) {
      const QPixmap picture = QPixmap::fromImage(DrawArrow(design.number == 3));
      button = new PictureButton(text, picture, this);
    } else {
      button = new QPushButton(text, this);
    }
    button->setObjectName(QStringLiteral("PushButton%1").arg(design.number));
    button->setGeometry(design.geometry);
    button->setFont(ButtonFont());
    buttons_[index++] = button;
  }
  auto button = [this](int number) {
    return findChild<QPushButton*>(QStringLiteral("PushButton%1").arg(number));
  };
  connect(button(1), &QPushButton::clicked, this, [this] {
    FormFileList list(*this);
    AddChosenFiles(list);
  });
  connect(button(2), &QPushButton::clicked, this, &Form1::PushButton2_Click);
  connect(button(3), &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(button(4), &QPushButton::clicked, this, [this] {
    FormFileList list(*this);
    AddChosenFolder(list);
  });
  connect(button(5), &QPushButton::clicked, this, &Form1::PushButton5_Click);
  connect(button(6), &QPushButton::clicked, this, &Form1::PushButton6_Click);
  connect(button(9), &QPushButton::clicked, this, [this] {
    FormFileList list(*this);
    LoadSampleFiles(list);
  });

  // Tab order as the window is designed.
  const QList<QWidget*> tabOrder = {list_,       progress_,   frame1_,     text1_,    options_[3],
                                    options_[2], options_[1], options_[0], frame2_,   options_[4],
                                    options_[5], options_[6], button(3),   button(5), button(1),
                                    button(4),   button(2),   button(6),   button(9)};
  for (int i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  // The pointer rules act on mouse moves over these controls; the text box
  // and the progress bar have none.
  for (QWidget* control : plainControls()) {
    if (control == this) continue;
    control->setMouseTracking(true);
    control->installEventFilter(this);
  }
  for (QPushButton* pushButton : buttons_) {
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

void Form1::pinDesktopColours() {
  desktopSeen_ = QGuiApplication::palette();
  for (QPushButton* pushButton : buttons_) PinToDesktop(pushButton);
  PinToDesktop(list_);
  PinToDesktop(text1_);
  PinToDesktop(progress_);
}

QList<QWidget*> Form1::plainControls() const {
  return {const_cast<Form1*>(this),
          frame1_,
          options_[3],
          options_[2],
          options_[1],
          options_[0],
          frame2_,
          options_[4],
          options_[5],
          options_[6]};
}

void Form1::setPlainColours(QPalette::ColorRole background) {
  plainRole_ = background;
  const QPalette desktop = QGuiApplication::palette();
  const QColor back = desktop.color(background);
  const QColor text = desktop.color(TextRoleOn(background));
  for (QWidget* control : plainControls()) SetColours(control, back, text);
}

void Form1::fixOptionTabStops() {
  for (QRadioButton* option : options_) {
    option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// --- Events -----------------------------------------------------------------

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = list_->viewport();
  if (watched == viewport) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        ListView1_MouseDown();
        if (!list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
          // A press on the empty part of the list keeps the selection: it may
          // be the first half of a double-click, which removes the selected
          // entry wherever it lands.
          list_->setFocus(Qt::MouseFocusReason);
          return true;
        }
        return false;
      case QEvent::MouseButtonDblClick:
        ListView1_MouseDown();
        ListView1_DblClick();
        return true;
      case QEvent::MouseMove:
        ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While a button is held the list's own selection must not follow the
        // pointer: the drag reorder moves the selection.
        return mouseIsDown_;
      case QEvent::MouseButtonRelease:
        ListView1_MouseUp();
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
        FormFileList list(*this);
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
    ListView1_KeyDown(key);
    return true;
  }
  if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event)->key())) {
    // Return or Enter presses the push button that has the focus.
    for (QPushButton* button : buttons_) {
      if (watched == button) {
        button->click();
        return true;
      }
    }
  }
  if (event->type() == QEvent::FocusOut) {
    // A press that gave an option the focus without selecting it must not
    // leave the Tab stop there.
    for (QRadioButton* option : options_) {
      if (watched == option) fixOptionTabStops();
    }
  }
  if (event->type() == QEvent::MouseMove) {
    for (QPushButton* button : buttons_) {
      if (watched == button) {
        PointerToHand();
        return false;
      }
    }
    PointerToDefault();
  }
  return false;
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
  PointerToDefault();
  QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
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

void Form1::changeEvent(QEvent* event) {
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

bool Form1::optionSelected(int n) const {
  return n >= 1 && n <= 7 && options_[n - 1]->isChecked();
}

QString Form1::separatorText() const {
  return text1_->text();
}

void Form1::setSeparatorText(const QString& text) {
  text1_->setText(text);
}

void Form1::Text1_Change(const QString& text) {
  try {
    SaveSetting(setting::kText1, text);
    reportedStoreFailure_ = false;
  } catch (const Failure& failure) {
    // Shown once until a later store succeeds, not at every keystroke.
    if (!reportedStoreFailure_) {
      reportedStoreFailure_ = true;
      dialogs_.message(dialogs_.applicationTitle(), failure.description());
    }
  }
}

void Form1::setProgress(double value, const QString& text) {
  if (!(value >= 0)) value = 0;
  if (value > 100) value = 100;
  progress_->setValue(static_cast<int>(std::lround(value * 10)));
  progress_->setShownText(text);
}

double Form1::progressValue() const {
  return progress_->value() / 10.0;
}

QString Form1::progressText() const {
  return progress_->text();
}

// --- Placement ---------------------------------------------------------------

void Form1::centreOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace tabulon
