#pragma once
// The last resort for an unexpected error that no handler caught: a modal box naming its kind,
// with Continue (Return) and Quit (Escape).
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace quillet {

class WindowXJInternalError : public QDialog {
 public:
  explicit WindowXJInternalError(QWidget* parent = nullptr);

  // Shows "Internal Error: " and `text` modally; returns once a button was pressed. A new box
  // each time.
  static void show(const QString& text);
  void init(const QString& text);

  void continue_but_Action();
  void quit_but_Action();

  QLabel* Canvas1;
  QLabel* StaticText1;
  QLabel* error_txt;
  QPushButton* continue_but;
  QPushButton* quit_but;

  // Asks the program to end; QCoreApplication::quit by default, a fake in tests.
  static std::function<void()>& quitApplication();

 protected:
  void reject() override { quit_but_Action(); }
};

}  // namespace quillet
