#pragma once
// Answers "Hide and Lock" while no password is in use: "Please set up a password to use this
// feature", with OK (which goes on to the name-and-password window) and Cancel. Escape does not
// press Cancel; the close box answers like it.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace quillet {

class WindowNeedPassword : public QDialog {
 public:
  explicit WindowNeedPassword(const QPixmap& logo = QPixmap(), QWidget* parent = nullptr);

  // Shows the dialog modally; true when it closed by OK.
  bool init();

  QLabel* Canvas1 = nullptr;
  QLabel* StaticText1 = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool ok = false;
};

}  // namespace quillet
