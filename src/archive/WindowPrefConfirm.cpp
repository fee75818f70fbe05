/*
 * Asks a yes or no question and can record that it need not be asked again. confirm shows the
 * message, blocks in exec, and afterwards combines the ok flag with the tick box to decide whether
 * to write the setting. Callers can go through ask(), which holds a replaceable function; its
 * initial one builds a dialog for each question.
 */
#include "archive/WindowPrefConfirm.h"

#include <QKeyEvent>

#include "core/betaStuff.h"
#include "core/preferences.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowPrefConfirm::WindowPrefConfirm(preferences& prefs, QWidget* parent)
    : QDialog(parent), prefs(prefs) {
  setWindowTitle(QStringLiteral("Confirm"));
  setModal(true);
  message_txt = new QLabel;
  // Plain text shows characters such as "<" as they are, where the label would otherwise look for
  // markup.
  message_txt->setTextFormat(Qt::PlainText);
  dontshow_chk = new QCheckBox(QStringLiteral("Don't show again"));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(461, 107));
  layout->add(message_txt, {20, 20, 421, 20}, L::lockLeft | L::lockRight | L::lockTop);
  layout->add(dontshow_chk, {20, 67, 142, 20}, L::lockLeft | L::lockBottom);
  layout->add(cancel_but, {291, 67, 69, 20}, L::lockRight | L::lockBottom);
  layout->add(ok_but, {372, 67, 69, 20}, L::lockRight | L::lockBottom);
  setMinimumSize(layout->grown(QSize(64, 64)));

  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { ok_but_Action(); }));
  connect(cancel_but, &QPushButton::clicked, this,
          betaStuff::guardedSlot([this] { cancel_but_Action(); }));
}

void WindowPrefConfirm::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    // Escape is not bound to Cancel: the question waits for an answer.
    if (event->key() == Qt::Key_Escape) {
      // QDialog's own handler would reject the dialog on Escape, so it is not reached; other keys
      // are passed on, and Return still presses the default button.
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}

void WindowPrefConfirm::ok_but_Action() {
  ok = true;
  done(QDialog::Accepted);
}

void WindowPrefConfirm::cancel_but_Action() { done(QDialog::Rejected); }

bool WindowPrefConfirm::confirm(const QString& key, const QString& message) {
  message_txt->setText(message);
  exec();
  // Both are needed: Cancel with the box ticked leaves the setting as it was, so the question
  // comes again.
  if (ok && dontshow_chk->isChecked()) {
    prefs.set(key, variant(false));
    prefs.save();
  }
  close();
  return ok;
}

// Returns a reference to one static function object, so assigning through it changes the answer
// for later callers until it is assigned again.
WindowPrefConfirm::asker& WindowPrefConfirm::ask() {
  static asker current = [](preferences& prefs, const QString& key, const QString& message,
                            QWidget* parent) {
    WindowPrefConfirm dialog(prefs, parent);
    return dialog.confirm(key, message);
  };
  return current;
}

}  // namespace quillet
