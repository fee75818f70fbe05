#pragma once
// Moves or sizes a control of a window, through the window's anchor layout when it has one, so
// the layout keeps the new place when the window is resized.
#include <QRect>
#include <QWidget>

#include "widgets/anchorLayout.h"

namespace quillet {

inline void placeControl(QWidget& control, const QRect& where) {
  if (auto* layout = anchorLayout::of(&control)) {
    layout->setItemGeometry(&control, where);
  } else {
    control.setGeometry(where);
  }
}

// Shifts a control by (dx, dy) and sizes it by (dw, dh): relative to the layout's place for it
// when the window has an anchor layout, else to its geometry.
inline void moveControlBy(QWidget& control, int dx, int dy, int dw, int dh) {
  if (auto* layout = anchorLayout::of(&control)) {
    layout->moveBy(&control, dx, dy, dw, dh);
  } else {
    control.setGeometry(control.geometry().adjusted(dx, dy, dx + dw, dy + dh));
  }
}

}  // namespace quillet
