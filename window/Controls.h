#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTreeWidget>

namespace tabulon {

// The controls of the window that draw or behave as designed rather than as
// Qt's own, and the measures they are placed with.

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
  void setShownText(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
};

// A push button with a picture above its caption; the caption wraps at
// word boundaries to fit the button's width.
class PictureButton : public QPushButton {
 public:
  PictureButton(const QString& text, const QPixmap& picture, QWidget* parent)
      : QPushButton(text, parent), picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap picture_;
};

// Frames drawn as an etched line around a plain background, so that they
// show the colour the window gives them.
class FrameStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
};

// Positions of the window are given in twips: 15 to a pixel.
QRect Twips(int left, int top, int width, int height);
// The window's font and the push buttons' font.
QFont WindowFont();
QFont ButtonFont();
// Gives a control every colour of the desktop's palette as its own, so that
// colours set on the window and the frames do not reach it.
void PinToDesktop(QWidget* widget);
// Gives a control a background and the text colour that goes with it.
void SetColours(QWidget* widget, const QColor& background, const QColor& text);
// The role of a palette that is drawn on a background role: the pairs a
// colour scheme keeps readable.
QPalette::ColorRole TextRoleOn(QPalette::ColorRole background);
// Return or Enter.
bool IsEnterKey(int key);

}  // namespace tabulon
