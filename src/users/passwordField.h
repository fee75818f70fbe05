#pragma once
// A one-line field for a lock password. What is typed shows as bullets and never leaves the
// field: it offers no copy, cut, drag, undo or redo, and no context menu that would. Like every
// name and password field it refuses ";" and "|", typed or pasted (a paste holding either is
// refused whole).
#include <QLineEdit>

namespace quillet {

class passwordField : public QLineEdit {
 public:
  explicit passwordField(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillet
