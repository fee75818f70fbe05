#pragma once
// How the program shows a bug, wherever it was caught: a modal box with the exception reporter's
// text (its kind, where, and what it said) and Quit (Return or Escape). A bug leaves nothing
// sound to go on with, so the box offers no way on: once it closes, the reporter ends the
// program.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace quillet {

class WindowXJInternalError : public QDialog {
 public:
  explicit WindowXJInternalError(QWidget* parent = nullptr);

  // Shows "Internal Error: " and `text` modally; returns once Quit was pressed. A new box each
  // time.
  static void show(const QString& text);
  void init(const QString& text);

  void quit_but_Action();

  QLabel* Canvas1;
  QLabel* StaticText1;
  QLabel* error_txt;
  QPushButton* quit_but;

 protected:
  void reject() override { quit_but_Action(); }
};

}  // namespace quillet
