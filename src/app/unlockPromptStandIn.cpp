#include "app/unlockPromptStandIn.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/userIdentity.h"

namespace quillet {

// Stand-in until the unlock prompt exists.
unlockPromptStandIn::unlockPromptStandIn() {
  setWindowTitle(QStringLiteral("Quillet is locked"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter your password to unlock Quillet:"), this));
  password = new QLineEdit(this);
  // Password echo turns copying and cutting off; no undo keeps the typed text either.
  password->setEchoMode(QLineEdit::Password);
  password->setContextMenuPolicy(Qt::NoContextMenu);
  layout->addWidget(password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryPassword(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool unlockPromptStandIn::checkPassword(userIdentity& identity) {
  checking = &identity;
  password->clear();
  password->setFocus();
  const bool passed = exec() == QDialog::Accepted;
  password->clear();
  checking = nullptr;
  return passed;
}

void unlockPromptStandIn::tryPassword() {
  if (!checking || !ok->isEnabled()) return;
  if (checking->checkPassword(password->text())) {
    failures = 0;
    // Passed: a program locked when it last ended asks no more at the next launch.
    checking->setSave(QStringLiteral("onLaunchOnce"), false);
    accept();
    return;
  }
  password->clear();
  const int wait =
      std::min(longestWaitMilliseconds, firstWaitMilliseconds << std::min(failures, 5));
  ++failures;
  ok->setEnabled(false);
  QTimer::singleShot(wait, this, [this] { ok->setEnabled(true); });
}

}  // namespace quillet
