#include "widgets/anchorLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace quillet {

anchorLayout::anchorLayout(QWidget* window, QSize designSize)
    : QLayout(window), design(designSize) {
  setContentsMargins(0, 0, 0, 0);
  setSizeConstraint(QLayout::SetNoConstraint);
}

anchorLayout::~anchorLayout() {
  for (entry& e : entries) delete e.item;  // QLayout owns its items by contract
}

void anchorLayout::add(QWidget* control, QRect place, int locks) {
  addChildWidget(control);
  entries.push_back({new QWidgetItem(control), place, design, locks});
  invalidate();
}

void anchorLayout::setItemGeometry(QWidget* control, QRect place) {
  for (entry& e : entries) {
    if (e.item->widget() != control) continue;
    e.place = place;
    e.reference = parentWidget() ? parentWidget()->size() : design;
    e.item->setGeometry(placeOf(e, e.reference));
    return;
  }
  control->setGeometry(place);
}

anchorLayout* anchorLayout::of(QWidget* control) {
  if (!control || !control->parentWidget()) return nullptr;
  auto* layout = dynamic_cast<anchorLayout*>(control->parentWidget()->layout());
  if (!layout) return nullptr;
  for (const entry& e : layout->entries)
    if (e.item->widget() == control) return layout;
  return nullptr;
}

QRect anchorLayout::placeFor(QWidget* control, QSize size) const {
  for (const entry& e : entries)
    if (e.item->widget() == control) return placeOf(e, size);
  return {};
}

QRect anchorLayout::placeOf(const entry& e, QSize size) const {
  const int dw = size.width() - e.reference.width();
  const int dh = size.height() - e.reference.height();
  int left = e.place.left(), top = e.place.top();
  int width = e.place.width(), height = e.place.height();
  if (e.locks & lockRight) {
    if (e.locks & lockLeft)
      width += dw;
    else
      left += dw;
  }
  if (e.locks & lockBottom) {
    if (e.locks & lockTop)
      height += dh;
    else
      top += dh;
  }
  // Text must fit: a control whose font needs more room than designed gets it, unless it
  // stretches with the window (then the window's minimum size is what keeps it usable).
  if (QWidget* w = e.item->widget()) {
    const QSize least = w->minimumSizeHint();
    if (!((e.locks & lockLeft) && (e.locks & lockRight)) && least.width() > width) {
      if ((e.locks & lockRight) && !(e.locks & lockLeft)) left -= least.width() - width;
      width = least.width();
    }
    if (!((e.locks & lockTop) && (e.locks & lockBottom)) && least.height() > height) {
      height = least.height();
    }
  }
  return {left, top, std::max(0, width), std::max(0, height)};
}

void anchorLayout::addItem(QLayoutItem* item) {
  entries.push_back({item, item->geometry(), design, lockLeft | lockTop});
}

QLayoutItem* anchorLayout::itemAt(int index) const {
  return index >= 0 && index < int(entries.size()) ? entries[size_t(index)].item : nullptr;
}

QLayoutItem* anchorLayout::takeAt(int index) {
  if (index < 0 || index >= int(entries.size())) return nullptr;
  QLayoutItem* item = entries[size_t(index)].item;
  entries.erase(entries.begin() + index);
  return item;
}

int anchorLayout::count() const { return int(entries.size()); }

QSize anchorLayout::sizeHint() const { return design; }

QSize anchorLayout::minimumSize() const { return {0, 0}; }

void anchorLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  for (const entry& e : entries) {
    const QRect r = placeOf(e, rect.size());
    e.item->setGeometry(r.translated(rect.topLeft()));
  }
}

}  // namespace quillet
