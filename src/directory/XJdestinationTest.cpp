/*
 * Checks the text form of a destination record in both directions, then the accessors around it. A
 * full text is one line of fourteen fields parted by thirteen TABs, from the name to the time it
 * was last seen by anyone. fullRecord and kFullText are two sides of one sample, so a change of
 * the format has to be made in both. Short, lenient and hostile texts follow, then availability,
 * data values and copies. The last test covers the address object that opens endpoints.
 */
#include <gtest/gtest.h>

#include "core/SerializableStuff.h"
#include "core/testLog.h"
#include "directory/TCPIPaddress.h"
#include "directory/XJdestination.h"
#include "directory/testDestinations.h"

namespace quillet {
namespace {

// A record with every field set, and its text field by field.
std::shared_ptr<XJdestination> fullRecord() {
  auto d = std::make_shared<XJdestination>("Bob Jones", "linux", "5.0.0", "s", 3900000100.0);
  d->nickname = "Bobby";
  // One value reaches three escaping rules: CR LF is written as a visible \n, the TAB as four
  // blanks, and the backslash is doubled.
  d->userComments = "line1\r\nline2\twith\\slash";
  d->TCPIPdest.ipAddr = "10.0.0.7";
  d->TCPIPdest.available = true;
  d->displayColor = {190, 0, 63};
  // The fraction shows that writing cuts and does not round: the text holds 3900000000, not
  // 3900000001.
  d->lastTimeSeenByMe = 3900000000.7;
  d->setData("s", "Server");
  d->setData("h", "");
  return d;
}

const QString kFullText =
    "Bob Jones\tBobby\tline1\\nline2    with\\\\slash\t10.0.0.7\t190\t0\t63\tlinux\t5.0.0\t"
    "3900000000\ts\ts=Server|h=\t1\t3900000100";

TEST(XJdestination, writesTheDestinationTextExactly) {
  XJdestination fresh("Alice");
  // The last field is written empty here, not as 0, while the earlier time field is written as 0.
  // A reader keeps its own last time when that field is empty.
  EXPECT_EQ(fresh.serialize(), "Alice\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t");
  EXPECT_EQ(fresh.serialize().count('\t'), 13);
  EXPECT_EQ(fullRecord()->serialize(), kFullText);
}

TEST(XJdestination, isStoredAsATypedObjectLine) {
  // Has to live until the line is read back: it supplies the empty record that the reader fills
  // for the type XJdest.
  testDestinationFactory factory;
  QString line;
  ASSERT_TRUE(SerializableStuff::variantToTypedString(variant(fullRecord()), line));
  // The typed form escapes the text once more: each backslash doubles again.
  EXPECT_EQ(line,
            "oXJdest.Bob Jones\tBobby\tline1\\\\nline2    with\\\\\\\\slash\t10.0.0.7\t190\t0\t63\t"
            "linux\t5.0.0\t3900000000\ts\ts=Server|h=\t1\t3900000100");
  variant back;
  ASSERT_TRUE(SerializableStuff::typedStringToVariant(line, back));
  auto d = back.as<XJdestination>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->userComments, "line1\r\nline2    with\\slash");  // the TAB became four blanks
  EXPECT_EQ(d->lastTimeSeenByMe, 3900000000.0);                 // whole seconds
  // Writing the record that was read gives the same text, so what the first write loses is not
  // lost further in later rounds.
  EXPECT_EQ(d->serialize(), kFullText);
}

TEST(XJdestination, readsEveryFieldBack) {
  XJdestination d;
  ASSERT_TRUE(d.unserialize(kFullText));
  EXPECT_EQ(d.name, "Bob Jones");
  EXPECT_EQ(d.nickname, "Bobby");
  EXPECT_EQ(d.TCPIPdest.ipAddr, "10.0.0.7");
  EXPECT_EQ(d.displayColor, (color{190, 0, 63}));
  EXPECT_EQ(d.platform, "linux");
  EXPECT_EQ(d.version, "5.0.0");
  EXPECT_EQ(d.flags, "s");
  EXPECT_EQ(d.getData("s"), "Server");
  // Tested with HasKey because getData returns an empty text for a missing key too.
  EXPECT_TRUE(d.data->HasKey("h"));
  EXPECT_TRUE(d.TCPIPdest.available);
  EXPECT_EQ(d.lastTimeSeenByAnyone, 3900000100.0);
}

TEST(XJdestination, shortTextsKeepWhatTheRecordHeld) {
  struct {
    const char* text;
    bool accepted;
    bool available;
    double seenByAnyone;
    bool hasData;
  } cases[] = {
      // Eleven fields up to the flags: availability, data and the last time stay.
      {"A\t\t\t1.2.3.4\t0\t0\t0\t\t\t5\ts", true, false, 42, false},
      // Eleven fields whose flags are empty: the empty last piece does not count.
      {"A\t\t\t1.2.3.4\t0\t0\t0\t\t\t5\t", false, false, 42, false},
      // Thirteen TABs and an empty field 14: the last time stays.
      {"A\t\t\t\t0\t0\t0\t\t\t5\t\tk=v\t1\t", true, true, 42, true},
      {"A\t\t\t\t0\t0\t0\t\t\t5\t\t\t1\t77", true, true, 77, false},
      {"", false, false, 42, false},
  };
  for (const auto& c : cases) {
    // Starts from a filled record, so a field that was kept can be told from one that was reset:
    // the name is Old and the last time is 42.
    XJdestination d("Old", "p", "v", "f", 42);
    EXPECT_EQ(d.unserialize(c.text), c.accepted) << c.text;
    EXPECT_EQ(d.name, c.accepted ? "A" : "Old") << c.text;
    EXPECT_EQ(d.TCPIPdest.available, c.available) << c.text;
    EXPECT_EQ(d.lastTimeSeenByAnyone, c.seenByAnyone) << c.text;
    // An empty data field makes no dictionary, as the case ending in 77 shows.
    EXPECT_EQ(d.hasData(), c.hasData) << c.text;
  }
}

TEST(XJdestination, readsNumbersAndDataLeniently) {
  XJdestination d;
  d.TCPIPdest.ipAddr = "9.9.9.9";
  // Unreadable numbers become 0 and colour parts are held to 0..255: x gives 0, 300 gives 255 and
  // -4 gives 0. In the data, a piece without an equals sign is dropped, and the first equals sign
  // ends the key, so two=a=b stores a=b under two.
  ASSERT_TRUE(d.unserialize("A\t\t\t\tx\t300\t-4\t\t\tsoon\t\tk=v|e=|bare|two=a=b\t0\t"));
  EXPECT_EQ(d.TCPIPdest.ipAddr, "9.9.9.9");  // an empty address field leaves it
  EXPECT_EQ(d.displayColor, (color{0, 255, 0}));
  EXPECT_EQ(d.lastTimeSeenByMe, 0);
  ASSERT_TRUE(d.data);
  EXPECT_EQ(d.data->Count(), 3);
  EXPECT_EQ(d.getData("k"), "v");
  EXPECT_TRUE(d.data->HasKey("e"));
  EXPECT_EQ(d.getData("two"), "a=b");
  EXPECT_FALSE(d.data->HasKey("bare"));
}

TEST(XJdestination, refusesOrCutsHostileFields) {
  testLog log;
  // The same text as a fresh record has after its name, so only the name can cause the refusal.
  const QString tail = "\t\t\t\t0\t0\t0\t\t\t0\t\t\t0\t";
  // Names that break the rule refuse the whole record, and the refusal is logged.
  for (const QString& name :
       {QString("Eve\r\nforged"), QString(64, 'e'), QString("Eve;x"), QString("")}) {
    XJdestination d("Keep");
    EXPECT_FALSE(d.unserialize(name + tail)) << name.toStdString();
    EXPECT_EQ(d.name, "Keep");
  }
  EXPECT_EQ(log.lines().size(), 4);
  // The CR LF of the name is logged as visible escapes, so the entry stays on one line.
  EXPECT_TRUE(
      log.lines().at(0).startsWith("XJdestination\tRefused a destination with the name "
                                   "Eve\\r\\nforged"));

  // A peer's fields arrive through the typed line, whose "\n" turns into CR LF before the
  // record reads its text: those fields lose their control characters and are cut.
  XJdestination d;
  // Each field is cleaned by itself: linux, CR LF, 1 becomes linux1, eighty letters v are cut to
  // 63, and the flags keep only s and x. The record is still accepted, since only its name can be
  // at fault in the refusals above.
  ASSERT_TRUE(d.unserialize("Eve\tnick\r\nname\t\tevil.example\t0\t0\t0\tlinux\r\n1\t" +
                            QString(80, 'v') + "\t0\ts\r\nx1\tk\r\n=v\r\n\t1\t"));
  EXPECT_EQ(d.nickname, "nickname");
  EXPECT_EQ(d.TCPIPdest.ipAddr, "");  // not an address: ignored
  EXPECT_EQ(d.platform, "linux1");
  EXPECT_EQ(d.version, QString(63, 'v'));
  EXPECT_EQ(d.flags, "sx");
  EXPECT_EQ(d.getData("k"), "v");
  const QString written = d.serialize();
  EXPECT_EQ(written.count('\t'), 13);
  EXPECT_FALSE(written.contains('\r') || written.contains('\n'));
}

TEST(XJdestination, writingNeverForgesAField) {
  // The fields are set directly, past the checks of unserialize, so the writer has to clean them
  // itself. A TAB inside platform or data is removed, while in the comments it becomes four
  // blanks; either way the count of TABs stays thirteen.
  XJdestination d("Mallory");
  d.platform = "linux\t1\t2";
  d.flags = "s\r\n";
  d.setData("k\t", "v\tw");
  d.userComments = "a\tb";
  const QString text = d.serialize();
  EXPECT_EQ(text, "Mallory\t\ta    b\t\t0\t0\t0\tlinux12\t\t0\ts\tk=vw\t0\t");
}

TEST(XJdestination, availabilityStatusAndAddress) {
  XJdestination d("A");
  d.TCPIPdest.available = true;
  d.TCPIPdest.ipAddr = "10.0.0.1";
  EXPECT_FALSE(d.isAvailable());  // never heard from directly
  // The two answers differ at this point: the status is already 1 while isAvailable still waits
  // for a direct contact, which touch supplies below.
  EXPECT_EQ(d.getStatus(), "1");
  QStringList opened;
  // Notes the address and opens nothing, so the test needs no socket.
  const TCPIPaddress::endpointMaker endpoints = [&](endpointClient*, const QString& a, int32_t) {
    opened << a;
    return std::shared_ptr<endpoint>();
  };
  auto address = std::dynamic_pointer_cast<TCPIPaddress>(d.makeAddress(3484, endpoints));
  ASSERT_TRUE(address);
  EXPECT_EQ(address->name, "A");
  EXPECT_EQ(address->address, "10.0.0.1");
  EXPECT_EQ(address->port, 3484);
  address->makeEndpoint(nullptr, 0, 0);  // through the maker it was given
  EXPECT_EQ(opened, QStringList{"10.0.0.1"});
  d.touch(5);
  EXPECT_TRUE(d.isAvailable());
  EXPECT_EQ(d.lastTimeSeenByAnyone, 5);
  d.TCPIPdest.available = false;
  EXPECT_EQ(d.getStatus(), "2");
  // An unavailable record gives no address object, although it still holds and prints its IP
  // address.
  EXPECT_FALSE(d.makeAddress(3484, endpoints));
  EXPECT_EQ(d.TCPIPdest.getPrintableAddress(), "10.0.0.1");
}

TEST(XJdestination, dataValues) {
  XJdestination d("A");
  EXPECT_EQ(d.getData("h"), "");
  d.removeData("h");  // no dictionary: nothing happens
  EXPECT_FALSE(d.hasData());
  d.setData("h", "");
  EXPECT_TRUE(d.data->HasKey("h"));
  EXPECT_EQ(d.getData("h"), "");
  EXPECT_TRUE(d.serialize().contains("\th=\t"));
  d.removeData("h");
  // hasData tells whether a dictionary exists, not whether it has entries. Removing the last key
  // leaves an empty one; clearData drops the dictionary itself.
  EXPECT_TRUE(d.hasData());
  EXPECT_EQ(d.data->Count(), 0);
  d.setData("x", "1");
  d.clearData();
  EXPECT_FALSE(d.hasData());
}

TEST(XJdestination, copiesShareNothing) {
  auto original = fullRecord();
  original->index = 7;
  XJdestination copy(*original);
  EXPECT_EQ(copy.serialize(), original->serialize());
  // The index is not copied: the copy starts at 0 although the original has 7.
  EXPECT_EQ(copy.index, 0);
  copy.setData("s", "Other");
  copy.TCPIPdest.ipAddr = "1.1.1.1";
  // The data sits behind a pointer. Had the copy taken only the pointer, this would now read
  // Other.
  EXPECT_EQ(original->getData("s"), "Server");
  EXPECT_EQ(original->TCPIPdest.ipAddr, "10.0.0.7");

  XJdestination bare("A");
  XJdestination bareCopy(bare);
  // Copying a record without a dictionary gives the copy an empty one; the written text is the
  // same for both.
  EXPECT_TRUE(bareCopy.hasData());
  EXPECT_EQ(bareCopy.serialize(), bare.serialize());
}

TEST(TCPIPaddress, makesANewEndpointEachCallThroughItsMaker) {
  std::vector<std::tuple<endpointClient*, QString, int32_t>> calls;
  // A made-up pointer that is only passed on and compared, so it must not be dereferenced.
  auto fakeClient = reinterpret_cast<endpointClient*>(0x10);
  TCPIPaddress address("10.0.0.9", 3484, [&](endpointClient* c, const QString& a, int32_t p) {
    calls.emplace_back(c, a, p);
    return std::shared_ptr<endpoint>();
  });
  address.makeEndpoint(fakeClient, 64000, 64000);
  address.makeEndpoint(fakeClient, 1, 2);
  ASSERT_EQ(calls.size(), 2u);
  // The third value is the port; the buffer sizes given to makeEndpoint do not reach the maker.
  EXPECT_EQ(calls[0], std::make_tuple(fakeClient, QString("10.0.0.9"), 3484));
  TCPIPaddress withoutMaker("10.0.0.9", 3484, nullptr);
  EXPECT_FALSE(withoutMaker.makeEndpoint(fakeClient, 0, 0));
  XJaddress abstract;
  EXPECT_FALSE(abstract.makeEndpoint(fakeClient, 0, 0));
}

}  // namespace
}  // namespace quillet
