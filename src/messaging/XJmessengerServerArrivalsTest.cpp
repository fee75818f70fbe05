// What arrives for a user: every kind of mail is taken only where it names this peer's user,
// a renamed server passes on what it is handed under a name it left, and one message that comes
// by two roads is shown once.
#include <gtest/gtest.h>

#include <QDir>

#include "messaging/XJmessengerServer.h"
#include "messaging/serverTestSupport.h"

namespace quillet {
namespace {

// Shows what arrives for our user as the program does, without filing it in the engine's store.
class showingMessenger : public floodMessenger {
 public:
  using floodMessenger::floodMessenger;
  bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                          QString& result) override {
    if (type == "ctrl") return floodMessenger::handleMessageTypes(message, type, result);
    if (refusals > 0) {
      --refusals;
      result = "too much of this writer's text is still waiting to be shown";
      return true;
    }
    shown << message->get("text").toString();
    return true;
  }
  QStringList shown;
  int refusals = 0;  // how many of the next messages for our user are refused
};

// Mail reaches the user it names: every kind that arrives is taken where it is meant, under our
// name now or one we left that its writer still uses, and shown once whichever road it came by.
class addressedMailTest : public oneNodeTest<showingMessenger> {
 protected:
  void SetUp() override {
    node->myFlagsSet("s");
    peer("Alpha", true, true, "s");
    peer("ann", true, true);
  }
  // Mail written by Writer, brought by `from`, with a fresh id unless one is given.
  std::shared_ptr<XJmessage> mail(const QString& to, const QString& from = "Writer",
                                  const QString& id = {}) {
    auto m = std::make_shared<XJmessage>("msg", messageOrigin{"linux", "5.0", "", from}, to);
    m->set("id", id.isEmpty() ? QString::number(++lastId) : id);
    m->set("orig", "Writer");
    m->set("ZQtype", "mail");
    m->set("text", "Lunch at noon?");
    return m;
  }
  // The reply to `m` arriving over the network, as its receive connection gets it.
  receiveReply arrive(std::shared_ptr<XJmessage> m) {
    m->arrivedFrom = "127.0.0.50";
    return node->handleMessage(m);
  }
  // What we filed to pass on and what our user was shown.
  int filed() { return messenger->envelopes->len() + int(messenger->shown.size()); }
  int lastId = 9000;
};

TEST_F(addressedMailTest, EachKindIsTakenWhereItIsMeantAndMailForAnotherUserIsRefused) {
  const receiveReply notHere = receiveReply::refused(XJnode::notAddressedHere);
  struct testCase {
    const char* kind;
    const char* to;
    const char* forward;  // none when empty
    const char* type;
    const char* control;
    bool taken;
    int filed;  // envelopes it leaves here: 0, or 1 for what we file or pass on
  } cases[] = {
      {"mail to us", "Me", "", "mail", "", true, 1},
      {"an alert to us and others", "ann;me", "", "alert", "", true, 1},
      {"an automatic reply", "Me", "", "mail", "", true, 1},
      {"returned mail", "Me", "", "ret", "", true, 1},
      {"control mail", "ann;Me", "", "ctrl", "delName", true, 0},
      {"a name list", "ann;Me;bob", "", "ctrl", "settings", true, 0},
      {"a copy handed to us to pass on", "ann", "Me:ann", "mail", "", true, 1},
      {"our copy beside one for another server", "Me;bob", "Alpha:bob", "mail", "", true, 1},
      {"mail for another user", "bob", "", "mail", "", false, 0},
      {"mail for nobody", "", "", "mail", "", false, 0},
      {"a copy for another server to pass on", "bob", "Alpha:bob", "mail", "", false, 0},
      {"control mail for others", "ann;bob", "", "ctrl", "delName", false, 0},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.kind);
    auto m = mail(c.to);
    m->set("ZQtype", c.type);
    if (*c.control) m->set("ZQctrlType", c.control);
    if (QString(c.control) == "delName") m->set("name", "nobody");
    if (QString(c.kind) == "an automatic reply") m->set("ZQisAutoReply", true);
    if (*c.forward) m->set("forward", c.forward);
    const int before = filed();
    EXPECT_EQ(arrive(m), c.taken ? receiveReply::taken() : notHere);
    EXPECT_EQ(filed() - before, c.filed);
  }
  EXPECT_EQ(messenger->sends.filter(" to ann").size(), 1);
  EXPECT_EQ(log.lines().filter("no user of that name here").size(), 4);
}

// The administrator renamed this server Me -> Bea -> Eve. A writer that has not heard of it
// hands it mail to pass on under a name it left; one that has, under its name now, and "to" may
// still give the old name. Each is passed on and answered under the name it was handed to.
TEST_F(addressedMailTest, ARenamedServerPassesOnWhatItIsHandedUnderANameItHadLately) {
  node->doChangeName("Me", "Bea", 0);
  node->doChangeName("Bea", "Eve", 0);
  struct testCase {
    const char* to;
    const char* forward;
    const char* seal;
    int ownCopies;
  } cases[] = {
      {"ann", "Eve:ann", "Eve", 0},    {"Eve;ann", "Eve:ann", "Eve", 1},
      {"Me;ann", "Eve:ann", "Eve", 1}, {"Bea;ann", "Eve:ann", "Eve", 1},
      {"ann", "Me:ann", "Me", 0},      {"Bea;ann", "Bea:ann;Bea", "Bea", 1},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(QString("to %1 forward %2").arg(c.to, c.forward).toStdString());
    auto m = mail(c.to);
    m->set("forward", c.forward);
    const auto sends = messenger->sends.size();
    const int before = filed();
    // Asked as the receive connection asks it, before the handling that passes the mail on.
    EXPECT_EQ(node->sealName(m.get()), c.seal);
    // Passed on under the writer's id; our user's copy, when there is one, gets another.
    const QString id = m->get("id").toString();
    EXPECT_EQ(arrive(m), receiveReply::taken());
    ASSERT_EQ(messenger->sends.size(), sends + 1);
    EXPECT_EQ(messenger->sends.last(), id + " to ann");
    EXPECT_EQ(filed() - before, 1 + c.ownCopies);
  }
}

// A name the server left lately, which no other member holds, is its user's wherever a message
// names it: handed "Eve:ann;Me" (or "Eve:Me" alone) by a writer that has not heard of the rename,
// it shows its user the message once and passes it on to ann alone, since a copy to "Me" could
// go nowhere and come back to its writer as failed. Once another member holds "Me", his copy is
// passed on to him.
TEST_F(addressedMailTest, ANameTheServerLeftIsItsUsersInWhatItIsHandedToPassOn) {
  node->localInterface = [] { return destinationStuff::localAddress{"10.0.0.7", "255.0.0.0"}; };
  node->doChangeName("Me", "Eve", 0);
  struct testCase {
    const char* to;
    const char* forward;
    const char* passedOn;  // the names of the copy passed on; none when empty
    int shown;
  } cases[] = {
      {"ann;me", "Eve:ann;me", "ann", 1},
      {"me", "Eve:me", "", 1},
      {"ann;Me;Eve", "Eve:ann;Me;Eve", "ann", 1},
      {"ann", "Eve:ann", "ann", 0},
  };
  const auto check = [&](const testCase& c) {
    SCOPED_TRACE(QString("to %1 forward %2").arg(c.to, c.forward).toStdString());
    auto m = mail(c.to);
    m->set("forward", c.forward);
    // The copy passed on keeps the id it came with; our user's may be given another.
    const QString id = m->get("id").toString();
    const auto sends = messenger->sends.size();
    const auto shown = messenger->shown.size();
    EXPECT_EQ(arrive(m), receiveReply::taken());
    const QStringList passed = messenger->sends.mid(sends);
    EXPECT_EQ(passed, *c.passedOn ? QStringList{id + " to " + c.passedOn} : QStringList());
    EXPECT_EQ(messenger->shown.size() - shown, c.shown);
  };
  for (const testCase& c : cases) check(c);
  // A new member took "Me": what is handed on for him is his.
  peer("Me", true, true);
  check({"ann;Me", "Eve:ann;Me", "ann;Me", 0});
}

// Our user's copy refused three times (a busy window), its writer offers the message again as
// it was until it is taken: the others were given theirs the first time and get no second copy,
// whether passed on by a server or returned to the writer by a peer that is none.
TEST_F(addressedMailTest, AMessageOfferedAgainAfterOurCopyWasRefusedReachesTheOthersOnce) {
  const receiveReply busy =
      receiveReply::refused("too much of this writer's text is still waiting to be shown");
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "a server" : "not a server");
    if (!server) node->myFlagsClear("s");
    messenger->refusals = 3;
    const QString id = QString::number(++lastId);
    const auto sends = messenger->sends.size();
    const int envelopes = messenger->envelopes->len();
    const auto shown = messenger->shown.size();
    for (int offer = 0; offer < 5; ++offer) {
      auto m = mail("Me;ann", "Writer", id);
      m->set("forward", "Me:ann;Me");
      EXPECT_EQ(arrive(m), offer < 3 ? busy : receiveReply::taken()) << offer;
    }
    // Passed on to ann, or returned to its writer: one stored copy either way.
    EXPECT_EQ(messenger->envelopes->len() - envelopes, 1);
    if (server) {
      EXPECT_EQ(messenger->sends.mid(sends), QStringList{id + " to ann"});
    }
    EXPECT_EQ(messenger->shown.size() - shown, 1);
  }
  EXPECT_EQ(log.lines().filter("arrived again; passed on once").size(), 6);
}

// A peer that is not a server sends back to its writer what it is handed to pass on. Its writer
// counts the message settled at our "+": a return we could not store is refused, so that he
// keeps his mail and offers it again, our user's copy with it; nothing of it is kept or shown
// meanwhile. Offered again once the store takes it, it is returned and shown once.
TEST_F(addressedMailTest, APeerThatIsNotAServerRefusesAReturnItCannotStore) {
  node->myFlagsClear("s");
  const struct {
    const char* name;
    const char* to;
    const char* forward;
    int shown;
  } cases[] = {
      {"handed on to another", "ann", "Me:ann", 0},
      {"ours beside another's", "Me;ann", "Me:ann;Me", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::number(++lastId);
    // A folder where the envelope's file must go makes the store's write fail.
    const QString blocked = dir.filePath("envelopes/" + id);
    ASSERT_TRUE(QDir().mkpath(blocked));
    const int envelopes = messenger->envelopes->len();
    const auto shown = messenger->shown.size();
    const auto offer = [&] {
      auto m = mail(c.to, "Writer", id);
      m->set("forward", c.forward);
      return arrive(m);
    };
    EXPECT_EQ(offer(), receiveReply::refused(XJmessenger::kNotStored));
    EXPECT_EQ(messenger->envelopes->len(), envelopes);
    EXPECT_EQ(messenger->shown.size(), shown);

    ASSERT_TRUE(QDir(blocked).removeRecursively());
    EXPECT_EQ(offer(), receiveReply::taken());
    EXPECT_EQ(messenger->envelopes->len() - envelopes, 1);
    EXPECT_EQ(messenger->shown.size() - shown, c.shown);
  }
}

// One message by two roads: the writer lost the answer to one send and reached the user by
// another. Our user is shown it once, whatever the roads and their order; another text under
// the same id is another message.
TEST_F(addressedMailTest, OneMessageByTwoRoadsIsShownOnce) {
  struct road {
    const char* from;
    int hops;  // -1: no "hopCount"
  };
  struct testCase {
    const char* name;
    std::vector<road> roads;
    const char* secondText;  // the second arrival's text when another
    int shown;
  } cases[] = {
      {"direct, then through a server", {{"Writer", -1}, {"Alpha", 1}}, "", 1},
      {"through a server, then direct", {{"Alpha", 1}, {"Writer", -1}}, "", 1},
      {"through two servers", {{"Alpha", 1}, {"Beta", 1}}, "", 1},
      {"through a server at another hop count", {{"Alpha", 1}, {"Alpha", 2}}, "", 1},
      {"from two senders", {{"Writer", -1}, {"Relay", -1}}, "", 1},
      {"another text under the same id", {{"Writer", -1}, {"Alpha", 1}}, "Lunch at one?", 2},
  };
  for (const testCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::number(++lastId);
    const int before = filed();
    bool first = true;
    for (const road& r : c.roads) {
      auto m = mail("Me", r.from, id);
      if (r.hops >= 0) m->set("hopCount", variant(r.hops));
      if (!first && *c.secondText) m->set("text", c.secondText);
      first = false;
      EXPECT_EQ(arrive(m), receiveReply::taken());
    }
    EXPECT_EQ(filed() - before, c.shown);
  }
  EXPECT_EQ(log.lines().filter("came by another road; shown once").size(), 5);
  EXPECT_TRUE(log.lines().filter("arrived again").isEmpty());
}

}  // namespace
}  // namespace quillet
