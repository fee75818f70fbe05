#pragma once
// The question before an action that a boolean setting can stop asking about: the message, OK,
// Cancel and "Don't show again". The caller reads the setting before it asks; OK with the box
// ticked turns the setting off and saves the settings, Cancel ignores the box. Escape does not
// press Cancel. Main thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace quillet {

class preferences;

class WindowPrefConfirm : public QDialog {
 public:
  explicit WindowPrefConfirm(preferences& prefs, QWidget* parent = nullptr);

  // Asks `message` modally over `parent`'s window; true on OK.
  bool confirm(const QString& key, const QString& message);
  void ok_but_Action();
  void cancel_but_Action();

  QLabel* message_txt = nullptr;
  QCheckBox* dontshow_chk = nullptr;
  QPushButton* cancel_but = nullptr;
  QPushButton* ok_but = nullptr;
  bool ok = false;

  // How the archive asks: a fresh dialog over `parent`; tests put their own answer here.
  using asker = std::function<bool(preferences& prefs, const QString& key, const QString& message,
                                   QWidget* parent)>;
  static asker& ask();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  preferences& prefs;
};

}  // namespace quillet
