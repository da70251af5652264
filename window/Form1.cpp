#include "window/Form1.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "assets/Artwork.h"
#include "base/ErrorReport.h"
#include "base/Failure.h"
#include "base/Procedure.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Settings.h"
#include "engine/ExchangeFile.h"
#include "window/FormHosts.h"
#include "window/PointerFile.h"

namespace tabulon {

// The list control with the members the list operations use.
class FileListView : public QTreeWidget {
 public:
  using QTreeWidget::indexFromItem;
  using QTreeWidget::itemFromIndex;
  using QTreeWidget::QTreeWidget;
};

// A progress bar that shows exactly the text it is given.
class ProgressBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  QString text() const override { return text_; }
  void setShownText(const QString& text) {
    text_ = text;
    update();
  }

 protected:
  // The caption is drawn in the window's text colour over the whole bar, so
  // that the part over the filled chunk stays as readable as the rest.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.textVisible = false;
    painter.drawControl(QStyle::CE_ProgressBar, option);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
  }

 private:
  QString text_;
};

namespace {

// A pointer image larger than this is no pointer file.
constexpr std::int64_t kMaxPointerFileBytes = 4 << 20;

// A push button with a picture above its caption; the caption wraps at
// word boundaries to fit the button's width.
class PictureButton : public QPushButton {
 public:
  PictureButton(const QString& text, const QPixmap& picture, QWidget* parent)
      : QPushButton(text, parent), picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    const int shift = isDown() ? 1 : 0;
    const QSize size = picture_.deviceIndependentSize().toSize();
    const QRect area = rect().adjusted(3, 4, -3, -3).translated(shift, shift);
    const QRect pictureRect(area.left() + (area.width() - size.width()) / 2, area.top(),
                            size.width(), size.height());
    painter.drawPixmap(pictureRect, picture_);
    const QRect textRect(area.left(), pictureRect.bottom() + 1, area.width(),
                         area.bottom() - pictureRect.bottom());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
  }

 private:
  QPixmap picture_;
};

// Frames drawn as an etched line around a plain background, so that they
// show the colour the window gives them.
class FrameStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameGroupBox) {
      qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  // The caption stands a little in from the frame's left edge.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    if (control == CC_GroupBox && sub == SC_GroupBoxLabel) rect.translate(6, 0);
    return rect;
  }
};

// Positions of the window are given in twips: 15 to a pixel.
QRect Twips(int left, int top, int width, int height) {
  auto px = [](int twips) { return static_cast<int>(std::lround(twips / 15.0)); };
  return QRect(px(left), px(top), px(width), px(height));
}

QFont WindowFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9);
  font.setBold(true);
  return font;
}

QFont ButtonFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(11.25);
  font.setBold(true);
  return font;
}

// Gives a control every colour of the desktop's palette as its own, so that
// colours set on the window and the frames do not reach it.
void PinToDesktop(QWidget* widget) {
  const QPalette desktop = QGuiApplication::palette();
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      palette.setBrush(g, r, desktop.brush(g, r));
    }
  }
  widget->setPalette(palette);
}

// Gives a control a background and the text colour that goes with it.
void SetColours(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(widget->backgroundRole(), background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(widget->foregroundRole(), text);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The role of a palette that is drawn on a background role: the pairs a
// colour scheme keeps readable.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background) {
  switch (background) {
    case QPalette::Base:
      return QPalette::Text;
    case QPalette::Button:
      return QPalette::ButtonText;
    case QPalette::Highlight:
      return QPalette::HighlightedText;
    default:
      return QPalette::WindowText;
  }
}

bool IsEnterKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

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
    PushButton1_Click(list);
  });
  connect(button(2), &QPushButton::clicked, this, &Form1::PushButton2_Click);
  connect(button(3), &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(button(4), &QPushButton::clicked, this, [this] {
    FormFileList list(*this);
    PushButton4_Click(list);
  });
  connect(button(5), &QPushButton::clicked, this, &Form1::PushButton5_Click);
  connect(button(6), &QPushButton::clicked, this, &Form1::PushButton6_Click);
  connect(button(9), &QPushButton::clicked, this, [this] {
    FormFileList list(*this);
    PushButton9_Click(list);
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

// --- The file list ----------------------------------------------------------

void Form1::AddPath(const QString& path) {
  auto* entry = new QTreeWidgetItem(QStringList{path});
  list_->addTopLevelItem(entry);
}

int Form1::count() const {
  return list_->topLevelItemCount();
}

QString Form1::entryText(int position) const {
  return item(position)->text(0);
}

QTreeWidget* Form1::listView() const {
  return list_;
}

QTreeWidgetItem* Form1::item(int position) const {
  QTreeWidgetItem* entry = nullptr;
  if (position >= 1) entry = list_->topLevelItem(position - 1);
  if (!entry) {
    throw Failure(QStringLiteral("The file list has no entry at position %1 (it holds %2).")
                      .arg(position)
                      .arg(count()));
  }
  return entry;
}

void Form1::insertEntry(int position, const QString& text) {
  if (position < 1 || position > count() + 1) {
    throw Failure(QStringLiteral("An entry cannot be inserted at position %1 of the file list "
                                 "(it holds %2).")
                      .arg(position)
                      .arg(count()));
  }
  list_->insertTopLevelItem(position - 1, new QTreeWidgetItem(QStringList{text}));
}

void Form1::removeEntry(int position) {
  delete item(position);
}

int Form1::positionOf(const QTreeWidgetItem* entry) const {
  return list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(entry)) + 1;
}

int Form1::selectedPosition() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? 0 : positionOf(selected.first());
}

QTreeWidgetItem* Form1::dragItem() const {
  if (!dragItem_.isValid()) return nullptr;
  return list_->itemFromIndex(dragItem_);
}

void Form1::AddListColumn(const QString& header) {
  list_->setColumnCount(1);
  list_->setHeaderLabels({header});
}

void Form1::SetListColumnWidth(int twips) {
  list_->setColumnWidth(0, static_cast<int>(std::lround(twips / 15.0)));
}

void Form1::PushButton3_Click() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kMoveUp));
  if (procedure.Test(100, [&] { return isBusy(); })) return;
  if (procedure.Test(102, [&] { return count() == 0; })) return;
  int p = 0;
  if (procedure.Test(104, [&] {
        p = selectedPosition();
        return p == 0;
      }))
    return;
  if (procedure.Test(106, [&] { return p >= 2; })) {
    procedure.Step(108, [&] { insertEntry(p - 1, item(p)->text(0)); });
    procedure.Step(110, [&] { removeEntry(p + 1); });
    procedure.Step(112, [&] { list_->setCurrentItem(item(p - 1)); });
    procedure.Step(114, [&] { list_->scrollToItem(item(p - 1)); });
    procedure.Step(116, [&] { list_->setFocus(); });
  } else {
    procedure.Step(118, [&] { list_->setFocus(); });
  }
}

void Form1::PushButton5_Click() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kMoveDown));
  if (procedure.Test(100, [&] { return isBusy(); })) return;
  if (procedure.Test(102, [&] { return count() == 0; })) return;
  int p = 0;
  if (procedure.Test(104, [&] {
        p = selectedPosition();
        return p == 0;
      }))
    return;
  if (procedure.Test(106, [&] { return p < count(); })) {
    procedure.Step(108, [&] {
      // Position p+2; when p+1 is the last entry this appends.
      insertEntry(p + 2, item(p)->text(0));
    });
    procedure.Step(110, [&] { removeEntry(p); });
    procedure.Step(112, [&] { list_->setCurrentItem(item(p + 1)); });
    procedure.Step(114, [&] { list_->scrollToItem(item(p + 1)); });
    procedure.Step(116, [&] { list_->setFocus(); });
  } else {
    procedure.Step(118, [&] { list_->setFocus(); });
  }
}

void Form1::PushButton6_Click() {
  Procedure procedure(dialogs_, QString::fromLatin1(procedure_text::kClearList));
  procedure.Step(100, [&] {
    if (!isBusy()) list_->clear();
  });
}

void Form1::PushButton2_Click() {
  FormImportHost host(*this);
  ImportFiles(host);
}

void Form1::removeSelectedEntry() {
  if (isBusy() || count() == 0) return;
  const int p = selectedPosition();
  if (p == 0) return;
  removeEntry(p);
  list_->clearSelection();
}

void Form1::ListView1_KeyDown(int key) {
  if (key == Qt::Key_Delete) removeSelectedEntry();
}

void Form1::ListView1_DblClick() {
  removeSelectedEntry();
}

void Form1::ListView1_MouseDown() {
  mouseIsDown_ = true;
}

void Form1::ListView1_ItemClick() {
  const QPixmap picture(ProgramFolder() + QStringLiteral("/drag.ico"));
  setListPointer(picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture));
  // Dragging an entry reorders the list; it never starts a drag out of it.
  list_->setDragEnabled(false);
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  dragItem_ = selected.isEmpty() ? QPersistentModelIndex()
                                 : QPersistentModelIndex(list_->indexFromItem(selected.first()));
}

void Form1::ListView1_MouseMove(const QPoint& position) {
  PointerToDefault();
  if (!mouseIsDown_) return;
  QTreeWidgetItem* hitItem = list_->itemAt(position);
  QTreeWidgetItem* dragged = dragItem();
  if (hitItem && dragged && hitItem->text(0) != dragged->text(0)) {
    const QString t = dragged->text(0);
    dragged->setText(0, hitItem->text(0));
    hitItem->setText(0, t);
    list_->setCurrentItem(hitItem);
    dragItem_ = QPersistentModelIndex(list_->indexFromItem(hitItem));
    // Near the top or the bottom of the screen the list scrolls one entry on.
    const int h = positionOf(hitItem);
    const int y = services_.pointerPosition().y();
    if (y < 305 && h > 1) {
      list_->scrollToItem(item(h - 1));
    } else if (y > 364 && h + 1 <= count()) {
      list_->scrollToItem(item(h + 1));
    }
  }
}

void Form1::ListView1_MouseUp() {
  mouseIsDown_ = false;
  setListPointer(QCursor(Qt::ArrowCursor));
}

// --- Pointer ----------------------------------------------------------------

bool Form1::isBusy() const {
  return testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::WaitCursor;
}

void Form1::setBusy(bool busy) {
  setMousePointer(busy ? Pointer::Hourglass : Pointer::Default);
}

void Form1::setMousePointer(Pointer pointer) {
  pointer_ = pointer;
  applyPointer();
}

void Form1::applyPointer() {
  // A pointer other than the default shows over every control; with the
  // default each control shows its own.
  std::optional<QCursor> shape;
  if (pointer_ == Pointer::Hourglass) {
    shape = QCursor(Qt::WaitCursor);
  } else if (pointer_ == Pointer::Hand && hasHand_) {
    shape = hand_;
  }
  if (shape) {
    setCursor(*shape);
    text1_->setCursor(*shape);
    list_->viewport()->setCursor(*shape);
  } else {
    unsetCursor();
    text1_->setCursor(Qt::IBeamCursor);
    list_->viewport()->setCursor(listPointer_);
  }
}

void Form1::setListPointer(const QCursor& cursor) {
  listPointer_ = cursor;
  applyPointer();
}

void Form1::PointerToDefault() {
  if (!isBusy()) setMousePointer(Pointer::Default);
}

void Form1::PointerToHand() {
  if (!isBusy()) setMousePointer(Pointer::Hand);
}

void Form1::LoadHandPointer(const QString& file) {
  // Read as a regular file only: a named pipe in its place fails at once.
  QBuffer bytes;
  try {
    bytes.setData(ReadRegularFile(file, kMaxPointerFileBytes));
  } catch (const Failure& failure) {
    throw Failure(QStringLiteral("The pointer file cannot be read: %1").arg(failure.description()));
  }
  bytes.open(QIODevice::ReadOnly);
  QImageReader reader(&bytes);
  const QImage image = reader.read();
  if (image.isNull()) {
    throw Failure(QStringLiteral("The pointer file \"%1\" cannot be read: %2")
                      .arg(file, reader.errorString()));
  }
  const QPoint hotSpot = ReadCursorHotSpot(file, image.size());
  hand_ = QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
  hasHand_ = true;
  applyPointer();
}

// --- Events -----------------------------------------------------------------

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  QWidget* viewport = list_->viewport();
  if (watched == viewport) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        ListView1_MouseDown();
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
        if (ListView1_OLEDragOver(drag->mimeData())) {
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
        ListView1_OLEDragDrop(list, drop->mimeData());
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
