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

}  // namespace quillet
