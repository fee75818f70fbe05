#include "users/passwordField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace quillet {

passwordField::passwordField(QWidget* parent) : QLineEdit(parent) {
  setEchoMode(QLineEdit::Password);
  setContextMenuPolicy(Qt::NoContextMenu);
  setDragEnabled(false);
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;|]*")), this));
  connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

void passwordField::keyPressEvent(QKeyEvent* event) {
  // Undo would bring back a password the field was cleared of; copying would put it on the
  // clipboard, and cutting empties the field without even doing that.
  for (auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Copy, QKeySequence::Cut}) {
    if (event->matches(key)) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace quillet
