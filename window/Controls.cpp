/*
 * Draws the window's custom controls and provides the helpers used to place and colour them.
 * ProgressBar and PictureButton let the current style draw a bare control, then paint their own
 * caption or picture on top. FrameStyle redraws group-box frames as a shaded line and moves their
 * captions. The free functions turn twips into pixels, build the two fonts, copy the desktop
 * palette onto a control, and pair each background role with the text role drawn on it.
 */
#include "window/Controls.h"

#include <qdrawutil.h>
#include <QGuiApplication>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <cmath>

namespace tabulon {

void ProgressBar::setShownText(const QString& text) {
  text_ = text;
  // text() also returns text_, so the value read back and the caption painted always match.
  update();
}

// The caption is drawn in the window's text colour over the whole bar, so
// that the part over the filled chunk stays as readable as the rest.
void ProgressBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  // Switched off so the style paints no text of its own beneath the caption drawn next.
  option.textVisible = false;
  painter.drawControl(QStyle::CE_ProgressBar, option);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With text and icon cleared, the style draws only the button face; picture and caption are
  // painted below.
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
  // A pressed button shifts its contents one pixel right and down.
  const int shift = isDown() ? 1 : 0;
  const QSize size = picture_.deviceIndependentSize().toSize();
  const QRect area = rect().adjusted(3, 4, -3, -3).translated(shift, shift);
  // Centred across the area and flush with its top: for an area 50 wide and a 16-wide picture,
  // left is area.left() + 17.
  const QRect pictureRect(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(),
                          size.height());
  painter.drawPixmap(pictureRect, picture_);
  // The caption fills from just under the picture to the bottom of the area.
  const QRect textRect(area.left(), pictureRect.bottom() + 1, area.width(),
                       area.bottom() - pictureRect.bottom());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameGroupBox) {
    // A sunken shade of width 1 with no middle line; every other primitive goes to the base style.
    qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// The caption stands a little in from the frame's left edge.
QRect FrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl sub, const QWidget* widget) const {
  QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
  if (control == CC_GroupBox && sub == SC_GroupBoxLabel) rect.translate(6, 0);
  return rect;
}

QRect Twips(int left, int top, int width, int height) {
  // Rounds to the nearest pixel: 120 twips give 8, and 7 twips give 0.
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

void PinToDesktop(QWidget* widget) {
  const QPalette desktop = QGuiApplication::palette();
  QPalette palette;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      // Each brush is set explicitly, so every role counts as set on the widget itself rather than
      // inherited from its parent.
      palette.setBrush(g, r, desktop.brush(g, r));
    }
  }
  widget->setPalette(palette);
}

void SetColours(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  // The widget's own background and foreground roles get the colours too, since they need not be
  // Window and WindowText.
  palette.setColor(widget->backgroundRole(), background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(widget->foregroundRole(), text);
  widget->setPalette(palette);
  // Without this the background colour would not be filled in.
  widget->setAutoFillBackground(true);
}

QPalette::ColorRole TextRoleOn(QPalette::ColorRole background) {
  switch (background) {
    case QPalette::Base:
      return QPalette::Text;
    case QPalette::Button:
      return QPalette::ButtonText;
    case QPalette::Highlight:
      return QPalette::HighlightedText;
    default:
      // Any other background, Window included, takes WindowText.
      return QPalette::WindowText;
  }
}

bool IsEnterKey(int key) {
  // Key_Enter is the keypad key.
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace tabulon
