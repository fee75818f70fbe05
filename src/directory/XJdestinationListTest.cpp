#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <functional>

#include "core/fakeTickClock.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "directory/destinationStuff.h"
#include "directory/testDestinationList.h"

namespace quillet {
namespace {

struct hello {
  QString name, platform, version, flags;
};

class XJdestinationListTest : public ::testing::Test, public destinationListTest {
 protected:
  // A list on `ticks` holding its own record and "User 1" on, up to the most names it holds;
  // those for which `answered` is true have answered a ping.
  std::unique_ptr<countingList> fullList(fakeTickClock& ticks,
                                         const std::function<bool(int32_t)>& answered) {
    auto list = makeList();
    list->clock = &ticks;
    list->setDefault(true);
    for (int32_t i = 1; i < XJdestinationList::maxNames; ++i) {
      const QString name = QString("User %1").arg(i);
      list->addTCPIP(hello{name, "linux", "5", ""}, "10.0.0.2", true);
      if (answered(i)) list->pingAnswered(name);
    }
    return list;
  }
};

TEST_F(XJdestinationListTest, writesTheListFileExactlyAndReadsItBack) {
  auto list = makeList();
  // A missing file is written at once, empty and for its owner alone.
  EXPECT_EQ(testFiles::readFile(path("Quillet 5 users")), "");
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5 users")), 0600);

  list->setDefault(true);
  list->addTCPIP(hello{"Ann Lee", "linux", "5.1", "s"}, "10.0.0.2", true);
  list->getDestination("Ann Lee")->userComments = "two\r\nlines";
  list->save();
  const color c = destinationStuff::XJNuserColorPickRandom(u"Ann Lee");
  const QByteArray expected =
      "Me\r\n"
      "oXJdest.Me\t\t\t127.0.0.1\t0\t0\t0\tlinux\t5.0\t3900000000\t\t\t1\t3900000000\r\n"
      "Ann Lee\r\n"
      "oXJdest.Ann Lee\t\ttwo\\\\nlines\t10.0.0.2\t" +
      QByteArray::number(c.r) + "\t" + QByteArray::number(c.g) + "\t" + QByteArray::number(c.b) +
      "\tlinux\t5.1\t3900000000\ts\t\t1\t3900000000\r\n";
  EXPECT_EQ(testFiles::readFile(path("Quillet 5 users")), expected);
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5 users")), 0600);

  list.reset();
  auto again = makeList();
  ASSERT_EQ(again->len(), 2);
  EXPECT_EQ(again->getDestination("ann lee")->userComments, "two\r\nlines");
  again->save();
  EXPECT_EQ(testFiles::readFile(path("Quillet 5 users")), expected);
}

TEST_F(XJdestinationListTest, loadingKeepsOnlyReadableDestinations) {
  testLog log;
  testFiles::writeFile(path("Quillet 5 users"),
                       "Good\r\noXJdest.Good\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t\r\n"
                       "Short\r\noXJdest.Short\t\t\r\n"
                       "Number\r\ni5\r\n"
                       "Bad\r\noXJdest.Bad;name\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t\r\n");
  auto list = makeList();
  EXPECT_EQ(list->len(), 1);
  EXPECT_TRUE(list->getDestination("Good"));
  EXPECT_EQ(log.lines().size(), 1);  // the name that breaks the rule
}

TEST_F(XJdestinationListTest, loadingChecksStoredNamesAsAPeersAreChecked) {
  // A list written by an older program or by hand: its names meet the rule a peer's name meets,
  // and a record must be stored under its own name.
  testLog log;
  auto record = [](const char* name) {
    return QByteArray("oXJdest.") + name + "\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t\r\n";
  };
  testFiles::writeFile(path("Quillet 5 users"),
                       "Good\r\n" + record("Good") + " Lead\r\n" + record("Lead") + "Trail \r\n" +
                           record("Trail") + "Rtl\u202E\r\n" + record("Rtl") + "Alias\r\n" +
                           record("Other") + "good2\r\n" + record("Good2"));
  auto list = makeList();
  QStringList names;
  list->keysAsStringList(names);
  EXPECT_EQ(names, (QStringList{"Good", "good2"}));
  const QStringList lines = log.lines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.at(0), "XJdestinationList\tRefused a stored entry of the name  Lead");
  EXPECT_TRUE(lines.at(3).contains("Alias holding the record of Other"));
}

TEST_F(XJdestinationListTest, firstHelloMakesARecordAndRefreshes) {
  auto list = makeList();
  list->addTCPIP(hello{"Ann", "linux", "5.1", "s"}, "10.0.0.2", true);
  auto d = list->getDestination("Ann");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->platform, "linux");
  EXPECT_EQ(d->version, "5.1");
  EXPECT_EQ(d->flags, "s");
  EXPECT_EQ(d->TCPIPdest.ipAddr, "10.0.0.2");
  EXPECT_TRUE(d->isAvailable());
  EXPECT_EQ(d->lastTimeSeenByMe, clock);
  EXPECT_EQ(d->lastTimeSeenByAnyone, clock);
  EXPECT_EQ(d->displayColor, destinationStuff::XJNuserColorPickRandom(u"Ann"));
  EXPECT_EQ(client.heard, QStringList{"refresh Ann"});
  EXPECT_EQ(list->saves, 0);  // the caller saves
}

TEST_F(XJdestinationListTest, marksChangeWithHelloAndBye) {
  auto list = makeList();
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.2", true);
  client.heard.clear();
  list->addTCPIP(hello{"Ann", "mac", "5.2", ""}, "10.0.0.2", true);
  EXPECT_TRUE(client.heard.isEmpty());
  EXPECT_EQ(list->getDestination("Ann")->version, "5.2");
  EXPECT_EQ(list->getDestination("Ann")->platform, "linux");  // the platform stays
  list->addTCPIP(hello{"Ann", "linux", "5.2", ""}, "10.0.0.2", false);
  list->addTCPIP(hello{"Ann", "linux", "5.2", ""}, "10.0.0.2", true);
  EXPECT_EQ(client.heard, (QStringList{"changed Ann 2", "changed Ann 1"}));
}

TEST_F(XJdestinationListTest, ourOwnRecordMovesOnlyForOurOwnAddressesAndMovesAreLogged) {
  testLog log(4);
  auto list = makeList();
  list->ownAddress = [](const QString& ip) { return ip == "127.0.0.1" || ip == "10.0.0.9"; };
  list->setDefault(true);
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.2", true);
  ASSERT_TRUE(log.lines().isEmpty());

  // A peer elsewhere that says it is us, in any spelling, changes nothing of our record.
  for (const char* claimed : {"Me", "ME"})
    list->addTCPIP(hello{claimed, "linux", "9.9", "s"}, "10.0.0.66", true);
  auto me = list->getDestination("Me");
  EXPECT_EQ(me->TCPIPdest.ipAddr, "127.0.0.1");
  EXPECT_EQ(me->version, "5.0");
  EXPECT_EQ(me->flags, "");
  EXPECT_TRUE(list->claimsOwnName("me", "10.0.0.66"));
  EXPECT_FALSE(list->claimsOwnName("Ann", "10.0.0.66"));
  EXPECT_FALSE(list->claimsOwnName("Me", "10.0.0.9"));
  // Our own address (the scanner's, a ping of ourselves) moves it.
  list->addTCPIP(hello{"Me", "linux", "5.0", ""}, "10.0.0.9", true);
  EXPECT_EQ(list->getDestination("Me")->TCPIPdest.ipAddr, "10.0.0.9");

  // A known peer at a new address: moved, and logged.
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.2", true);
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.3", true);
  EXPECT_EQ(list->getDestination("Ann")->TCPIPdest.ipAddr, "10.0.0.3");
  EXPECT_EQ(
      log.lines(),
      (QStringList{"XJdestinationList\tRefused news of our own name Me from 10.0.0.66",
                   "XJdestinationList\tRefused news of our own name ME from 10.0.0.66",
                   "XJdestinationList\tThe address of Me changed from 127.0.0.1 to 10.0.0.9",
                   "XJdestinationList\tThe address of Ann changed from 10.0.0.2 to 10.0.0.3"}));
}

TEST_F(XJdestinationListTest, newsOlderThanADeletionIsRefused) {
  auto list = makeList();
  const double T = 3800000000;
  list->delete_("Ann", T, true);
  EXPECT_TRUE(client.heard.isEmpty());  // no record: nobody told
  std::shared_ptr<XJdestination> dest;
  EXPECT_EQ(list->makeIfNotDefined("Ann", dest, "", "", "", T - 1), "prevDelete");
  EXPECT_FALSE(dest);
  EXPECT_TRUE(list->deletedNames->defined("Ann"));
  EXPECT_EQ(list->makeIfNotDefined("Ann", dest, "p", "v", "f", T), "new");
  ASSERT_TRUE(dest);
  EXPECT_EQ(dest->lastTimeSeenByAnyone, T);
  EXPECT_FALSE(dest->TCPIPdest.available);
  EXPECT_FALSE(list->deletedNames->defined("Ann"));
  EXPECT_EQ(list->makeIfNotDefined("Ann", dest, "", "", "", 0), "updated");

  // Without a touch the news has no time: any recorded deletion refuses it.
  list->delete_("Bob", 1, false);
  list->addTCPIP("Bob", "10.0.0.3", true, "", "", "", false);
  EXPECT_FALSE(list->defined("Bob"));
  list->addTCPIP("Bob", "10.0.0.3", true, "", "", "", true);
  EXPECT_TRUE(list->defined("Bob"));
}

TEST_F(XJdestinationListTest, deletionTimesFromPeersAreClampedToArrival) {
  auto list = makeList();
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.2", true);
  client.heard.clear();
  list->delete_("Ann", clock + 86400 * 365, true);  // a peer whose clock runs a year ahead
  EXPECT_EQ(client.heard, QStringList{"refresh "});
  EXPECT_EQ(list->deletedNames->get("Ann").toDouble(), clock);
  clock += 1;
  list->addTCPIP(hello{"Ann", "linux", "5.1", ""}, "10.0.0.2", true);
  EXPECT_TRUE(list->defined("Ann"));  // live again as soon as it is heard after the deletion
}

TEST_F(XJdestinationListTest, aPeerThatStopsServingLosesItsClients) {
  auto list = makeList();
  list->addTCPIP(hello{"Srv", "linux", "5", "s"}, "10.0.0.1", true);
  list->addTCPIP("Cli", "", false, "linux", "5", "", false);
  list->changeDataNoRefreshSave("Cli", "s", "Srv", "");
  list->changeDataNoRefreshSave("Me", "s", "Srv", "");  // not there: nothing
  list->addTCPIP(hello{"Srv", "linux", "5", "xs"}, "10.0.0.1", true);
  EXPECT_EQ(list->getDestination("Cli")->getData("s"), "Srv");
  EXPECT_FALSE(list->savePending());
  list->addTCPIP(hello{"Srv", "linux", "5", ""}, "10.0.0.1", true);
  EXPECT_EQ(list->getDestination("Cli")->getData("s"), "");
  EXPECT_TRUE(list->getDestination("Cli")->data->HasKey("s"));
  EXPECT_TRUE(list->savePending());
  EXPECT_EQ(list->getDestination("Srv")->flags, "");

  // A peer heard from directly is no longer reached through a server.
  list->addTCPIP("Cli", "10.0.0.5", true, "linux", "5", "", false);
  list->changeDataNoRefreshSave("Cli", "s", "Srv", "");
  list->addTCPIP("Cli", "10.0.0.5", true, "linux", "5", "", true);
  EXPECT_EQ(list->getDestination("Cli")->getData("s"), "");
}

// Whoever calls itself a server, heard from directly and not proven at its address, is handed
// on to be pinged: when first heard and when heard again, and at a new address after it proved
// itself at the old one. Never once proven there, nor on hearsay, a bye, or for our own name.
TEST_F(XJdestinationListTest, anUnprovenServerHeardDirectlyIsHandedOnToBeProven) {
  auto list = makeList();
  list->setDefault(true);
  QStringList heard;
  list->unprovenServerHeard = [&](const QString& name, const QString& ip) {
    heard << name + "@" + ip;
  };
  list->addTCPIP(hello{"Srv", "linux", "5", "s"}, "10.0.0.1", true);
  list->addTCPIP(hello{"Srv", "linux", "5", "s"}, "10.0.0.1", true);
  list->addTCPIP(hello{"Cli", "linux", "5", ""}, "10.0.0.2", true);
  list->addTCPIP("Far", "10.0.0.3", true, "linux", "5", "s", false);
  list->addTCPIP(hello{"Gone", "linux", "5", "s"}, "10.0.0.4", false);
  list->addTCPIP(hello{"Me", "linux", "5", "s"}, "127.0.0.1", true);
  EXPECT_EQ(heard, (QStringList{"Srv@10.0.0.1", "Srv@10.0.0.1"}));

  heard.clear();
  list->markPingAnswered("Srv", "10.0.0.1");
  list->addTCPIP(hello{"Srv", "linux", "5", "s"}, "10.0.0.1", true);
  EXPECT_TRUE(heard.isEmpty());
  list->addTCPIP(hello{"Srv", "linux", "5", "s"}, "10.0.0.9", true);
  EXPECT_EQ(heard, QStringList{"Srv@10.0.0.9"});
}

TEST_F(XJdestinationListTest, setUnavailableAndReset) {
  auto list = makeList();
  list->addTCPIP("NoIP", "", true, "", "", "", true);
  list->addTCPIP(hello{"Ann", "linux", "5", ""}, "10.0.0.2", true);
  client.heard.clear();
  list->setUnavailable("NoIP");  // marked but not isAvailable: saved, nobody told
  EXPECT_TRUE(list->savePending());
  EXPECT_TRUE(client.heard.isEmpty());
  list->setUnavailable("Ann");
  EXPECT_EQ(client.heard, QStringList{"changed Ann 2"});
  list->setUnavailable("Nobody");
  EXPECT_FALSE(list->isAvailable("Nobody"));

  list->setDefault(true);
  client.heard.clear();
  list->reset();
  EXPECT_FALSE(list->getDestination("Me")->TCPIPdest.available);
  EXPECT_EQ(client.heard, QStringList{"refresh "});
}

TEST_F(XJdestinationListTest, renamingMovesTheRecordAndRepointsItsClients) {
  auto list = makeList();
  list->addTCPIP(hello{"Old", "linux", "5", "s"}, "10.0.0.1", true);
  list->addTCPIP("Cli", "", false, "", "", "", false);
  list->changeDataNoRefreshSave("Cli", "s", "old", "");
  list->privateNotes->writeNote("Old", "note");
  client.heard.clear();
  list->changeName("Old", "New", 3800000000);
  EXPECT_FALSE(list->defined("Old"));
  ASSERT_TRUE(list->getDestination("New"));
  EXPECT_EQ(list->getDestination("New")->name, "New");
  EXPECT_EQ(list->nthKey(list->len() - 1), "New");
  EXPECT_EQ(list->getDestination("Cli")->getData("s"), "New");
  EXPECT_EQ(list->deletedNames->get("Old").toDouble(), 3800000000);
  EXPECT_FALSE(list->privateNotes->defined("Old"));
  EXPECT_EQ(client.heard, QStringList{"refresh "});

  client.heard.clear();
  list->changeName("Ghost", "Spirit", 3800000000);
  EXPECT_TRUE(list->deletedNames->defined("Ghost"));
  EXPECT_FALSE(list->defined("Spirit"));
  EXPECT_TRUE(client.heard.isEmpty());
}

TEST_F(XJdestinationListTest, clearListKeepsTheOwnRecord) {
  auto list = makeList();
  list->setDefault(true);
  list->clearList();
  EXPECT_EQ(list->len(), 1);
  EXPECT_EQ(list->deletedNames->len(), 0);
  EXPECT_EQ(client.heard.last(), "refresh ");

  list->addTCPIP(hello{"Ann", "linux", "5", ""}, "10.0.0.2", true);
  list->privateNotes->writeNote("Ann", "n");
  list->clearList();
  EXPECT_EQ(list->getAllNamesAsList("").len(), 1);
  EXPECT_EQ(list->deletedNames->get("Ann").toDouble(), clock);
  EXPECT_FALSE(list->privateNotes->defined("Ann"));
}

TEST_F(XJdestinationListTest, recentAddressesAreTheOffRecordsOnce) {
  auto list = makeList();
  list->addTCPIP("A", "10.0.0.7", false, "", "", "", true);
  list->addTCPIP("B", "10.0.0.7", false, "", "", "", true);
  list->addTCPIP("C", "10.0.0.8", true, "", "", "", true);  // available: not pinged
  list->addTCPIP("D", "", false, "", "", "", true);
  list->addTCPIP("E", "10.0.0.9", true, "", "", "", false);  // marked, never seen
  Dictionary ranges;
  ranges.set("192.168.1.1", int32_t(0));
  list->getRecentIPList(ranges);
  ASSERT_EQ(ranges.Count(), 3);
  EXPECT_EQ(ranges.Key(1), "10.0.0.7");
  EXPECT_EQ(ranges.ValueAt(1).toInt(), 1);
  EXPECT_EQ(ranges.Key(2), "10.0.0.9");
  EXPECT_EQ(ranges.ValueAt(2).toInt(), 2);

  quillet::list available;
  list->getAvailableList(available);
  ASSERT_EQ(available.len(), 1);
  EXPECT_EQ(available.get(0).as<XJdestination>()->name, "C");
}

// Registers a second client and unregisters itself from inside its first call.
class leavingClient : public recordingClient {
 public:
  explicit leavingClient(XJdestinationList& l, XJdestinationStatusClient* other)
      : list(l), next(other) {}
  void destinationStatusRefresh(XJdestinationList& l, const QString& name) override {
    recordingClient::destinationStatusRefresh(l, name);
    list.unregisterDestinationStatusClient(this);
    list.unregisterDestinationStatusClient(next);
  }
  XJdestinationList& list;
  XJdestinationStatusClient* next;
};

TEST_F(XJdestinationListTest, statusClientsInRegistrationOrder) {
  auto list = makeList();
  recordingClient twice;
  list->registerDestinationStatusClient(&twice);
  list->registerDestinationStatusClient(&twice);
  list->refreshStatusClients("x");
  EXPECT_EQ(twice.heard.size(), 2);
  list->unregisterDestinationStatusClient(&twice);
  list->refreshStatusClients("y");
  EXPECT_EQ(twice.heard.size(), 3);
  list->unregisterDestinationStatusClient(&twice);
  list->unregisterDestinationStatusClient(&twice);  // not registered: nothing

  // A client that leaves, taking a later one with it, mid-call: the later one is not called.
  recordingClient later;
  leavingClient leaving(*list, &later);
  list->registerDestinationStatusClient(&leaving);
  list->registerDestinationStatusClient(&later);
  list->refreshStatusClients("z");
  EXPECT_EQ(leaving.heard, QStringList{"refresh z"});
  EXPECT_TRUE(later.heard.isEmpty());
  EXPECT_EQ(list->clients.size(), 1u);

  list->notifyStatusClients("unknown");
  EXPECT_EQ(client.heard, (QStringList{"refresh x", "refresh y", "refresh z"}));
}

TEST_F(XJdestinationListTest, dataChangesRefreshAndSaveAsTheySay) {
  auto list = makeList();
  list->addTCPIP("Ann", "", false, "", "", "", false);
  client.heard.clear();
  list->saves = 0;
  list->changeData("Ann", "h", "1", "mark");
  EXPECT_EQ(list->getDestination("Ann")->getData("+d"), "mark");
  EXPECT_EQ(client.heard, QStringList{"refresh "});
  EXPECT_TRUE(list->savePending());
  list->save();
  list->changePrivateData("Ann", "p", "x");
  EXPECT_TRUE(list->savePending());
  list->save();
  list->changeDataNoRefreshSave("Ann", "h", "", "");
  list->changeData("Nobody", "h", "1", "");
  list->changePrivateData("Nobody", "h", "1");
  EXPECT_FALSE(list->savePending());
  EXPECT_EQ(list->saves, 2);
  EXPECT_EQ(client.heard.size(), 1);
  EXPECT_EQ(list->getDestination("Ann")->getData("h"), "");
}

TEST_F(XJdestinationListTest, hostilePeerNamesAreRefusedAndFieldsCut) {
  testLog log;
  auto list = makeList();
  const QString tooLong(64, 'x');
  list->addTCPIP(hello{"Eve\tforged", "linux", "5", ""}, "10.0.0.6", true);
  list->addTCPIP(hello{tooLong, "linux", "5", ""}, "10.0.0.6", true);
  list->addTCPIP(hello{"Eve\r\nx", "linux", "5", ""}, "10.0.0.6", true);
  std::shared_ptr<XJdestination> dest;
  EXPECT_EQ(list->makeIfNotDefined("semi;colon", dest, "", "", "", 0), "prevDelete");
  EXPECT_FALSE(dest);
  list->delete_("a|b", 1, true);
  list->changeName("Me", "new\tname", 1);
  EXPECT_EQ(list->len(), 0);
  EXPECT_EQ(list->deletedNames->len(), 0);
  EXPECT_TRUE(client.heard.isEmpty());
  ASSERT_EQ(log.lines().size(), 6);
  EXPECT_EQ(log.lines().at(0), "XJdestinationList\tRefused news of the name Eve\\tforged");
  EXPECT_EQ(log.lines().at(5), "XJdestinationList\tRefused a rename of the name new\\tname");

  // Fields that are cut rather than refused: no control character, nothing over-long.
  list->addTCPIP(hello{"Eve", "linux\t1\t2", QString(100, '9') + "\r\n", "s\t|x"}, "10.0.0.6",
                 true);
  auto eve = list->getDestination("Eve");
  ASSERT_TRUE(eve);
  EXPECT_EQ(eve->platform, "linux12");
  EXPECT_EQ(eve->version, QString(63, '9'));
  EXPECT_EQ(eve->flags, "sx");
  list->addTCPIP(hello{"Eve", "", "6\t7", "\r\n"}, "10.0.0.6", true);
  EXPECT_EQ(eve->version, "67");
  EXPECT_EQ(eve->flags, "");
  EXPECT_EQ(eve->serialize().count('\t'), 13);
}

TEST_F(XJdestinationListTest, aFullListAddsNoNewNameAndSaysSoOnceAMinute) {
  testLog log;
  fakeTickClock ticks;
  // Every name answered a ping: none makes room for a newcomer.
  auto list = fullList(ticks, [](int32_t) { return true; });
  ASSERT_EQ(list->len(), XJdestinationList::maxNames);
  EXPECT_TRUE(log.lines().isEmpty());

  list->addTCPIP(hello{"Extra 1", "linux", "5", ""}, "10.0.0.3", true);
  std::shared_ptr<XJdestination> dest;
  EXPECT_EQ(list->makeIfNotDefined("Extra 2", dest, "", "", "", 0), "full");
  EXPECT_FALSE(dest);
  ticks.advanceSeconds(59);
  list->addTCPIP(hello{"Extra 3", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_EQ(list->len(), XJdestinationList::maxNames);
  EXPECT_FALSE(list->getDestination("Extra 1") || list->getDestination("Extra 3"));
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_EQ(log.lines().at(0),
            "XJdestinationList\tThe list of users holds 10000 names: new names such as Extra 1 "
            "are not added");
  ticks.advanceSeconds(1);
  list->addTCPIP(hello{"Extra 4", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_EQ(log.lines().size(), 2);

  // Names it holds still change, and a deletion makes room again.
  list->addTCPIP(hello{"User 7", "linux", "6", ""}, "10.0.0.9", true);
  EXPECT_EQ(list->getDestination("User 7")->TCPIPdest.ipAddr, "10.0.0.9");
  list->delete_("User 8", 3900000000, false);
  list->addTCPIP(hello{"Extra 5", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_TRUE(list->getDestination("Extra 5"));
  EXPECT_EQ(list->len(), XJdestinationList::maxNames);
}

TEST_F(XJdestinationListTest, aFullListMakesRoomWithANameThatNeverAnsweredAndHoldsNoMail) {
  testLog log;
  fakeTickClock ticks;
  // Every even name answered a ping; mail waits for "User 3".
  auto list = fullList(ticks, [](int32_t i) { return i % 2 == 0; });
  client.mailFor << "User 3";
  client.heard.clear();

  // The oldest that may go makes room for each newcomer, the search going on where it ended.
  for (const char* newcomer : {"New 1", "New 2", "New 3"})
    list->addTCPIP(hello{newcomer, "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_EQ(client.heard, (QStringList{"removed User 1", "refresh New 1", "removed User 5",
                                       "refresh New 2", "removed User 7", "refresh New 3"}));
  EXPECT_EQ(list->len(), XJdestinationList::maxNames);
  for (const char* kept : {"Me", "User 2", "User 3", "User 4", "User 9", "New 1", "New 3"})
    EXPECT_TRUE(list->getDestination(kept)) << kept;
  EXPECT_FALSE(list->deletedNames->defined("User 1"));  // it may come back with its next hello
  ASSERT_EQ(log.lines().size(), 1);                     // once a minute
  EXPECT_EQ(log.lines().at(0),
            "XJdestinationList\tThe list of users holds 10000 names: User 1, which never "
            "answered a ping, makes room for new names such as New 1");

  // The mark of an answer is kept with the list.
  EXPECT_FALSE(
      list->getDestination("User 2")->getData(XJdestinationList::pingAnsweredKey).isEmpty());
  list->save();
  list.reset();
  list = makeList();
  list->clock = &ticks;
  EXPECT_FALSE(
      list->getDestination("User 2")->getData(XJdestinationList::pingAnsweredKey).isEmpty());

  // When no name may go, the newcomer is refused, and the list is not searched again for a
  // minute.
  for (int32_t i = 0; i < list->len(); ++i) list->pingAnswered(list->nthKey(i));
  ticks.advanceSeconds(60);
  list->addTCPIP(hello{"New 4", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_FALSE(list->getDestination("New 4"));
  list->getDestination("User 9")->removeData(XJdestinationList::pingAnsweredKey);
  ticks.advanceSeconds(59);
  list->addTCPIP(hello{"New 5", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_FALSE(list->getDestination("New 5"));
  ticks.advanceSeconds(1);
  list->addTCPIP(hello{"New 6", "linux", "5", ""}, "10.0.0.3", true);
  EXPECT_TRUE(list->getDestination("New 6"));
  EXPECT_FALSE(list->getDestination("User 9"));
  EXPECT_EQ(list->len(), XJdestinationList::maxNames);

  // Asked to make no room, a new name finds none.
  list->getDestination("User 11")->removeData(XJdestinationList::pingAnsweredKey);
  ticks.advanceSeconds(60);
  client.heard.clear();
  std::shared_ptr<XJdestination> made;
  EXPECT_EQ(list->makeIfNotDefined("Listed", made, "linux", "5", "", 0, false), "full");
  EXPECT_TRUE(list->getDestination("User 11"));
  EXPECT_TRUE(client.heard.isEmpty());
}

TEST_F(XJdestinationListTest, savesAreCoalescedToOneASecond) {
  auto list = makeList();
  list->addTCPIP(hello{"Ann", "linux", "5", "s"}, "10.0.0.2", true);
  list->saves = 0;
  for (int i = 0; i < 50; ++i) {
    list->saveSoon();
    list->setUnavailable("Ann");
    list->clearListOfServer("Ann");
    list->changeData("Ann", "h", QString::number(i), "");
    list->changePrivateData("Ann", "p", QString::number(i));
  }
  // A quiet list writes at the next turn of the loop, once for all that turn changed.
  EXPECT_EQ(list->saves, 0);
  EXPECT_TRUE(list->savePending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->saves > 0; }, kOutcomeWaitMs));
  QTest::qWait(50);
  EXPECT_EQ(list->saves, 1);
  EXPECT_FALSE(list->savePending());
  EXPECT_TRUE(testFiles::readFile(path("Quillet 5 users")).contains("Ann"));

  // What changes within the second after a write waits for the second to pass, and all of it
  // goes in one write. Timed from the writes themselves: a busy machine may hold the test back
  // after the first for any time, never the second write sooner.
  for (int i = 0; i < 50; ++i) {
    list->changeData("Ann", "h", QString::number(100 + i), "");
    list->saveSoon();
  }
  EXPECT_TRUE(list->savePending());
  EXPECT_EQ(list->saves, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->saves > 1; }, kOutcomeWaitMs));
  EXPECT_GE(list->savedAtMs.value(1) - list->savedAtMs.value(0), 900);
  QTest::qWait(50);
  EXPECT_EQ(list->saves, 2);
  EXPECT_TRUE(testFiles::readFile(path("Quillet 5 users")).contains("149"));

  // A direct save writes at once and takes the held-back one with it.
  list->saveSoon();
  list->save();
  EXPECT_FALSE(list->savePending());
  EXPECT_EQ(list->saves, 3);

  // A save still held back when the list goes is written, not lost.
  list->addTCPIP(hello{"Bob", "linux", "5", ""}, "10.0.0.3", true);
  list->saveSoon();
  list.reset();
  EXPECT_TRUE(testFiles::readFile(path("Quillet 5 users")).contains("Bob"));
}

TEST_F(XJdestinationListTest, defaultListFileIsBesideTheStorageFolder) {
  EXPECT_TRUE(XJdestinationList::defaultListFile().endsWith("/Quillet 5 users"));
  EXPECT_EQ(QFileInfo(XJdestinationList::defaultListFile()).path(),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

}  // namespace
}  // namespace quillet
