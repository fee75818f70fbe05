#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/namePasswordStandIn.h"
#include "core/ui/uiTestApp.h"
#include "core/userIdentity.h"

namespace quillet {
namespace {

// Fills the dialog's fields in their order (name, password, again) and its first check box (the
// lock), then presses OK.
void answer(const QString& name, const QString& password, bool use) {
  whenModalShows([=](QWidget* dialog) {
    const auto fields = dialog->findChildren<QLineEdit*>();
    fields[0]->setText(name);
    fields[1]->setText(password);
    fields[2]->setText(password);
    dialog->findChildren<QCheckBox*>()[0]->setChecked(use);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
}

TEST(namePasswordStandIn, setsAndRemovesTheLockPasswordWithoutStoringIt) {
  uiTestApp();
  QTemporaryDir folder;
  userIdentity identity(folder.path(), [](QString& n, const QString&) {
    n = "alpha";
    return true;
  });
  QStringList names;
  namePasswordStandIn dialog(identity, [&names](const QString& n) {
    names << n;
    return true;
  });

  answer("omega", "secret", true);
  ASSERT_TRUE(dialog.init());
  EXPECT_EQ(identity.get("name").toString(), "omega");
  EXPECT_EQ(names, QStringList({"omega"}));
  EXPECT_TRUE(identity.get("usePassword").toBool());
  EXPECT_NE(identity.get("password").toString(), "secret");
  EXPECT_TRUE(identity.checkPassword("secret"));

  // Empty password fields keep the stored one; turning the lock off removes it.
  answer("omega", "", false);
  ASSERT_TRUE(dialog.init());
  EXPECT_FALSE(identity.get("usePassword").toBool());
  EXPECT_TRUE(identity.get("password").toString().isEmpty());
  EXPECT_EQ(names.size(), 1);
}

}  // namespace
}  // namespace quillet
