/*
 * Composes a button's face into two cached images, normal and dimmed, and runs its menu inside the
 * mouse press. A new icon, number or size only marks the images stale; they are rebuilt when
 * painting or a face getter asks for them. The whole caption is kept beside its shortened form,
 * because each resize must fit it again from the whole text. The caption's room depends on the
 * icon, so the icon is best given first.
 */
#include "widgets/bevelPopUp.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextDocument>
#include <utility>

#include "widgets/bevelCaption.h"

namespace quillet {

namespace {

bool pureWhite(QRgb pixel) {
  return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

// White shows the button through.
QImage whiteTransparent(const QImage& picture) {
  // In this format each pixel is one QRgb, which the cast of the scan line below relies on.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if (pureWhite(line[x])) line[x] = qRgba(255, 255, 255, 0);
    }
  }
  return out;
}

}  // namespace

bevelPopUp::bevelPopUp(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(false);
  setCheckable(false);
}

void bevelPopUp::setIcon(const QPixmap& icon) {
  theIcon = icon;
  makePictures();
  update();
}

void bevelPopUp::setCaption(const QString& text) {
  // At width 100 with a 16 pixel icon the caption gets 100 - 15 - 19 = 66 pixels, starting at 22.
  // An icon set later changes this only at the next setCaption or resized.
  const auto room = bevelCaption::captionRoom(width(), !theIcon.isNull(), theIcon.width());
  CaptionDelta = room.delta;
  captionReal = text;
  const QFontMetrics metrics = fontMetrics();
  shown = bevelCaption::fitCaption(text, room.available, [&](const QString& s) {
    return static_cast<int32_t>(metrics.horizontalAdvance(s));
  });
  // Captions are often a peer's text; a tooltip takes text that looks like markup as rich
  // text, so it gets the caption written out as a paragraph of plain text.
  setToolTip(shown == text ? QString() : Qt::convertFromPlainText(text));
  update();
}

void bevelPopUp::refreshIcon() {
  // Without an icon nothing is marked stale, so a number set early is only stored and the faces
  // stay null.
  if (!theIcon.isNull()) setIcon(theIcon);
}

void bevelPopUp::setSmallNum(int32_t n) {
  smallNum = n;
  refreshIcon();
}

void bevelPopUp::resized() {
  refreshIcon();
  // Fits the whole caption, not the shown one; a caption once cut could otherwise not grow back.
  setCaption(getCaption());
}

void bevelPopUp::makePictures() {
  picturesStale = true;
  update();
}

void bevelPopUp::drawPictures() const {
  if (!picturesStale) return;
  picturesStale = false;
  if (width() <= 0) return;
  // Two pixels are left free on each side, which is why paintEvent draws the picture at (2, 2).
  const int pw = width() - 4;
  const int ph = height() - 4;
  if (pw <= 0 || ph <= 0) return;
  QImage normal(pw, ph, QImage::Format_ARGB32);
  // White marks the background: whiteTransparent clears it in the normal face, and the dimming
  // loop skips it. Pure white inside the icon is treated the same way.
  normal.fill(Qt::white);
  {
    QPainter painter(&normal);
    painter.drawPixmap(2, ph / 2 - theIcon.height() / 2, theIcon);
    painter.setPen(Qt::black);
    // Rows widen upwards from a one pixel tip. For a 96 by 20 picture the tip is at (90, 18) and
    // the top row runs from 86 to 94 at y 14.
    for (int i = 0; i <= 4; ++i) painter.drawLine(pw - 6 - i, ph - 2 - i, pw - 6 + i, ph - 2 - i);
    if (smallNum > 0) {
      QFont small = painter.font();
      small.setPointSize(9);
      painter.setFont(small);
      const QString number = QString::number(smallNum);
      const int textWidth = painter.fontMetrics().horizontalAdvance(number);
      // Centred over the arrow's tip, with the baseline three pixels above the arrow's top row.
      painter.drawText(pw - 6 - textWidth / 2, ph - 9, number);
    }
  }
  QImage dimmed(pw, ph, QImage::Format_ARGB32);
  dimmed.fill(Qt::transparent);
  // Line by line: access pixel by pixel checks and converts at every pixel.
  for (int y = 0; y < ph; ++y) {
    // The const overload of scanLine reads without detaching the image.
    const auto* in = reinterpret_cast<const QRgb*>(std::as_const(normal).scanLine(y));
    auto* out = reinterpret_cast<QRgb*>(dimmed.scanLine(y));
    for (int x = 0; x < pw; ++x) {
      if (pureWhite(in[x])) continue;
      const QColor hsv = QColor(in[x]).toHsv();
      // Hue and saturation stay and only the brightness falls: 255 becomes 141.
      out[x] =
          QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), static_cast<int>(hsv.value() / 1.8))
              .rgba();
    }
  }
  myIcon = whiteTransparent(normal);
  myIconDimmed = dimmed;
}

bool bevelPopUp::Event_MouseDown(int32_t x, int32_t y) {
  // Raised before Menu is read, so a directly connected slot can still fill or replace it.
  emit MouseDown(x, y);
  pressed = true;
  setDown(true);
  // Paints the pressed face at once; update() would leave it waiting in the event loop.
  repaint();
  HCMenu* chosen = nullptr;
  if (Menu) {
    // The point is 1 pixel right of the button's left edge and 4 below its bottom edge.
    const QPoint at = mapToGlobal(QPoint(1, height() + 4));
    chosen =
        presenter ? Menu->Open(at.x(), at.y(), *presenter) : Menu->Open(at.x(), at.y(), window());
  }
  // Raised without a Menu too, with null, and while the button is still down.
  emit Change(chosen);
  pressed = false;
  setDown(false);
  update();
  return true;
}

void bevelPopUp::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QToolButton::mousePressEvent(event);
    return;
  }
  event->accept();
  Event_MouseDown(static_cast<int32_t>(event->position().x()),
                  static_cast<int32_t>(event->position().y()));
}

void bevelPopUp::mouseReleaseEvent(QMouseEvent* event) {
  // The press handled everything; a release must not click the button as well.
  event->accept();
}

void bevelPopUp::resizeEvent(QResizeEvent* event) {
  QToolButton::resizeEvent(event);
  resized();
}

void bevelPopUp::showEvent(QShowEvent* event) {
  QToolButton::showEvent(event);
  // Only the first show raises Open; hiding and showing again does not repeat it.
  if (!opened) {
    opened = true;
    emit Open();
  }
}

void bevelPopUp::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // With text and icon emptied the style draws just the button itself, and the face and caption go
  // on top.
  option.text.clear();
  option.icon = QIcon();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
  drawPictures();
  const QImage& picture = pressed ? myIconDimmed : myIcon;
  if (!picture.isNull()) painter.drawImage(2, 2, picture);
  painter.setPen(palette().color(QPalette::ButtonText));
  // The caption is the owner's or a peer's text: drawn as plain text.
  painter.drawText(QRect(CaptionDelta, 0, width() - CaptionDelta, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

}  // namespace quillet
