#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/testApplication.h"
#include "core/testFiles.h"
#include "messages/XJmessage.h"
#include "messaging/receivedMessageIds.h"

namespace quillet {
namespace {

XJmessage arrival(const QString& id, const QString& text = "hi") {
  XJmessage m;
  m.set("from", "Ann");
  m.set("orig", "Ann");
  m.set("id", id);
  m.set("ZQtype", "alert");
  m.set("text", text);
  return m;
}

class receivedMessageIdsTest : public ::testing::Test {
 protected:
  receivedMessageIdsTest() { testApplication(); }

  std::unique_ptr<receivedMessageIds> open() {
    return std::make_unique<receivedMessageIds>(
        file(), [this] { return clock; }, [] { return 100.0; });
  }
  QString file() const { return folder.filePath("received ids"); }

  QTemporaryDir folder;
  double clock = 3900000000;
};

TEST_F(receivedMessageIdsTest, aMessageIsKnownByItsSenderWriterIdKindForwardingAndText) {
  XJmessage first = arrival("7");
  const QByteArray key = receivedMessageIds::keyOf(first);
  XJmessage same = arrival("7");
  EXPECT_EQ(receivedMessageIds::keyOf(same), key);
  for (const char* part : {"from", "orig", "id", "ZQtype", "ZQctrlType", "forward", "text"}) {
    SCOPED_TRACE(part);
    XJmessage other = arrival("7");
    other.set(part, other.get(part).toString() + "8");
    EXPECT_NE(receivedMessageIds::keyOf(other), key);
  }
  // Parts cannot borrow from one another.
  XJmessage a = arrival("7", "b");
  a.set("ZQtype", "a");
  XJmessage b = arrival("7", "1:ab");
  b.set("ZQtype", "");
  EXPECT_NE(receivedMessageIds::keyOf(a), receivedMessageIds::keyOf(b));
  // A long text: another length or another first or last character is another message.
  const QString longText = QString(300000, QChar('x'));
  XJmessage longOne = arrival("7", longText);
  const QByteArray longKey = receivedMessageIds::keyOf(longOne);
  XJmessage longAgain = arrival("7", longText);
  EXPECT_EQ(receivedMessageIds::keyOf(longAgain), longKey);
  for (const QString& changed : {longText + "x", QString(longText).replace(0, 1, "y"),
                                 QString(longText).replace(longText.size() - 1, 1, "y")}) {
    XJmessage other = arrival("7", changed);
    EXPECT_NE(receivedMessageIds::keyOf(other), longKey);
  }
  XJmessage noId;
  noId.set("from", "Ann");
  EXPECT_TRUE(receivedMessageIds::keyOf(noId).isEmpty());
}

// A copy that went round a loop of servers differs from the one taken only in its hop count.
TEST_F(receivedMessageIdsTest, aMessageThatPassedServersIsKnownByItsHopCountToo) {
  const auto withHops = [](const variant& hops) {
    XJmessage m = arrival("7");
    m.set("forward", "Srv:Bo");
    if (!hops.isNil()) m.set("hopCount", hops);
    return receivedMessageIds::keyOf(m);
  };
  const QByteArray once = withHops(variant(int32_t{1}));
  EXPECT_EQ(withHops(variant(int32_t{1})), once);  // the same copy again
  EXPECT_NE(withHops(variant(int32_t{3})), once);  // back round the loop
  EXPECT_NE(withHops(variant()), once);
  EXPECT_NE(withHops(variant(int32_t{0})), withHops(variant()));
  // A message that carries no count keeps the key it had before the count was part of keys:
  // what the file holds from then is still known.
  XJmessage direct = arrival("7");
  EXPECT_EQ(receivedMessageIds::keyOf(direct).toHex(), "37ccd332ca40b60ce41a86e06626a541");
}

TEST_F(receivedMessageIdsTest, whatArrivedIsKnownForThePeriodAndAfterARestart) {
  XJmessage m = arrival("7");
  const QByteArray key = receivedMessageIds::keyOf(m);
  {
    auto ids = open();
    EXPECT_FALSE(ids->seen(key));
    ids->add(key);
    EXPECT_TRUE(ids->seen(key));
    EXPECT_FALSE(ids->seen({}));
    ids->add({});
    EXPECT_EQ(ids->size(), 1);
  }  // written as it goes
  EXPECT_EQ(testFiles::modeOf(file()), 0600);
  auto ids = open();
  EXPECT_TRUE(ids->seen(key));
  clock += 101;  // the period is over
  EXPECT_FALSE(ids->seen(key));
  EXPECT_EQ(ids->size(), 0);
}

TEST_F(receivedMessageIdsTest, writesAtMostOnceASecondWhileMessagesArrive) {
  auto ids = open();
  ids->saveDelay = 50;
  for (int i = 0; i < 3; ++i) {
    XJmessage m = arrival(QString::number(i));
    ids->add(receivedMessageIds::keyOf(m));
  }
  EXPECT_FALSE(QFile::exists(file()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file()); }, kOutcomeWaitMs));
  EXPECT_EQ(testFiles::readFile(file()).count("\r\n"), 3);
}

TEST_F(receivedMessageIdsTest, theStoreIsBoundedAndPassesOverLinesItCannotRead) {
  XJmessage kept = arrival("1");
  const QByteArray key = receivedMessageIds::keyOf(kept);
  QFile damaged(file());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("garbage\r\n3900000000 " + key.toHex() + "\r\n3900000000 zz\r\nx y z\r\n\r\n");
  damaged.close();
  auto ids = open();
  EXPECT_EQ(ids->size(), 1);
  EXPECT_TRUE(ids->seen(key));
  // One more than it holds: the oldest goes.
  for (qsizetype i = 0; i < receivedMessageIds::maxEntries; ++i)
    ids->add(QByteArray::number(i).rightJustified(16, '0'));
  EXPECT_EQ(ids->size(), receivedMessageIds::maxEntries);
  EXPECT_FALSE(ids->seen(key));
  EXPECT_TRUE(ids->seen(QByteArray("0").rightJustified(16, '0')));
}

}  // namespace
}  // namespace quillet
