/*
 * Works out how large a label or captioned button must be for its text to fit, leaving the control
 * itself unchanged. needed() returns the given size when showsText() finds nothing to measure;
 * otherwise labelNeeds() or buttonNeeds() measures the text, allows for what surrounds it and
 * grows the given size where it falls short, never shrinking it.
 */
#include "core/ui/textRoom.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace quillet::textRoom {

namespace {

// A side this long keeps a line from wrapping, and is far enough below the int limit that adding
// margins to it cannot overflow.
constexpr int unbounded = 1 << 20;

QSize atLeast(QSize at, QSize need) { return at.expandedTo(need); }

// QLabel draws its text inside its contents rectangle, less its margin and, on the sides its
// alignment names, its indent.
QSize labelNeeds(const QLabel& label, QSize at) {
  const QSize frame = label.size() - label.contentsRect().size();
  const int margin = label.margin();
  int indent = label.indent();
  // A negative indent leaves the choice to Qt: with a frame, half the width of an x less the
  // margin, so an x of 10 and a margin of 2 give 3. Without a frame it becomes 0 below.
  if (indent < 0 && label.frameWidth() > 0)
    indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
  indent = std::max(indent, 0);
  const Qt::Alignment align = label.alignment();
  QSize chrome = frame + QSize(2 * margin, 2 * margin);
  if (align & (Qt::AlignLeft | Qt::AlignRight)) chrome.rwidth() += indent;
  if (align & (Qt::AlignTop | Qt::AlignBottom)) chrome.rheight() += indent;

  const bool wrap = label.wordWrap();
  // At least 1, since frame and margins can exceed the given width, and QTextDocument takes a
  // width of -1 as no wrapping.
  const int width = wrap ? std::max(1, at.width() - chrome.width()) : unbounded;
  QSize text;
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    if (wrap) document.setTextWidth(width);
    const QSizeF size =
        wrap ? document.size() : QSizeF(document.idealWidth(), document.size().height());
    text = QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
  } else {
    // Centring only places the text; measuring with it can round a pixel up.
    const int flags = int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
                      (wrap ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
    text =
        label.fontMetrics().boundingRect(QRect(0, 0, width, unbounded), flags, label.text()).size();
  }
  return atLeast(at, text + chrome);
}

QSize buttonNeeds(const QAbstractButton& button, QSize at) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.rect = QRect(QPoint(), at);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  QStyle::SubElement contents;
  if (auto* push = qobject_cast<const QPushButton*>(&button)) {
    contents = QStyle::SE_PushButtonContents;
    // A style may keep room for a default button's frame, so these flags must be set before it is
    // asked for the contents rectangle.
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
  } else if (qobject_cast<const QCheckBox*>(&button)) {
    contents = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<const QRadioButton*>(&button)) {
    contents = QStyle::SE_RadioButtonContents;
  } else {
    return at;
  }
  const QRect room = button.style()->subElementRect(contents, &option, &button);
  QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
  if (!button.icon().isNull()) {
    text.rwidth() += option.iconSize.width() + 4;
    text.setHeight(std::max(text.height(), option.iconSize.height()));
  }
  // What the text lacks is added to the size: at 100x24 with room for 80x16, a text of 95x14 gives
  // 115x22, and atLeast() puts the height back to 24.
  return atLeast(at, at + (text - room.size()));
}

}  // namespace

bool showsText(const QWidget& control) {
  if (auto* label = qobject_cast<const QLabel*>(&control)) return !label->text().isEmpty();
  if (auto* button = qobject_cast<const QAbstractButton*>(&control))
    return !button->text().isEmpty() &&
           (qobject_cast<const QPushButton*>(button) || qobject_cast<const QCheckBox*>(button) ||
            qobject_cast<const QRadioButton*>(button));
  return false;
}

QSize needed(const QWidget& control, QSize at) {
  if (!showsText(control)) return at;
  if (auto* label = qobject_cast<const QLabel*>(&control)) return labelNeeds(*label, at);
  // Past showsText(), a control that is no label is one of three button kinds, so the static cast
  // holds.
  return buttonNeeds(*static_cast<const QAbstractButton*>(&control), at);
}

}  // namespace quillet::textRoom
