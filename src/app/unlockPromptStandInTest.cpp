/*
 * Checks, by arming an answer before each blocking checkPassword call and then reading the flag
 * through a freshly opened identity, that "onLaunchOnce" survives a cancelled prompt and is
 * cleared on disk once the right password is accepted.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/unlockPromptStandIn.h"
#include "core/ui/uiTestApp.h"
#include "core/userIdentity.h"

namespace quillet {
namespace {

userIdentity openIdentity(const QString& folder) {
  return userIdentity(folder, [](QString& n, const QString&) {
    n = "alpha";
    return true;
  });
}

// Types `password` and presses the button.
void answer(const QString& password, QDialogButtonBox::StandardButton button) {
  whenModalShows([=](QWidget* dialog) {
    dialog->findChild<QLineEdit*>()->setText(password);
    dialog->findChild<QDialogButtonBox*>()->button(button)->click();
  });
}

TEST(unlockPromptStandIn, onlyTheRightPasswordEndsTheLockOfTheNextLaunch) {
  uiTestApp();
  QTemporaryDir folder;
  {
    // The block ends this identity before the folder is opened again, so the next one starts from
    // what was stored.
    userIdentity identity = openIdentity(folder.path());
    identity.setPassword("secret");
    identity.setSave("onLaunchOnce", true);
  }
  userIdentity identity = openIdentity(folder.path());
  unlockPromptStandIn prompt;

  // The password is right, but Cancel rejects the dialog without checking it, so the flag stays.
  answer("secret", QDialogButtonBox::Cancel);
  EXPECT_FALSE(prompt.checkPassword(identity));
  EXPECT_TRUE(openIdentity(folder.path()).get("onLaunchOnce").toBool());

  answer("secret", QDialogButtonBox::Ok);
  EXPECT_TRUE(prompt.checkPassword(identity));
  EXPECT_FALSE(openIdentity(folder.path()).get("onLaunchOnce").toBool());
}

}  // namespace
}  // namespace quillet
