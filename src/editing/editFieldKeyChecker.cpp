#include "editing/editFieldKeyChecker.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "editing/qtKeys.h"

namespace quillet {

editFieldKeyChecker::editFieldKeyChecker(QWidget* parent) : QLineEdit(parent) {
  setContextMenuPolicy(Qt::NoContextMenu);
}

bool editFieldKeyChecker::editPaste() { return !textOk(QGuiApplication::clipboard()->text()); }

void editFieldKeyChecker::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (editPaste()) return event->accept();
    return QLineEdit::keyPressEvent(event);
  }
  const QString key = editKeys::fromEvent(*event);
  if (event->modifiers() & Qt::ControlModifier) return QLineEdit::keyPressEvent(event);
  if (!key.isEmpty() && !textOk(key)) return event->accept();
  QLineEdit::keyPressEvent(event);
}

void editFieldKeyChecker::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && !textOk(event->commitString())) {
    QInputMethodEvent preeditOnly(event->preeditString(), event->attributes());
    return QLineEdit::inputMethodEvent(&preeditOnly);
  }
  QLineEdit::inputMethodEvent(event);
}

void editFieldKeyChecker::dropEvent(QDropEvent* event) {
  if (event->mimeData() && !textOk(event->mimeData()->text())) return event->ignore();
  QLineEdit::dropEvent(event);
}

void editFieldKeyChecker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton &&
      !textOk(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
    return event->accept();
  }
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace quillet
