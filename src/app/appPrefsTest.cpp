#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpSocket>
#include <QTimer>

#include "admin/WindowIPScanningList.h"
#include "admin/windowNetworking.h"
#include "app/QuilletMessenger.h"
#include "app/ZQhidingHandler.h"
#include "app/appMenuHandlers.h"
#include "app/appShellHosts.h"
#include "app/appTestSupport.h"
#include "app/quitSequence.h"
#include "archive/ZQfolders.h"
#include "core/TextAttributes.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/logger.h"
#include "core/startupItemsState.h"
#include "core/storedHash.h"
#include "directory/XJdestinationList.h"
#include "messages/XJenvelope.h"
#include "messages/XJmessage.h"
#include "messaging/XJmessengerServer.h"
#include "prefswindow/WIndowPrefs.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"

namespace quillet {
namespace {

using appTests::fakePlatform;
using appTests::startedApp;

std::shared_ptr<TextAttributes> style(const QString& font, int32_t size) {
  return std::make_shared<TextAttributes>(font, size);
}

struct switchCase {
  const char* key;
  QStringList journal;  // for true
  friend void PrintTo(const switchCase& c, std::ostream* os) { *os << c.key; }
};

class appPrefsSwitch : public ::testing::TestWithParam<switchCase> {};

TEST_P(appPrefsSwitch, mainSettingReachesTheWindows) {
  const switchCase c = GetParam();
  startedApp s;
  ASSERT_TRUE(s.started);
  s.archiveWindow();
  s.a->prefs->set(c.key, true);
  EXPECT_EQ(s.platform.journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    cases, appPrefsSwitch,
    ::testing::Values(switchCase{"sortlast", {"main.sortlast 1"}},
                      switchCase{"selectAllRecipients", {"main.selectAllRecipients 1"}},
                      switchCase{"showTimestamps", {"main.showTimestamps 1"}},
                      switchCase{"showRecipients", {"main.showRecipients 1"}},
                      switchCase{"showFunnies", {"main.showFunnies 1"}},
                      switchCase{"returnSends", {"main.returnSends 1"}},
                      switchCase{"copyWithStyle",
                                 {"main.copyWithStyle 1", "archive.copyWithStyle 1"}},
                      switchCase{"autoSpell", {"main.autoSpell 1"}}));

TEST(appPrefs, stylesRestyleTheFieldsTheyBelongTo) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.archiveWindow();
  auto& prefs = *s.a->prefs;
  prefs.set("styleMessageText", style("Times", 14));
  prefs.set("styleMessageList", style("Courier", 9));
  prefs.set("styleDestList", style("Helvetica", 10));
  EXPECT_EQ(s.platform.journal,
            QStringList({"main.messageTextStyle Times/14", "archive.messageTextStyle Times/14",
                         "archive.messageListStyle Courier/9", "main.destListStyle Helvetica/10"}));

  // The header, link and misspelling styles change the runs that carry the old style.
  prefs.set("styleHeader", style("Header", 11));
  prefs.set("styleHeader", style("Header", 12));
  prefs.set("styleWebLink", style("Link", 11));
  prefs.set("styleSpellError", style("Spell", 11));
  const QStringList after = s.platform.journal.mid(4);
  ASSERT_EQ(after.size(), 7);
  EXPECT_EQ(after[2], "main.replaceTranscript Header/11 > Header/12");
  EXPECT_EQ(after[3], "archive.replaceTranscript Header/11 > Header/12");
  EXPECT_TRUE(after[4].endsWith("> Link/11"));
  EXPECT_TRUE(after[6].startsWith("main.replaceSpellError"));
}

TEST(appPrefs, anArchiveWindowMadeLaterHasTheStylesOfItsTime) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& prefs = *s.a->prefs;
  prefs.set("styleMessageText", style("Times", 14));
  prefs.set("styleMessageList", style("Courier", 9));
  prefs.set("copyWithStyle", false);
  s.platform.journal.clear();
  s.a->archivesWindow();
  EXPECT_EQ(s.platform.journal,
            QStringList({"makeArchiveWindow", "archive.messageTextStyle Times/14",
                         "archive.messageListStyle Courier/9", "archive.copyWithStyle 0"}));
}

TEST(appPrefs, listenPortRestartsListeningAndWaitsForTheScanBeforeDiscovery) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->startBonjourAfterScan = false;
  // Holds the scan back, so that the flag is seen before any scan could end.
  auto* scanHost = s.a->messenger->scanHost;
  s.a->messenger->scanHost = nullptr;
  const int32_t port = appTests::freePort();
  s.a->networking->set("listenPort", port);
  EXPECT_EQ(s.a->node->port, port);
  EXPECT_EQ(s.a->server->port, port);
  EXPECT_TRUE(s.a->startBonjourAfterScan);
  QTcpSocket socket;
  socket.connectToHost(appTests::loopbackAddress, quint16(port));
  EXPECT_TRUE(socket.waitForConnected(2000));

  // The scan that ends next starts discovery once; later ones do not.
  s.a->XJmessengerClientNetworkScanFinished();
  EXPECT_FALSE(s.a->startBonjourAfterScan);
  // With its way to the network the change starts a scan (here one with nobody to ask).
  s.a->messenger->scanHost = scanHost;
  s.platform.journal.clear();
  const int32_t next = appTests::freePort();
  s.a->networking->set("listenPort", next);
  EXPECT_EQ(s.a->server->port, next);
  EXPECT_TRUE(s.platform.journal.contains("main.scanning 1"));
}

// A networking key set to the value it has (OK in the networking window, a push) changes nothing
// that runs: the listener keeps its connections and no scan starts; a server stays one, and a
// peer that serves no one does not forget the users it knows.
TEST(appPrefs, anUnchangedNetworkingValueLeavesTheRunningSystemAlone) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->startBonjourAfterScan = false;
  auto& node = *s.a->node;
  auto& users = *node.destinations;
  std::shared_ptr<XJdestination> made;
  users.makeIfNotDefined("gamma", made, "linux", "5", "", 1.0);
  const int32_t port = node.port;
  QTcpSocket socket;
  socket.connectToHost(appTests::loopbackAddress, quint16(port));
  ASSERT_TRUE(socket.waitForConnected(2000));

  for (const variant& same : {variant(port), variant(double(port))})
    s.a->networking->set("listenPort", same);
  s.a->networking->set("server", false);
  EXPECT_EQ(s.a->server->port, port);
  EXPECT_FALSE(s.a->startBonjourAfterScan);
  EXPECT_TRUE(s.platform.journal.isEmpty()) << s.platform.journal.join('|').toStdString();
  EXPECT_TRUE(users.get("gamma").isObject());
  EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);

  s.a->networking->set("server", true);
  s.a->networking->set("server", true);
  EXPECT_TRUE(node.myFlags.contains('s'));
  EXPECT_TRUE(users.get("gamma").isObject());
}

// The server box of the networking window turned on and off again and confirmed: the role was
// off and stays off, and the directory keeps its users.
TEST(appPrefs, serverBoxOnAndOffInTheNetworkingWindowKeepsTheDirectory) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& users = *s.a->node->destinations;
  std::shared_ptr<XJdestination> made;
  users.makeIfNotDefined("gamma", made, "linux", "5", "", 1.0);
  s.a->hosts->showNetworking();
  windowNetworking* w = s.a->hosts->openNetworkingWindow();
  ASSERT_TRUE(w);
  w->server_chk->click();
  w->server_chk->click();
  w->ok_but->click();
  EXPECT_FALSE(s.a->hosts->openNetworkingWindow());
  EXPECT_FALSE(s.a->node->myFlags.contains('s'));
  EXPECT_TRUE(users.get("gamma").isObject());
  EXPECT_EQ(s.a->networking->get("server"), variant(false));
}

// One window at a time: the command brings the open one back with what is pending in it; once
// closed, the next one loads the store afresh.
TEST(appPrefs, networkingCommandShowsTheOneWindow) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->hosts->showNetworking();
  windowNetworking* first = s.a->hosts->openNetworkingWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  first->listenPort_txt->setText("5000");
  s.a->hosts->showNetworking();
  EXPECT_EQ(s.a->hosts->openNetworkingWindow(), first);
  EXPECT_EQ(first->listenPort_txt->text(), "5000");
  first->cancel_but->click();
  s.a->hosts->showNetworking();
  windowNetworking* second = s.a->hosts->openNetworkingWindow();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->listenPort_txt->text(), QString::number(s.a->node->port));
}

// The networking window runs the program's scan address list: from Edit Scan List, or when TCP/IP
// scanning is turned on with no ranges yet.
TEST(appPrefs, networkingWindowEditsTheScanListInItsDialog) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->hosts->showNetworking();
  windowNetworking* w = s.a->hosts->openNetworkingWindow();
  ASSERT_TRUE(w);
  // The dialog runs modally: it is answered from inside its own loop.
  int shown = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* list = dynamic_cast<WindowIPScanningList*>(QApplication::activeModalWidget())) {
      ++shown;
      list->cancel_but->click();
    }
  });
  answer.start(20);
  if (w->editScanList_but->isEnabled())
    w->editScanList_but->click();
  else
    w->useIPscanning_chk->click();
  EXPECT_EQ(shown, 1);
  answer.stop();
  w->cancel_but->click();
}

TEST(appPrefs, serverRoleSetsTheFlagOnceAndDroppingItForgetsTheUsers) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& node = *s.a->node;
  auto& users = *node.destinations;
  std::shared_ptr<XJdestination> made;
  users.makeIfNotDefined("gamma", made, "linux", "5", "", 1.0);
  ASSERT_TRUE(users.get("gamma").isObject());

  s.a->networking->set("server", true);
  s.a->networking->set("server", true);
  EXPECT_EQ(node.myFlags.count('s'), 1);
  EXPECT_TRUE(users.get("gamma").isObject());

  s.a->networking->set("server", false);
  EXPECT_FALSE(node.myFlags.contains('s'));
  EXPECT_TRUE(users.get("gamma").isNil());
  EXPECT_TRUE(users.get("alpha").isObject());
}

TEST(appPrefs, routingSettingsReachTheMessenger) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& m = *s.a->messenger;
  s.a->networking->set("routing", "srv");
  EXPECT_TRUE(m.routingTable);
  s.a->networking->set("routing", "");
  EXPECT_FALSE(m.routingTable);
  s.a->networking->set("directToServer", true);
  EXPECT_TRUE(m.directToServer);
  s.a->networking->set("maxHops", 3);
  EXPECT_EQ(m.maxHopCount, 3);
}

TEST(appPrefs, ownNameChangeRenamesTheNodeAndTheIdentity) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->identity->set("name", "omega");
  EXPECT_EQ(s.a->node->myname, "omega");
  EXPECT_EQ(s.a->identity->get("name").toString(), "omega");
  EXPECT_TRUE(s.a->node->destinations->get("omega").isObject());
}

TEST(appPrefs, newPasswordUnlocksFromThenOn) {
  startedApp s;
  ASSERT_TRUE(s.started);
  ASSERT_TRUE(s.a->myHidingHandler);
  ASSERT_TRUE(s.a->identity->setPassword("secret"));
  EXPECT_EQ(s.a->myHidingHandler->password, s.a->identity->get("password").toString());
  EXPECT_FALSE(s.a->myHidingHandler->password.isEmpty());
}

TEST(appPrefs, udpAndDiscoverySwitchesReachTheServer) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->networking->set("useUDPscan", true);
  EXPECT_TRUE(s.a->server->useUDP);
  s.a->networking->set("useUDPscan", false);
  EXPECT_FALSE(s.a->server->useUDP);
  s.a->networking->set("useBonjour", false);
  EXPECT_FALSE(s.a->server->useBonjour);
}

struct trashCase {
  int32_t value;
  const char* shown;
  QStringList journal;
  friend void PrintTo(const trashCase& c, std::ostream* os) { *os << c.value << c.shown; }
};

class appPrefsTrash : public ::testing::TestWithParam<trashCase> {};

TEST_P(appPrefsTrash, trashOptionsRebuildTheFolderMenus) {
  const trashCase c = GetParam();
  startedApp s;
  ASSERT_TRUE(s.started);
  s.archiveWindow().caption = c.shown;
  s.a->prefs->set("trashOptions", c.value);
  EXPECT_EQ(s.platform.journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    cases, appPrefsTrash,
    ::testing::Values(trashCase{24, "Trash", {"archive.setupFoldersMenus Trash"}},
                      trashCase{0, "In", {"archive.setupFoldersMenus In", "archive.emptyTrash"}},
                      trashCase{0,
                                "Trash",
                                {"archive.setupFoldersMenus Trash", "archive.emptyTrash",
                                 "archive.load In"}}));

// What lies in the Trash goes as the setting says whether or not the archive window was made:
// at once when the Trash is turned off, at the quit when it is emptied at every quit.
TEST(appPrefs, theTrashIsEmptiedWithoutAnArchiveWindow) {
  for (const bool atQuit : {false, true}) {
    SCOPED_TRACE(atQuit ? "at quit" : "turned off");
    startedApp s;
    ASSERT_TRUE(s.started);
    auto& messenger = *s.a->messenger;
    for (const auto& [id, folder] : {std::pair{"1", ZQfolders::kTrash}, std::pair{"2", 1}}) {
      auto m =
          std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", "beta"}, "alpha");
      m->set("id", QString(id));
      m->set("text", QString("words"));
      messenger.messages->set(id, variant(m));
      messenger.envelopes->set(id, variant(std::make_shared<XJenvelope>(*m, "s", folder, false)));
    }
    if (atQuit) {
      s.a->prefs->set("trashOptions", -1);
      EXPECT_TRUE(messenger.envelopes->defined("1"));
      EXPECT_FALSE(s.a->quitter->quitRequest(true));
      s.a->setQuitting(false);
    } else {
      s.a->prefs->set("trashOptions", 0);
    }
    EXPECT_FALSE(s.platform.journal.contains("makeArchiveWindow"));
    EXPECT_FALSE(messenger.envelopes->defined("1"));
    EXPECT_TRUE(messenger.envelopes->defined("2"));
  }
}

TEST(appPrefs, startupStateFollowsTheDesktopAutostart) {
  startedApp s;
  ASSERT_TRUE(s.started);
  const QString entry = s.platform.folder.filePath("config/autostart/quillet5.desktop");
  s.a->prefs->set("startupState", std::make_shared<startupItemsState>(true, false));
  EXPECT_TRUE(QFile::exists(entry));
  s.a->prefs->set("startupState", std::make_shared<startupItemsState>(false, false));
  EXPECT_FALSE(QFile::exists(entry));
}

// The Preferences command opens the window at the tab it was closed on; a factory reset of
// every key leaves the identity file's password and takes the logger to the factory level at OK.
TEST(appPrefs, thePreferencesWindowOpensWhereItClosedAndResetsTheLogLevel) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->prefs->set("logLevel", int32_t{6});
  EXPECT_EQ(s.a->theLog->logLevel, 6);
  const QString identityPass = s.a->prefs->get("identityPass").toString();
  s.a->menuHandlers->EditPrefs_Action();
  QPointer<WIndowPrefs> w = WIndowPrefs::current();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
  w->TabPanel1->setCurrentIndex(WIndowPrefs::colorTab);
  w->cancel_but_Action();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());

  s.a->menuHandlers->EditPrefs_Action();
  w = WIndowPrefs::current();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TabPanel1->currentIndex(), WIndowPrefs::colorTab);
  s.a->prefs->set("identityPass", QStringLiteral("not the factory one"));
  w->keyboardState = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
  w->factory_but_Action();
  EXPECT_EQ(s.a->theLog->logLevel, 6);  // nothing before OK
  w->ok_but_Action();
  EXPECT_EQ(s.a->theLog->logLevel, 4);
  EXPECT_EQ(s.a->prefs->get("identityPass").toString(), "not the factory one");
  s.a->prefs->set("identityPass", identityPass);
}

TEST(appPrefs, keysWithoutReactionAndMissingWindowsDoNothing) {
  fakePlatform platform;
  app a(platform);
  // Nothing made yet: no window, node or server to touch.
  for (const char* key : {"showFunnies", "styleHeader", "trashOptions", "listenPort", "server",
                          "useBonjour", "unknownKey"})
    a.prefChanged(key, true, false);
  EXPECT_TRUE(platform.journal.isEmpty());
}

}  // namespace
}  // namespace quillet
