/*
 * Builds a small modal prompt and turns the way it is closed into a yes or no. The OK slot sets a
 * flag and accepts; init clears that flag, runs the dialog and returns the flag, so a close by any
 * other path yields false.
 */
#include "users/WindowNeedPassword.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/betaStuff.h"
#include "users/logoDialog.h"
#include "widgets/anchorLayout.h"

namespace quillet {

WindowNeedPassword::WindowNeedPassword(const QPixmap& logo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  auto* layout = logoDialog::lay(*this, QStringLiteral("Quillet"), QSize(299, 123), logo,
                                 QRect(20, 11, 64, 64), Canvas1);
  StaticText1 = new QLabel(QStringLiteral("Please set up a password to use this feature"));
  StaticText1->setWordWrap(true);
  layout->add(StaticText1, QRect(106, 25, 168, 38));
  cancel_but = new QPushButton(QStringLiteral("Cancel"));
  cancel_but->setAutoDefault(false);
  layout->add(cancel_but, QRect(129, 83, 69, 20));
  ok_but = new QPushButton(QStringLiteral("OK"));
  ok_but->setDefault(true);
  layout->add(ok_but, QRect(210, 83, 69, 20));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_but, &QPushButton::clicked, this, betaStuff::guardedSlot([this] {
            // Set before accept(), which ends the exec() in init; init reads this flag, not exec's
            // result.
            ok = true;
            accept();
          }));
  connect(cancel_but, &QPushButton::clicked, this, &QDialog::reject);
}

bool WindowNeedPassword::init() {
  // Cleared at the start of a run, so that an earlier OK on the same object cannot answer this
  // one.
  ok = false;
  exec();
  close();
  return ok;
}

void WindowNeedPassword::keyPressEvent(QKeyEvent* event) {
  betaStuff::guarded([&] {
    // Cancel is not the cancel button here: Escape does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      return;
    }
    // Return has to get here: the base class presses the default button, OK.
    QDialog::keyPressEvent(event);
  });
}

}  // namespace quillet
