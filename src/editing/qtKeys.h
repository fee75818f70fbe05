#pragma once
// A Qt key press as the one-character key the controls work with.
#include <QKeyEvent>

#include "editing/editKeys.h"

namespace quillet::editKeys {

inline QString fromEvent(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Home:
      return key(home);
    case Qt::Key_Enter:
      return key(enter);
    case Qt::Key_End:
      return key(end);
    case Qt::Key_Backspace:
      return key(backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return key(tab);
    case Qt::Key_PageUp:
      return key(pageUp);
    case Qt::Key_PageDown:
      return key(pageDown);
    case Qt::Key_Return:
      return key(returnKey);
    case Qt::Key_Escape:
      return key(escape);
    case Qt::Key_Left:
      return key(left);
    case Qt::Key_Right:
      return key(right);
    case Qt::Key_Up:
      return key(up);
    case Qt::Key_Down:
      return key(down);
    case Qt::Key_Delete:
      return key(forwardDelete);
    default:
      return e.text();
  }
}

}  // namespace quillet::editKeys
