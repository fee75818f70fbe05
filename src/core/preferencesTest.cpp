/*
 * Checks the settings store: how file values and defaults combine on opening, who is told of a
 * change, and when the file is written. The fixture holds the defaults, a temporary folder and one
 * journal shared by the recording clients, so the order of calls across clients can be compared. A
 * second open() on the same folder reads back what the first store wrote. The tests of delayed
 * saves run the event loop, and two tests replace the global error hooks and must put them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/betaStuff.h"
#include "core/countingPrefs.h"
#include "core/preferences.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/testLog.h"

namespace quillet {
namespace {

using namespace testFiles;

// Every call as "client:key=new<old", so one list shows who was told what, in which order.
using journal = QStringList;

class recordingClient : public prefsClient {
 public:
  recordingClient(journal& j, QString name) : j_(j), name_(std::move(name)) {}
  std::function<void()> then;  // runs inside prefChanged, after the call is recorded

  void prefChanged(const QString& key, const variant& newValue, const variant& oldValue) override {
    // The four texts go in through one arg call, so a percent sign inside a value is not taken for
    // a placeholder.
    j_ << QStringLiteral("%1:%2=%3<%4").arg(name_, key, describe(newValue), describe(oldValue));
    // This comes last because the client may be gone when it returns; no member may be read after
    // it.
    if (then) then();
  }

 private:
  // A missing value gets a word of its own, so it cannot be mistaken for an empty string in the
  // journal.
  static QString describe(const variant& v) { return v.isNil() ? "nil" : v.toString(); }
  journal& j_;
  QString name_;
};

class preferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of these three matters: the expected file bytes list them in the same order.
    defaults.set("sound", "Quillet New");
    defaults.set("volume", int32_t(75));
    defaults.set("server", false);
  }
  QString file() const { return dir.filePath("Preferences/prefs"); }
  std::unique_ptr<countingPrefs> open() {
    // The defaults are passed by address; as a fixture member they outlive the stores a test body
    // makes.
    return std::make_unique<countingPrefs>(dir.path(), &defaults, "prefs", "prefs", "Preferences");
  }

  QTemporaryDir dir;
  aHash defaults;
  journal calls;
};

TEST_F(preferencesTest, firstRunWritesEveryDefault) {
  auto store = open();
  // The letter before each value gives its type: s for a string, i for an integer, b for a
  // boolean, here f for false.
  EXPECT_EQ(readFile(file()),
            QByteArray("sound\r\nsQuillet New\r\nvolume\r\ni75\r\nserver\r\nbf\r\n"));
  // Folder and file are open to their owner only.
  EXPECT_EQ(modeOf(dir.filePath("Preferences")), 0700);
  EXPECT_EQ(modeOf(file()), 0600);
  EXPECT_EQ(store->get("VOLUME"), variant(int32_t(75)));
}

TEST_F(preferencesTest, fileValuesWinAndMissingDefaultsAreAddedOnce) {
  // The file's volume of 10 beats the default 75, and its own key "mine" is kept. Only sound and
  // server are missing, so just these two are added at the end.
  ASSERT_TRUE(writeFile(file(), "volume\r\ni10\r\nmine\r\nsx\r\n"));
  auto store = open();
  EXPECT_EQ(store->get("volume"), variant(int32_t(10)));
  EXPECT_EQ(readFile(file()), QByteArray("volume\r\ni10\r\nmine\r\nsx\r\nsound\r\nsQuillet "
                                         "New\r\nserver\r\nbf\r\n"));

  // A file that holds every default is not rewritten: its unreadable pair stays as it was.
  const QByteArray complete = readFile(file()) + "junk\r\nx\r\n";
  ASSERT_TRUE(writeFile(file(), complete));
  auto again = open();
  EXPECT_EQ(again->saves, 0);
  EXPECT_EQ(readFile(file()), complete);
}

TEST_F(preferencesTest, fileInTheBaseFolderWhenThereIsNoSubFolder) {
  // Without defaults the store starts empty, so the file holds nothing but the pair set here.
  preferences store(dir.path(), nullptr, "networking", "prefs", "");
  store.setSave("listenPort", int32_t(3484));
  EXPECT_EQ(readFile(dir.filePath("networking")), QByteArray("listenPort\r\ni3484\r\n"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Preferences")));
}

TEST_F(preferencesTest, clientsHearKeyNewOldInRegistrationOrder) {
  auto store = open();
  recordingClient a(calls, "a"), b(calls, "b");
  store->registerPrefClient(a, "volume");
  store->registerPrefClient(b, "Volume");  // keys compare without regard to case
  store->registerPrefClient(b, "sound");

  // Clients are told the key as the caller spelled it, not as they registered it, hence VOLUME in
  // the journal for both.
  store->set("VOLUME", int32_t(80));
  store->set("volume", int32_t(80));  // unchanged: told all the same
  store->set_("volume", int32_t(1));  // tells nobody
  store->set("server", true);         // nobody registered
  store->set("brandNew", "x");
  EXPECT_EQ(calls,
            journal({"a:VOLUME=80<75", "b:VOLUME=80<75", "a:volume=80<80", "b:volume=80<80"}));
  EXPECT_EQ(store->saves, 0);  // set and set_ change memory only
  EXPECT_TRUE(readFile(file()).contains("i75"));

  calls.clear();
  store->setSave("sound", "Beep");
  // Tells the clients without a change, so new and old are both Beep, and without a save: the
  // count stays at 1.
  store->notifyClients("sound");
  EXPECT_EQ(calls, journal({"b:sound=Beep<Quillet New", "b:sound=Beep<Beep"}));
  EXPECT_EQ(store->saves, 1);
  EXPECT_TRUE(readFile(file()).contains("sBeep"));
}

TEST_F(preferencesTest, loadingTellsRegisteredClients) {
  auto store = open();
  recordingClient a(calls, "a");
  store->registerPrefClient(a, "volume");
  store->registerPrefClient(a, "fresh");
  ASSERT_TRUE(writeFile(file(), "volume\r\ni5\r\nfresh\r\nbt\r\n"));
  // The file was changed behind the open store. Loading compares with what memory held: volume
  // goes from 75 to 5, and fresh, unknown until now, has nil as its old value.
  store->load();
  EXPECT_EQ(calls, journal({"a:volume=5<75", "a:fresh=True<nil"}));
}

TEST_F(preferencesTest, applyOperations) {
  auto store = open();
  recordingClient a(calls, "a");
  for (const char* key : {"sound", "volume", "server", "old", "new"})
    store->registerPrefClient(a, key);

  aHash changes;
  // The changes are set in another order than the clients registered above, so the journal shows
  // that calls follow the order of the changes.
  changes.set("server", true);
  changes.set("sound", "Ding");
  changes.set("volume", int32_t(3));
  store->applyChanges(changes);
  EXPECT_EQ(calls, journal({"a:server=True<False", "a:sound=Ding<Quillet New", "a:volume=3<75"}));
  EXPECT_EQ(store->saves, 1);

  calls.clear();
  changes.set("volume", int32_t(4));
  // All three changes are applied with a single save, as before, but nobody is told.
  store->applyChangesNoCallback(changes);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(store->saves, 2);
  EXPECT_EQ(store->get("volume"), variant(int32_t(4)));

  // applyChangeToKey moves a value from its first key to its second. A key that is absent or holds
  // nil has nothing to move, so there is no save and "new" stays undefined.
  store->set_("nothing", variant());
  store->applyChangeToKey("missing", "new");
  store->applyChangeToKey("nothing", "new");
  EXPECT_EQ(store->saves, 2);
  EXPECT_FALSE(store->defined("new"));

  store->set_("old", int32_t(5));
  store->set_("new", int32_t(7));
  // The 5 replaces the 7 under "new" and "old" disappears. The client listens to both keys but
  // hears only of "new".
  store->applyChangeToKey("old", "new");
  EXPECT_FALSE(store->defined("old"));
  EXPECT_EQ(store->get("new"), variant(int32_t(5)));
  EXPECT_EQ(calls, journal({"a:new=5<7"}));
  EXPECT_EQ(store->saves, 3);
}

TEST_F(preferencesTest, unregisteringRemovesEveryEntryOfThatClientOnly) {
  auto store = open();
  recordingClient a(calls, "a"), b(calls, "b"), c(calls, "c");
  // Client a is listed twice for volume, on both sides of c, and once for sound. One call must
  // remove all three entries and leave b and c in their order.
  store->registerPrefClient(b, "volume");
  store->registerPrefClient(a, "volume");
  store->registerPrefClient(c, "volume");
  store->registerPrefClient(a, "volume");
  store->registerPrefClient(a, "sound");
  store->unregisterPrefClientAll(a);
  store->set("volume", int32_t(1));
  store->set("sound", "x");
  EXPECT_EQ(calls, journal({"b:volume=1<75", "c:volume=1<75"}));
}

TEST_F(preferencesTest, notificationSurvivesClientsChangingTheRegistry) {
  auto store = open();
  recordingClient first(calls, "first"), second(calls, "second"), third(calls, "third");
  recordingClient late(calls, "late");
  store->registerPrefClient(first, "volume");
  store->registerPrefClient(second, "volume");
  store->registerPrefClient(third, "volume");

  // first leaves and takes second with it; third adds a client for this key and many others.
  first.then = [&] {
    // The store is in the middle of calling first when first leaves, and second is still waiting
    // for its turn.
    store->unregisterPrefClientAll(first);
    store->unregisterPrefClientAll(second);
  };
  third.then = [&] {
    store->registerPrefClient(late, "volume");
    // So many new keys make a registry that moves its entries as it grows do so in the middle of a
    // notification.
    for (int i = 0; i < 200; ++i) store->registerPrefClient(late, QString::number(i));
    third.then = nullptr;
  };
  // second was removed before its turn and is not called; late joined during the round and hears
  // from the next set on.
  store->set("volume", int32_t(1));
  EXPECT_EQ(calls, journal({"first:volume=1<75", "third:volume=1<75"}));

  calls.clear();
  store->set("volume", int32_t(2));
  EXPECT_EQ(calls, journal({"third:volume=2<1", "late:volume=2<1"}));

  // A client that changes another setting from inside its own notification.
  calls.clear();
  late.then = [&] {
    late.then = nullptr;
    store->set("sound", "nested");
  };
  store->registerPrefClient(third, "sound");
  store->set("volume", int32_t(3));
  EXPECT_EQ(calls,
            journal({"third:volume=3<2", "late:volume=3<2", "third:sound=nested<Quillet New"}));
}

TEST_F(preferencesTest, destroyedClientsAndStoresDoNotDangle) {
  auto store = open();
  {
    // Leaving this block destroys the client without an explicit unregister; its destructor must
    // take it off both keys, or the next set would call a dead object.
    recordingClient gone(calls, "gone");
    store->registerPrefClient(gone, "volume");
    store->registerPrefClient(gone, "sound");
  }
  recordingClient stays(calls, "stays");
  store->registerPrefClient(stays, "volume");
  auto* self = new recordingClient(calls, "self");  // deletes itself while being told
  store->registerPrefClient(*self, "volume");
  self->then = [self] { delete self; };
  store->set("volume", int32_t(1));
  store->set("volume", int32_t(2));
  EXPECT_EQ(calls, journal({"stays:volume=1<75", "self:volume=1<75", "stays:volume=2<1"}));

  auto outlived = std::make_unique<recordingClient>(calls, "outlived");
  store->registerPrefClient(*outlived, "volume");
  // Here the store goes first. It has to take itself off the client's list, since the client's
  // destructor calls forget on each store still listed there.
  store.reset();
  outlived.reset();  // must not reach the store that is gone
}

TEST_F(preferencesTest, aSetDuringASaveTellsClientsAtOnce) {
  class hooked : public preferences {
   public:
    using preferences::preferences;
    std::function<void()> duringSave;

   protected:
    std::unique_ptr<atomicWriter::streamedReplace> openForSave(const QString& f,
                                                               const QString& t) override {
      // The hook is emptied before it runs, so a save started from inside it would not run it
      // again.
      if (auto hook = std::exchange(duringSave, nullptr)) hook();
      return preferences::openForSave(f, t);
    }
  };
  hooked store(dir.path(), &defaults, "prefs", "prefs", "");
  recordingClient a(calls, "a");
  store.registerPrefClient(a, "volume");
  // Set only after construction, so a save made while the store is being built has no hook to run.
  store.duringSave = [&] {
    // The client hears of 9 at once, while get still answers 75 as long as the save is under way;
    // 9 can be read once it has ended.
    store.set("volume", int32_t(9));
    EXPECT_EQ(store.get("volume"), variant(int32_t(75)));
  };
  store.save();
  EXPECT_EQ(calls, journal({"a:volume=9<75"}));
  EXPECT_EQ(store.get("volume"), variant(int32_t(9)));
}

TEST_F(preferencesTest, aFailingClientIsReportedAndEndsThatNotification) {
  // The hooks are global, so the old ones are kept to be put back at the end.
  const betaStuff::betaHooks saved = betaStuff::hooks();
  QStringList shown;
  // The first hook collects the messages and the second does nothing.
  betaStuff::hooks() = {[&](const QString& m) { shown << m; }, [] {}};
  testLog log(1);
  auto store = open();
  recordingClient a(calls, "a"), b(calls, "b");
  // The exception ends the round before b is told, but the new value is already stored and stays.
  a.then = [] { throw std::runtime_error("client bug"); };
  store->registerPrefClient(a, "volume");
  store->registerPrefClient(b, "volume");
  store->set("volume", int32_t(1));
  // Put back before the ASSERT below, which leaves the test when it fails; the replaced hook
  // refers to a local list.
  betaStuff::hooks() = saved;
  EXPECT_EQ(calls, journal({"a:volume=1<75"}));
  EXPECT_EQ(store->get("volume"), variant(int32_t(1)));
  ASSERT_EQ(shown.size(), 1);
  // Only the start of the message is compared, up to the file name, so what follows may change.
  EXPECT_TRUE(
      shown[0].startsWith("unknownExceptionType in preferences::set (core/preferences.cpp:"))
      << shown[0].toStdString();
}

TEST_F(preferencesTest, savesAskedForSoonJoinInOneWrite) {
  testApplication();
  auto store = open();
  store->saves = 0;
  // Asks within the span join the first; a later, longer one does not put it back.
  store->set_("volume", int32_t(1));
  store->saveSoon(150);
  store->set_("volume", int32_t(2));
  store->saveSoon(150);
  store->saveSoon(60000);
  // The event loop has not run yet, so the save is still only waiting.
  EXPECT_EQ(store->saves, 0);
  EXPECT_TRUE(store->saveWaiting());
  // 400 ms is well past the 150 ms asked for first and far short of 60000; had the last ask moved
  // the save, the count would still be 0.
  runLoopFor(400);
  EXPECT_EQ(store->saves, 1);
  EXPECT_FALSE(store->saveWaiting());
  // One write carries the value at the time of writing, 2, not the 1 that was there at the first
  // ask.
  EXPECT_EQ(open()->get("volume"), variant(int32_t(2)));

  // A shorter ask brings a waiting save forward.
  store->saveSoon(60000);
  store->saveSoon(20);
  runLoopFor(200);
  EXPECT_EQ(store->saves, 2);

  // A save made meanwhile writes what waits: nothing is written again.
  store->saveSoon(50);
  // This save takes the count from 2 to 3; a 4 would mean that the waiting one ran as well.
  store->save();
  runLoopFor(200);
  EXPECT_EQ(store->saves, 3);
}

TEST_F(preferencesTest, aWaitingSaveIsWrittenAtFlushAndWhenTheStoreGoes) {
  testApplication();
  auto store = open();
  store->saves = 0;
  store->flushSave();
  EXPECT_EQ(store->saves, 0);  // nothing waited

  store->set_("volume", int32_t(5));
  store->saveSoon(60000);
  // Writes at once, without a turn of the event loop and long before the 60 seconds are over.
  store->flushSave();
  EXPECT_EQ(store->saves, 1);
  EXPECT_FALSE(store->saveWaiting());
  EXPECT_EQ(open()->get("volume"), variant(int32_t(5)));

  store->set_("volume", int32_t(6));
  store->saveSoon(60000);
  // Destroying the store must write what waits. The value is now 6, so the 5 flushed earlier
  // cannot pass for it.
  store.reset();
  EXPECT_EQ(open()->get("volume"), variant(int32_t(6)));
}

TEST_F(preferencesTest, withoutAFolderTheStoreIsReportedNotWritten) {
  const betaStuff::betaHooks saved = betaStuff::hooks();
  QStringList shown;
  betaStuff::hooks() = {[&](const QString& m) { shown << m; }, [] {}};
  {
    // An empty base folder leaves no place for the file, which the constructor reports. The store
    // also ends inside this block, while the hook still listens, so a second report from the
    // waiting save would be counted.
    preferences store(QString(), &defaults, "prefs", "prefs", "Preferences");
    store.saveSoon(60000);  // a save left waiting has nowhere to go, and goes quietly
  }
  betaStuff::hooks() = saved;
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(
      shown[0].startsWith("NilObjectException in preferences::initialize (core/preferences.cpp:"))
      << shown[0].toStdString();
}

}  // namespace
}  // namespace quillet
