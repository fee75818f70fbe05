// The application's small utilities: the name check, the cipher factory, the time units and the
// web link under the caret.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "app/appUtilities.h"
#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/ui/uiTestApp.h"
#include "directory/testDestinationList.h"
#include "transport/XJencryption.h"

namespace quillet {
namespace {

// Runs one table against a list holding "Me" and "Ann Lee", with "Me" as the user's own name, and
// checks both the verdict and the alert text.
TEST(appUtilities, validateName) {
  uiTestApp();  // before the list's fixture, which would make a plain core application
  destinationListTest fixture;
  auto list = fixture.makeList();
  std::shared_ptr<XJdestination> dest;
  list->makeIfNotDefined("Me", dest, "", "", "", fixture.clock);
  list->makeIfNotDefined("Ann Lee", dest, "", "", "", fixture.clock);
  QStringList shown;
  // Records each alert and answers it at once, so no dialog waits for a click.
  auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    shown << r.message;
    return 1;
  });
  struct row {
    const char* name;
    bool withList, ok;
    const char* alert;
  };
  for (const row& r : {
           row{"ann lee", true, false, "That name is already in use."},
           row{"Me", true, false, "That name is already in use."},  // own name as listed
           row{"ME", true, true, ""},                               // own name, other case
           row{"Bob O'Neil-Smith, Jr.", true, true, ""}, row{"", true, true, ""},
           row{"Zoë", true, false, "Invalid name."}, row{"a/b", false, false, "Invalid name."},
           row{"ann lee", false, true, ""},  // before the node exists only the characters count
       }) {
    // Emptied per row, so that value(0) below is this row's alert; with none shown it gives a null
    // string, which equals the expected "".
    shown.clear();
    EXPECT_EQ(appUtilities::validateName(r.withList ? list.get() : nullptr, "Me", r.name, true),
              r.ok)
        << r.name;
    EXPECT_EQ(shown.value(0), QString(r.alert)) << r.name;
  }
  // All 64 letters pass the character search, so this refusal comes from
  // nameRules::isValidUserName.
  EXPECT_FALSE(appUtilities::validateName(nullptr, "Me", QString(64, 'a'), false));
  // Put back so that later tests don't call a lambda whose captured `shown` is gone.
  SystemAlerts::setAlertPresenter(previous);
}

TEST(appUtilities, cipherAndTimeUnits) {
  QString error;
  EXPECT_NE(appUtilities::XJnodeClientMakeCrypter("STD", error, "pass"), nullptr);
  EXPECT_TRUE(error.isEmpty());
  // An empty type gets no default cipher.
  EXPECT_EQ(appUtilities::XJnodeClientMakeCrypter("", error, "pass"), nullptr);
  EXPECT_EQ(error, "unknown encryption type");
  EXPECT_EQ(appUtilities::timeUnitsToSeconds(4), 2635200);
  EXPECT_EQ(appUtilities::timeUnitsToSeconds(5), 1);
  // 6 and -1 lie just outside the known codes 0 to 5, one on each side.
  EXPECT_EQ(appUtilities::timeUnitsToSeconds(6), 0);
  EXPECT_EQ(appUtilities::timeUnitsToSeconds(-1), 0);
  double hours = 0;
  // One number checks two things: a folder other than 3 would leave -1, and no call at all leaves
  // 0.
  auto remember = [&](double h, int32_t folder) { hours = folder == 3 ? h : -1; };
  appUtilities::autoDeleteOldMail(-1, remember);
  EXPECT_EQ(hours, 0);
  appUtilities::autoDeleteOldMail(24, remember);
  EXPECT_EQ(hours, 24);
}

TEST(appUtilities, linksOpenOnlyForWebAndMailAddresses) {
  EXPECT_EQ(appUtilities::linkURL("www.example.org/x").toString(), "http://www.example.org/x");
  EXPECT_EQ(appUtilities::linkURL("ann@example.org").toString(), "mailto:ann@example.org");
  EXPECT_EQ(appUtilities::linkURL("https://example.org").toString(), "https://example.org");
  // "/bin/sh" fails for having no scheme, the others for having one that is not on the list.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "/bin/sh", "smb://x"})
    EXPECT_FALSE(appUtilities::linkURL(refused).isValid()) << refused;
}

TEST(appUtilities, showSelectedURLSelectsTheWholeLink) {
  uiTestApp();
  TextAttributes link;
  // Must equal the foreground colour set below, because a link is recognised by underline and
  // colour together.
  link.theColor = {0, 0, 255};
  QTextEdit field;
  QTextCursor c(field.document());
  c.insertText("see ");
  QTextCharFormat linkFormat;
  linkFormat.setForeground(QColor(0, 0, 255));
  linkFormat.setFontUnderline(true);
  c.insertText("www.example.org", linkFormat);
  // The explicit plain format ends the link; without it the cursor would go on inserting in the
  // link's style.
  c.insertText(" now", QTextCharFormat());
  QStringList opened;
  auto open = [&](const QUrl& u) { opened << u.toString(); };

  QTextCursor caret(field.document());
  // From 8 the search walks back to 4 and forward to 19, which selects exactly the 15 characters
  // of the link.
  caret.setPosition(8);  // inside the link
  field.setTextCursor(caret);
  EXPECT_TRUE(appUtilities::showSelectedURL(&field, link, open));
  EXPECT_EQ(field.textCursor().selectedText(), "www.example.org");
  EXPECT_EQ(opened, QStringList({"http://www.example.org"}));

  caret.setPosition(1);  // plain text
  field.setTextCursor(caret);
  EXPECT_FALSE(appUtilities::showSelectedURL(&field, link, open));
  // Here the caret is at 23, equal to the text's length, so the call returns before any style is
  // looked at.
  caret.movePosition(QTextCursor::End);  // the very end, even right after a link
  field.setTextCursor(caret);
  EXPECT_FALSE(appUtilities::showSelectedURL(&field, link, open));
  // Still the one address from the first call: neither refused call reached the opener.
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace quillet
