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
      break;
  }
  // With Control held the platform gives a control character (Ctrl+H is a backspace, Ctrl+K a
  // Page Up code): the key is the character on the key instead.
  const QString text = e.text();
  if ((e.modifiers() & Qt::ControlModifier) && e.key() >= 0x20 && e.key() < 0x7f &&
      (text.isEmpty() || text.at(0) < QChar(0x20) || text.at(0) == QChar(0x7f))) {
    return QString(QChar(e.key())).toLower();
  }
  return text;
}

// The digit on the key pressed, whatever Shift makes of it (Shift+1 is "!" on many layouts), or
// -1 for a key that bears none. X and Wayland number the keys of the top row 10 to 19 (1 to 9,
// then 0).
inline int digitOf(const QKeyEvent& e) {
  if (e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9) return e.key() - Qt::Key_0;
  const quint32 code = e.nativeScanCode();
  if (code >= 10 && code <= 19) return int(code - 9) % 10;
  return -1;
}

// The clipboard keys of this platform that are not the Edit menu's command keys.
enum class clipboardKey { none, cut, copy, paste };

inline clipboardKey clipboardKeyOf(const QKeyEvent& e) {
  const Qt::KeyboardModifiers held = e.modifiers() & ~Qt::KeypadModifier;
  if (e.key() == Qt::Key_Delete && held == Qt::ShiftModifier) return clipboardKey::cut;
  if (e.key() == Qt::Key_Insert && held == Qt::ControlModifier) return clipboardKey::copy;
  if (e.key() == Qt::Key_Insert && held == Qt::ShiftModifier) return clipboardKey::paste;
  return clipboardKey::none;
}

}  // namespace quillet::editKeys
