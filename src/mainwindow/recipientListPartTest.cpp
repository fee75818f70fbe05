/*
 * Runs a whole WindowMain over a test host with a directory, so keys, menus and sends pass through
 * the window and its recipient list together. The fixture gives the groups pop-up a fake menu that
 * picks the entry a test has set. One test stands apart and builds its own window to watch the
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "editing/editFieldUndoable.h"
#include "editing/typeAhead.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/directoryTestHost.h"
#include "mainwindow/mainWindowTestHost.h"
#include "mainwindow/recipientListPart.h"
#include "mainwindow/testRecipientList.h"
#include "messages/XJmessage.h"
#include "widgets/bevelPopUp.h"

namespace quillet {
namespace {

class recipientListPartTest : public ::testing::Test {
 protected:
  recipientListPartTest() { window.groups_bvb->presenter = &menus; }

  // Declared before the window, which refers to it and so must be destroyed first.
  directoryHost host;
  WindowMain window{host};
  fakeMenuPresenter menus;
};

TEST_F(recipientListPartTest, TypingPicksRecipientsAndReturnSendsOnceThereIsText) {
  QWidget* list = window.dests_lb;
  list->setFocus();
  QTest::keyClick(list, Qt::Key_G);
  EXPECT_EQ(window.recipients().selectedNames(), QStringList{"gamma"});
  EXPECT_EQ(window.destGuessField->guessText, "amma");
  // There is no text to send yet, so this Return commits the guess and empties the strip.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(window.destGuessField->knownText, "");
  EXPECT_FALSE(window.isNewMessage([] {
    auto m = std::make_shared<XJmessage>();
    m->set(QStringLiteral("orig"), QStringLiteral("Gamma"));
    return m;
  }()));

  window.outBox->setPlainText(QStringLiteral("hello"));
  window.setReturnKeySends(true);
  // A guess selects exactly the name it matches, so "b" replaces gamma and the message goes to
  // beta alone.
  QTest::keyClick(list, Qt::Key_B);
  QTest::keyClick(list, Qt::Key_Return);  // sends; the typed name is not committed
  ASSERT_EQ(host.sends.size(), 1u);
  EXPECT_EQ(host.sends[0].recipients, QStringList{"beta"});
}

// The window over the program's own directory leaves nothing in the temporary folder: a folder made
// there at every start stayed behind whenever the program was killed.
TEST(recipientListPartFolders, NoTemporaryFolderBesideTheHostsDirectory) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QByteArray saved = qgetenv("TMPDIR");
  // Kept apart from the value, because qgetenv returns an empty array both for an unset variable
  // and for an empty one.
  const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temporary.path()));
  QStringList made;
  {
    const QDir folder(temporary.path());
    const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    directoryHost host;
    // Listed after the host is made, so that only entries added by the window count.
    const QStringList before = folder.entryList(entries);
    WindowMain window{host};
    for (const QString& entry : folder.entryList(entries))
      if (!before.contains(entry)) made << entry;
  }
  if (wasSet)
    qputenv("TMPDIR", saved);
  else
    qunsetenv("TMPDIR");
  EXPECT_TRUE(made.isEmpty()) << made.join(' ').toStdString();
}

TEST_F(recipientListPartTest, GroupsFromTheStoreAndTheEditor) {
  host.groups().set(QStringLiteral("Team"), QStringLiteral("beta;gamma;nobody"));
  // Separators count as positions: "All" is 0, "Team" 2 and "Edit Groups…" 4. The member "nobody"
  // has no row and is passed over.
  menus.position = 2;
  window.groups_bvb->Event_MouseDown(0, 0);
  EXPECT_EQ(menus.shown, (QStringList{"All", "-", "Team", "-", "Edit Groups…"}));
  EXPECT_EQ(window.recipients().selectedNames(), (QStringList{"beta", "gamma"}));
  menus.position = 4;
  window.groups_bvb->Event_MouseDown(0, 0);
  EXPECT_EQ(host.editorShown, 1);
  window.clearMainWindowSetup();
  EXPECT_TRUE(window.recipients().selectedNames().isEmpty());
}

}  // namespace
}  // namespace quillet
