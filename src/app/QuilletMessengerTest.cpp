/*
 * Feeds a messenger with messages built in memory and checks what comes out: which arrivals are
 * shown, refused or dropped, what a pushed settings mail does to the stores, and which settings
 * would be sent. The fixture joins a messenger that records its settings mail, a fake application
 * that records the calls made to it, and preference and networking stores given a temporary
 * folder. A test passes messages to receive() and then reads the host's lists, counters and stores
 * or the captured log. These records live as long as the fixture, so tests that loop over cases
 * clear them or keep a running count.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "alerts/XJautoReplies.h"
#include "alerts/ZQzibBacks.h"
#include "app/QuilletMessenger.h"
#include "app/messageRoadFakes.h"
#include "app/quilletMessengerHost.h"
#include "core/CRLFstuff.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/hashStuff.h"
#include "core/testSettingsRecords.h"
#include "core/ui/uiTestApp.h"
#include "messages/ZQfHash.h"
#include "messages/attachmentsCatalog.h"
#include "messages/fileItem.h"
#include "users/ZQgroups.h"

namespace quillet {
namespace {

using roadFakes::arrival;
using roadFakes::engineLog;

// Records what the engine would send instead of sending it.
class recordingMessenger : public QuilletMessenger {
 public:
  using QuilletMessenger::QuilletMessenger;
  // Each call becomes one line that tests compare whole, such as "ZQzibBacks,ZQzibBacks+ admin to
  // 2": the keys in the dictionary's own order, the admin flag if set, and the number of
  // recipients.
  void sendControlMailSettings(const settingsDictionary& settings, const list& recipients,
                               const QString&, bool, bool admin) override {
    QStringList keys;
    for (int32_t i = 0; i < settings.len(); ++i) {
      keys << settings.nthKey(i);
      // Looks inside nested stores too. A password travelling within the preferences would add
      // "identityPass" to the line, and the comparison with the expected text would fail.
      if (hash* store = settings.nthStore(i); store && store->defined("identityPass"))
        keys << "identityPass";
    }
    sentSettings << keys.join(",") + (admin ? " admin" : "") + " to " +
                        QString::number(recipients.len());
  }
  QStringList sentSettings;
};

// The application's side of the messenger. Its three stores are the program's own classes, so a
// test sees the real effect of a push on them; the other calls only leave a trace in a list or a
// counter.
class host : public quilletMessengerHost {
 public:
  explicit host(const QString& dataFolder)
      : groups(dataFolder), zibBacks(dataFolder), replies(dataFolder) {
    // The callback holds `this`, so a host must stay where it was made.
    groups.menuChanged = [this] { ++groupRefreshes; };
  }
  // An empty answer lets the message in. "busy" is the reason that comes back to the writer in
  // receiveReply::refused("busy").
  QString arrivalRefusal(XJmessage& message) override {
    return refusing.contains(message.get("orig").toString()) ? QStringLiteral("busy") : QString();
  }
  void handleMessageArrival(std::shared_ptr<XJmessage> message) override {
    arrivals << message->get("text").toString();
  }
  void showReturnedMail(const QString& note) override { returnedNotes << note; }
  ZQgroups* groupsStore() override { return &groups; }
  preferencesOrdered* zibBacksStore() override { return &zibBacks; }
  preferencesOrdered* autoRepliesStore() override { return &replies; }
  void playSendSound() override { ++sendSounds; }

  QStringList returnedNotes;
  ZQgroups groups;
  ZQzibBacks zibBacks;
  XJautoReplies replies;
  QStringList arrivals;
  QStringList refusing;  // writers whose messages the application cannot take now
  int groupRefreshes = 0;
  int sendSounds = 0;
};

// An ordered store's items as "name=text" in its order.
QStringList itemsOf(preferencesOrdered& store) {
  QStringList items;
  // Without an order the result is empty even if the store holds items, so comparing with this
  // list also checks that the order was kept.
  if (auto order = store.getOrder())
    for (const variant& name : order->a)
      items << name.toString() + "=" + store.get(name.toString()).toString();
  return items;
}

// The wire text of a pushed store.
QString storeText(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  // The entry "_" carries the order of an ordered store, its names separated by tabs: "C\tB" puts
  // C before B.
  aHash h;
  for (const auto& [key, value] : pairs) h.set(key, QString::fromUtf8(value));
  return CRLFstuff::CRLFencoder(hashStuff::serializeHash(h));
}

class QuilletMessengerTest : public ::testing::Test {
 protected:
  // The comma expression runs uiTestApp() before the first store is built. The messenger is made
  // in the body, once the host, preferences and networking it will point to exist.
  QuilletMessengerTest() : prefs((uiTestApp(), dir.path())), net(dir.path()), fakeHost(data()) {
    messenger = std::make_unique<recordingMessenger>(data(), nullptr, nullptr, false, QString());
    messenger->host = &fakeHost;
    messenger->mainSettings = &prefs;
    messenger->networking = &net;
    // The period for an ordinary message; DeliveryPeriods expects this 10 back.
    messenger->returnAfterDelta = 10;
    // Two administrators in one text, separated by a semicolon. A push from "boss" is accepted as
    // well, so the case of the name does not matter.
    net.set("adminNames", "Boss; Chief");
  }

  QString data() const { return dir.filePath("Data"); }

  // The messenger does its work within this call, so tests can check the host and the log as soon
  // as it returns.
  receiveReply receive(std::shared_ptr<XJmessage> message) {
    return messenger->XJreceiverClientReceiveMessage(message, "msg", false);
  }

  // A settings mail from `sender` carrying the application's stores.
  std::shared_ptr<XJmessage> push(const QString& kind, const QString& sender, bool enciphered) {
    // By default the mail has all that a test needs, and a test spoils or replaces just the part
    // it is about: the kind, the sender, the enciphering or one of the stores.
    auto m = arrival(sender, "ctrl", "");
    m->set("ZQctrlType", kind);
    m->set("ZQreqSettingsID", "");
    m->set("ZQgroups", storeText({{"Team", "Ann;Bob"}}));
    m->set("ZQzibBacks", storeText({{"C", "see"}, {"B", "bee, new"}, {"_", "C\tB"}}));
    // The name of a store with "+" added asks for a merge. Only the zibBacks have it here, so the
    // pushed groups replace the old ones.
    m->set("ZQzibBacks+", true);
    m->set("ZQautoReplies", storeText({{"Away", "gone"}, {"_", "Away"}}));
    // Not a field of the message but a property of how it came. A push with this false is turned
    // down even when it names an administrator.
    m->arrivedEnciphered = enciphered;
    return m;
  }

  // Puts known content in the groups and zibBacks. Both are cleared first, so a loop can call this
  // before each case; the automatic replies are left as they are.
  void startStores() {
    fakeHost.groups.clear();
    fakeHost.groups.set("Old", "Cid");
    aHash zib;
    zib.set("A", "ay");
    zib.set("B", "bee");
    // Gives the order A, B, against which a merged order can be checked.
    zib.set("_", "A\tB");
    fakeHost.zibBacks.clear();
    fakeHost.zibBacks.applyChanges(zib);
  }

  // The order of these members matters. The folder and the records come before the stores, whose
  // constructors use the folder's path, and the messenger comes last so that it is destroyed while
  // the host, preferences and networking it points to still exist.
  QTemporaryDir dir;
  testSettingsRecords records;
  ZQprefs prefs;
  ZQnetworking net;
  host fakeHost;
  std::unique_ptr<recordingMessenger> messenger;
};

// All eight cases are answered as taken, whether or not the application sees them. Control mail
// and returned mail do not count as arrivals; returned mail hands its text to showReturnedMail()
// instead, and "RET" shows that the case of the type is ignored.
TEST_F(QuilletMessengerTest, EachArrivalTakesItsRoadAndNoneIsFiled) {
  struct roadCase {
    const char* type;
    bool arrives;
  };
  for (const roadCase& c : std::vector<roadCase>{{"alert", true},
                                                 {"mail", true},
                                                 {"hang", true},
                                                 {"other", true},
                                                 {"", true},
                                                 {"ctrl", false},
                                                 {"ret", false},
                                                 {"RET", false}}) {
    // Both lists start empty in each case, so the sizes checked below belong to this type alone.
    fakeHost.arrivals.clear();
    fakeHost.returnedNotes.clear();
    auto m = arrival("Ann", c.type, "Delivery Failed to Bob");
    m->set("ZQctrlType", "xyz");
    EXPECT_EQ(receive(m), receiveReply::taken()) << c.type;
    EXPECT_EQ(fakeHost.arrivals.size(), c.arrives ? 1 : 0) << c.type;
    const bool returned = QString(c.type).compare("ret", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(fakeHost.returnedNotes,
              returned ? QStringList{"Delivery Failed to Bob"} : QStringList{})
        << c.type;
  }
  // Taking a message does not store it: after all the cases the messenger's own envelopes and
  // messages are still empty.
  EXPECT_EQ(messenger->envelopes->len(), 0);
  EXPECT_EQ(messenger->messages->len(), 0);
}

TEST_F(QuilletMessengerTest, AMessageThatComesAgainIsTakenButShownOnce) {
  // Its sender lost our answer, or a host plays back a recorded connection: "+" again, nothing
  // shown again, also after a restart.
  const auto comes = [&](const QString& text, const QString& id = "100") {
    auto m = arrival("Ann", "alert", text, id);
    m->set("from", "Ann");
    return receive(m);
  };
  EXPECT_EQ(comes("hi"), receiveReply::taken());
  EXPECT_EQ(comes("hi"), receiveReply::taken());
  // The old messenger must be gone before the new one is made on the same folder; a plain
  // assignment would have both alive for a moment. The new one can know of "hi" only from what the
  // first left behind.
  messenger.reset();
  messenger = std::make_unique<recordingMessenger>(data(), nullptr, nullptr, false, QString());
  messenger->host = &fakeHost;
  EXPECT_EQ(comes("hi"), receiveReply::taken());
  EXPECT_EQ(fakeHost.arrivals, QStringList{"hi"});
  // Another message, even under the same id, is shown.
  EXPECT_EQ(comes("hi again"), receiveReply::taken());
  // The same text under id 101 is new, just as another text under id 100 was. Neither the id nor
  // the text alone makes a message a repeat.
  EXPECT_EQ(comes("hi", "101"), receiveReply::taken());
  EXPECT_EQ(fakeHost.arrivals, (QStringList{"hi", "hi again", "hi"}));
}

// A message the application cannot take now is refused before it is kept or counted as seen:
// its writer offers it again, and then it is taken and shown. Control mail is never refused so.
TEST_F(QuilletMessengerTest, AnArrivalTheApplicationCannotTakeNowIsRefusedAndTakenLater) {
  // The host refuses by the writer's name, so both the alert and the control mail below come from
  // someone it refuses.
  fakeHost.refusing = {"Ann"};
  auto offered = [&] {
    auto m = arrival("Ann", "alert", "hi", "100");
    m->set("from", "Ann");
    return receive(m);
  };
  // If this attempt were already counted as seen, the second offer would still be answered as
  // taken but treated as a repeat, and the final check for "hi" would fail.
  EXPECT_EQ(offered(), receiveReply::refused("busy"));
  auto control = arrival("Ann", "ctrl", "");
  control->set("ZQctrlType", "xyz");
  EXPECT_EQ(receive(control), receiveReply::taken());
  EXPECT_TRUE(fakeHost.arrivals.isEmpty());
  fakeHost.refusing.clear();
  EXPECT_EQ(offered(), receiveReply::taken());
  EXPECT_EQ(fakeHost.arrivals, QStringList{"hi"});
}

TEST_F(QuilletMessengerTest, ArrivalsAreLoggedAndOnesWithoutAUsableWriterDropped) {
  engineLog logged;
  // The level at which the lines for arrivals and dropped messages are expected.
  logged.log.log.logLevel = 4;
  receive(arrival("Ann", "alert", "hi"));
  // Three writers that cannot be used: an empty name, one with a tab inside and one with angle
  // brackets.
  for (const char* bad : {"", "Ann\tBob", "a<b>"}) receive(arrival(bad, "alert", "sneaky"));
  EXPECT_EQ(fakeHost.arrivals, QStringList{"hi"});
  const QStringList lines = logged.log.lines();
  // One line for each of the four arrivals, in order. This is an ASSERT because the indexes below
  // would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "Message from Ann arrived");
  EXPECT_TRUE(lines[2].contains("Ann\\tBob")) << lines[2].toStdString();  // escaped
}

// A plain message gets the fixture's returnAfterDelta. Attachments and the kind of control mail
// each choose a fixed period that does not depend on it.
TEST_F(QuilletMessengerTest, DeliveryPeriods) {
  auto plain = arrival("Me", "alert", "hi");
  auto withFiles = arrival("Me", "alert", "files");
  withFiles->set("encs", std::make_shared<fileItem>("/tmp/att/1"));
  withFiles->set("encsCat", std::make_shared<attachmentsCatalog>());
  auto control = [](const char* kind) {
    auto m = arrival("Me", "ctrl", "");
    m->set("ZQctrlType", kind);
    return m;
  };
  EXPECT_EQ(messenger->getReturnAfterDelta(plain), 10);
  EXPECT_EQ(messenger->getReturnAfterDelta(withFiles), 900);
  EXPECT_EQ(messenger->getReturnAfterDelta(control("settingsAdmin")), 259200);
  EXPECT_EQ(messenger->getReturnAfterDelta(control("reqSettings")), 300);
}

// The new name takes the old one's position within the group, the other members stay, and a group
// without the old name keeps its text.
TEST_F(QuilletMessengerTest, RenamingAUserRenamesItInTheGroups) {
  fakeHost.groups.set("Ours", "alpha;gamma");
  fakeHost.groups.set("Theirs", "gamma;delta");
  messenger->changeNameBasedSettings("alpha", "omega");
  EXPECT_EQ(fakeHost.groups.get("Ours").toString(), "omega;gamma");
  EXPECT_EQ(fakeHost.groups.get("Theirs").toString(), "gamma;delta");
}

TEST_F(QuilletMessengerTest, AnAdministratorsPushReplacesOrMergesTheApplicationsStores) {
  startStores();
  // Meets both conditions for a push: the sender is an administrator, here in lower case, and the
  // mail arrived enciphered.
  receive(push("settingsAdmin", "boss", true));

  EXPECT_FALSE(fakeHost.groups.defined("Old"));  // no merge marker: replaced
  EXPECT_EQ(fakeHost.groups.get("Team").toString(), "Ann;Bob");
  // The count also covers the direct edits in startStores(), so the push must lead to a single
  // refresh in all.
  EXPECT_EQ(fakeHost.groupRefreshes, 1);
  // The merge traced: the pushed order C, B comes first, B takes its new text "bee, new", and A,
  // which the push does not name, is kept and moves to the end.
  EXPECT_EQ(itemsOf(fakeHost.zibBacks), (QStringList{"C=see", "B=bee, new", "A=ay"}));
  EXPECT_EQ(itemsOf(fakeHost.replies), QStringList{"Away=gone"});
}

// Each row breaks one condition: the sender is no administrator, the mail was not enciphered, or
// the kind is "settings" instead of "settingsAdmin".
TEST_F(QuilletMessengerTest, PushesFromAnyoneElseChangeNothingAndAreLogged) {
  struct refusal {
    const char* kind;
    const char* sender;
    bool enciphered;
  };
  for (const refusal& r : std::vector<refusal>{{"settingsAdmin", "Mallory", true},
                                               {"settingsAdmin", "Boss", false},
                                               {"settings", "Boss", true}}) {
    startStores();
    // A new log for each case, so the sender's name found below was written because of this push.
    engineLog logged;
    receive(push(r.kind, r.sender, r.enciphered));
    EXPECT_EQ(fakeHost.groups.get("Old").toString(), "Cid") << r.kind << r.sender;
    EXPECT_FALSE(fakeHost.groups.defined("Team"));
    EXPECT_EQ(itemsOf(fakeHost.zibBacks), (QStringList{"A=ay", "B=bee"}));
    EXPECT_FALSE(fakeHost.replies.defined("Away"));
    EXPECT_TRUE(logged.log.lines().join("\n").contains(r.sender)) << r.kind << r.sender;
  }
}

TEST_F(QuilletMessengerTest, APushedIdentityPasswordIsNeverTaken) {
  prefs.set("identityPass", "ours");
  engineLog logged;
  auto m = arrival("Boss", "ctrl", "");
  m->set("ZQctrlType", "settingsAdmin");
  m->arrivedEnciphered = true;
  // The opposite of the pushed value. Without this difference the test could not tell a push that
  // was taken from one that was ignored as a whole.
  prefs.set("sortlast", false);
  aHash pushed;
  pushed.set("identityPass", "theirs");
  pushed.set("sortlast", true);
  m->set("ZQprefs", CRLFstuff::CRLFencoder(hashStuff::serializeHash(pushed)));
  receive(m);
  EXPECT_TRUE(prefs.get("sortlast").toBool());  // the rest of the push is taken
  EXPECT_EQ(prefs.get("identityPass").toString(), "ours");
  // Leaving the password out is not silent: the log names the key.
  EXPECT_TRUE(logged.log.lines().join("\n").contains("identityPass"));
}

TEST_F(QuilletMessengerTest, PushedGroupsWithBadMemberNamesAreDropped) {
  startStores();
  engineLog logged;
  auto m = push("settingsAdmin", "Boss", true);
  // Replaces the groups that push() filled in. One bad member costs the whole group "Bad", not
  // just that member, while "Team" beside it is taken.
  m->set("ZQgroups", storeText({{"Team", "Ann;Bob"}, {"Bad", "Ann;<script>"}}));
  receive(m);
  EXPECT_TRUE(fakeHost.groups.defined("Team"));
  EXPECT_FALSE(fakeHost.groups.defined("Bad"));
  EXPECT_EQ(logged.log.lines().size(), 1);
}

TEST_F(QuilletMessengerTest, PushedGroupAndReplyNamesFollowTheNameRule) {
  // Each store gets one good name and names that would reorder or pad the program's own words
  // around them ("The ... AutoReply is currently active", the groups window's title).
  startStores();
  engineLog logged;
  auto m = push("settingsAdmin", "Boss", true);
  // Three bad names beside "Team": one ends in a right-to-left override character, one starts with
  // a space, and "_" is the key that ordered stores use for their order.
  m->set("ZQgroups",
         storeText({{"Team", "Ann;Bob"}, {"Sales\u202E", "Ann"}, {" Lead", "Bob"}, {"_", "Ann"}}));
  m->set("ZQzibBacks", storeText({{"C", "see"}, {"Ok\u2067done", "x"}, {"_", "C\tOk\u2067done"}}));
  m->set("ZQautoReplies", storeText({{"Away", "gone"}, {"Lunch ", "out"}, {"_", "Away\tLunch "}}));
  receive(m);

  QStringList groups;
  fakeHost.groups.keysAsStringList(groups);
  EXPECT_EQ(groups, QStringList{"Team"});
  // The refused name is missing from the order as well. C comes first as the pushed item, then A
  // and B in their old order.
  EXPECT_EQ(itemsOf(fakeHost.zibBacks), (QStringList{"C=see", "A=ay", "B=bee"}));
  EXPECT_EQ(itemsOf(fakeHost.replies), QStringList{"Away=gone"});
  const QStringList lines = logged.log.lines();
  // Three groups, one zibBack and one automatic reply are refused, with one line for each.
  EXPECT_EQ(lines.size(), 5) << lines.join("\n").toStdString();
  for (const QString& line : lines) EXPECT_TRUE(line.contains("refused the pushed item"));
}

TEST_F(QuilletMessengerTest, SendSettingsPushesTheChosenStore) {
  list to;
  to.append("Ann");
  to.append("Bob");
  struct choiceCase {
    const char* choice;
    bool addEnabled, add;
    const char* sent;  // empty: nothing sent
  };
  prefs.set("sendSoundActive", true);
  prefs.set("identityPass", "our own");  // enciphers our identity file: never sent
  // The host's sound counter is not reset between cases, so it is compared with a running total:
  // one sound for each mail sent and none when nothing goes out.
  int sends = 0;
  // The merge marker needs both flags, as the two ZibBacks rows show. Networking and Preferences
  // go without it even with both set, and a choice that is not known, "Colours", sends nothing.
  for (const choiceCase& c : std::vector<choiceCase>{
           {"AutoReplies", true, true, "ZQautoReplies,ZQautoReplies+ admin to 2"},
           {"groups", false, true, "ZQgroups admin to 2"},
           {"ZibBacks", true, false, "ZQzibBacks admin to 2"},
           {"ZibBacks", true, true, "ZQzibBacks,ZQzibBacks+ admin to 2"},
           {"Networking", true, true, "ZQnet admin to 2"},
           {"Preferences", true, true, "ZQprefs admin to 2"},
           {"Colours", true, true, ""}}) {
    messenger->sentSettings.clear();
    messenger->sendSettings(c.choice, c.addEnabled, c.add, to);
    // An empty text must become an empty list, not a list holding one empty line.
    const QStringList expected = QString(c.sent).isEmpty() ? QStringList{} : QStringList{c.sent};
    EXPECT_EQ(messenger->sentSettings, expected) << c.choice;
    if (!expected.isEmpty()) ++sends;
    EXPECT_EQ(fakeHost.sendSounds, sends) << c.choice;
  }
}

}  // namespace
}  // namespace quillet
