/*
 * Checks the delivery envelope from three sides: the exact text it writes, the way states and
 * histories move as sends report, and what it accepts when reading. Most tests build an envelope
 * from the message of outgoing() and look at it through openDelivery, which opens the two
 * protected tables. Tests that compare history lines hold a fixedNow first, since the date in a
 * line is taken when the line is added.
 */
#include <gtest/gtest.h>

#include "core/iconText.h"
#include "core/listUtilities.h"
#include "core/testLog.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJmessage.h"
#include "messages/messagesTestSupport.h"

namespace quillet {
namespace {

constexpr double kThreeDays = 259200;

// Pins the date of history lines while it lives.
struct fixedNow {
  fixedNow() {
    XJenvelopeDelivery::nowText = [] { return QStringLiteral("1/2/24 3:04:05 PM"); };
  }
  ~fixedNow() { XJenvelopeDelivery::nowText = saved; }
  // Members are initialized before the constructor body runs, so this holds the former function
  // even though the body then replaces it. The destructor puts it back, which keeps the pinned
  // date out of later tests.
  std::function<QString()> saved = XJenvelopeDelivery::nowText;
};

// Reaches the tables the class keeps to itself.
class openDelivery : public XJenvelopeDelivery {
 public:
  using XJenvelopeDelivery::delivery;
  using XJenvelopeDelivery::state;
  using XJenvelopeDelivery::XJenvelopeDelivery;
};

list names(std::initializer_list<const char*> items) {
  list l;
  for (const char* item : items) l.append(item);
  return l;
}

// A fixed id and date make the serialized text predictable. There is no "Mdelay", so an envelope
// built from it as it stands has status "10" and counts its return from 3800000000.
XJmessage outgoing() {
  XJmessage m("msg", messageOrigin{"linux", "5.0", "", "Ann"}, "Bob;Cy", 3800000000.0);
  m.set("id", "1700000000000");
  return m;
}

TEST(XJenvelopeDelivery, textIsTheEnvelopeThenTheDeliveryFields) {
  fixedNow now;
  XJmessage m = outgoing();
  const list to = names({"Bob", "Cy"});
  openDelivery d(m, "Hello", to, &to, kThreeDays);
  // The nine envelope lines: folder 2 is Sending, -1 means no attachments, and the last line is
  // the empty flags. With no icon the mark follows directly.
  const QString envelope =
      "s1700000000000\r\nf3800000000\r\ni2\r\nsHello\r\nsBob, Cy\r\ns10\r\nbt\r\ni-1\r\ns\r\n";
  // 3800000000 + 259200 = 3800259200. Both names are in state 0, and the history table is still
  // empty, hence two TABs side by side.
  EXPECT_EQ(d.serialize(), envelope + "%|%3800259200\tBob\\ni0\\nCy\\ni0\\n\t\t0\t0");

  d.deliveredTo("Bob", "Delivered to $1 on $2");
  // Only Bob's state and history change. The CR that ends the history line is written as it is,
  // while the line end that serializeHash puts after the value is escaped.
  EXPECT_EQ(d.serialize(), envelope +
                               "%|%3800259200\tBob\\ni1\\nCy\\ni0\\n\t"
                               "Bob\\nsDelivered to Bob on 1/2/24 3:04:05 PM\r\\n\t0\t0");
  EXPECT_EQ(d.type(), "XJed");
}

TEST(XJenvelopeDelivery, aDelayedMessageCountsItsReturnFromTheDelay) {
  XJmessage m = outgoing();
  const list to = names({"Bob"});
  XJenvelopeDelivery now(m, "s", to, nullptr, kThreeDays);
  EXPECT_EQ(now.status, "10");
  EXPECT_EQ(now.delay, 0);
  EXPECT_EQ(now.returnDate, 3800000000.0 + kThreeDays);
  // No list of named recipients gives an empty who, though Bob is still pending through handTo.
  EXPECT_EQ(now.who, "");
  EXPECT_EQ(now.folderID, 2);

  m.set("Mdelay", 3800000600.0);
  m.set("priority", "urgent");
  m.set("Micon", QString(iconText::kTextLength, u'F'));
  XJenvelopeDelivery later(m, "s", to, &to, kThreeDays);
  EXPECT_EQ(later.status, "13");
  EXPECT_EQ(later.delay, 3800000600.0);
  // The 600 seconds of delay move the return to 3800259800; the envelope's date, checked next,
  // stays that of the message.
  EXPECT_EQ(later.returnDate, 3800000600.0 + kThreeDays);
  EXPECT_EQ(later.date, 3800000000.0);
  EXPECT_EQ(later.flags, "urgent");
  EXPECT_GE(later.iconIndex, 0);
}

TEST(XJenvelopeDelivery, statesMoveAsSendsReport) {
  fixedNow now;
  XJmessage m = outgoing();
  const list to = names({"a", "b", "c", "d", "a"});
  openDelivery d(m, "s", to, &to, kThreeDays);
  EXPECT_EQ(d.state.len(), 4);  // a name handed twice is one entry
  EXPECT_TRUE(d.isMessageNotDelvered());

  d.deliveredTo("a", "Delivered to $1 on $2");  // straight from pending
  d.setState("b", XJenvelopeDelivery::kInProgress);
  d.setState("c", XJenvelopeDelivery::kInProgress);
  EXPECT_TRUE(d.isMessageInProgress());
  // Three failures with three outcomes: b was in progress and goes back to pending, a stays
  // delivered, and zed only gets a history line.
  d.deliveryFailed("b", "no route");  // in progress -> pending
  d.deliveryFailed("a", "late");      // delivered stays delivered, the line is added
  d.deliveryFailed("zed", "x");       // no state: a line, still no state
  struct expectation {
    const char* name;
    int32_t state;
  } states[] = {{"a", 1}, {"b", 0}, {"c", 3}, {"d", 0}, {"zed", -1}};
  for (const auto& s : states) EXPECT_EQ(d.getState(s.name), s.state) << s.name;
  EXPECT_TRUE(d.isMessagePending("b"));
  EXPECT_FALSE(d.isMessagePending("zed"));
  // c is still in progress here, so it is in the text of undelivered names but not in the list of
  // pending ones.
  EXPECT_EQ(d.getUndeliveredListAsString(), "b, c, d");
  EXPECT_EQ(listUtilities::joinList(d.getUndeliveredList(), ","), "b,d");

  d.clearInProgress();
  EXPECT_EQ(d.getState("c"), 0);
  d.deliveryAbort("delivery aborted by user");
  EXPECT_EQ(d.getState("a"), 1);
  for (const char* name : {"b", "c", "d"}) EXPECT_EQ(d.getState(name), 2);
  EXPECT_FALSE(d.isMessageNotDelvered());
  // d was aborted and has a history line, but without a state it is missing from this list and
  // from the report below. zed is missing there for the same reason.
  d.clearState("d");
  EXPECT_EQ(d.getUndeliveredListAsString(), "b, c");

  const QString when = " on 1/2/24 3:04:05 PM";
  // Histories come first, name by name and each in the order its lines were added, then one line
  // per state that has names. The last line has no CR.
  EXPECT_EQ(d.getDeliveryStatusAsString(),
            "Delivered to a" + when + "\rDelivery attempt to a failed" + when + " (late)\r" +
                "Delivery attempt to b failed" + when + " (no route)\r" + "Delivery to b aborted" +
                when + " (delivery aborted by user)\r" + "Delivery to c aborted" + when +
                " (delivery aborted by user)\r" + "Message delivered to: a\r" +
                "Delivery aborted to: b; c");

  openDelivery empty(m, "s", list(), nullptr, kThreeDays);
  EXPECT_FALSE(empty.isMessageNotDelvered());
  EXPECT_EQ(empty.getDeliveryStatusAsString(), "");
}

TEST(XJenvelopeDelivery, historyLinesFillTheFirstPlaceholdersOnly) {
  fixedNow now;
  XJmessage m = outgoing();
  openDelivery d(m, "s", names({"Bob"}), nullptr, kThreeDays);
  d.addDeliveryMessage("$1 and $1 at $2, $2", "Bob");
  EXPECT_EQ(d.delivery.get("Bob"), variant("Bob and $1 at 1/2/24 3:04:05 PM, $2\r"));
}

TEST(XJenvelopeDelivery, writtenAndReadBackGivesEqualFieldsTablesAndIcon) {
  fixedNow now;
  XJmessage m = outgoing();
  m.set("Micon", QString(iconText::kTextLength, u'7'));
  m.set("Mdelay", 3800000600.0);
  const list to = names({"Bob", "Cy"});
  // The subject holds a line end and the mark itself; reading must still cut at the later mark,
  // the one before returnDate.
  openDelivery d(m, "Multi\r\nline %|% subject", to, &to, kThreeDays);
  d.deliveryFailed("Bob", "tab\there %|%|% and \\ backslash");
  d.setState("Cy", XJenvelopeDelivery::kInProgress);
  d.folderAfterSend = -7;  // no sender uses it, but a negative folder still reads back
  // Comparing the text written again with this one covers all fields at once; the checks after it
  // show single values.
  const QString text = d.serialize();

  openDelivery back;
  ASSERT_TRUE(back.unserialize(text));
  EXPECT_EQ(back.serialize(), text);
  EXPECT_EQ(back.subject, "Multi\r\nline %|% subject");
  EXPECT_EQ(back.iconIndex, d.iconIndex);
  EXPECT_EQ(back.folderAfterSend, -7);
  EXPECT_EQ(back.delay, 3800000600.0);
  EXPECT_EQ(back.returnDate, 3800000600.0 + kThreeDays);
  EXPECT_EQ(back.getState("Cy"), 3);
  // The reason cannot move the boundaries: its TAB and marks are written as a blank and "%/%".
  EXPECT_EQ(back.delivery.get("Bob"), variant("Delivery attempt to Bob failed on 1/2/24 3:04:05 PM "
                                              "(tab here %/%/% and \\ backslash)\r"));
}

TEST(XJenvelopeDelivery, textsThatAreNoDeliveryEnvelopeAreRefusedAndLogged) {
  testLog log;
  XJmessage m = outgoing();
  openDelivery good(m, "s", names({"Bob"}), nullptr, kThreeDays);
  const QString text = good.serialize();
  // The cases vary one boundary each: the delay's digits, the mark, the number of TABs, and empty
  // fields. The shortest text that reads has its mark at position 0 and its first TAB right behind
  // it, at 3.
  struct testCase {
    QString text;
    bool reads;
  } cases[] = {
      {text, true},
      {text + "trailing words", true},      // what follows the delay's digits is ignored
      {text.left(text.size() - 1), false},  // the last field empty
      {QString(text).replace("%|%", "%%"), false},
      {"", false},
      {"%|%\t\t\t0\t0", true},  // every field empty but the two numbers
      {"%|%\t\t0\t0", false},   // a TAB short
      {"x%|%1\t\t\t0\t0", true},
  };
  for (const auto& c : cases) {
    openDelivery d;
    EXPECT_EQ(d.unserialize(c.text), c.reads) << c.text.toStdString();
    // A refused text must leave the state table as the constructor made it, empty.
    if (!c.reads) {
      EXPECT_EQ(d.state.len(), 0);
    }
  }
  EXPECT_TRUE(log.content.contains("Unreadable delivery envelope"));
}

}  // namespace
}  // namespace quillet
