/*
 * Walks an envelope store kept in a temporary folder and checks which keys are visited, what each
 * visit gives and what is logged. Files that are no envelopes are written straight into the
 * folder, beside those the store writes. The second test changes the store after the walk has
 * taken its keys.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/storedHash.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/messagesTestSupport.h"

namespace quillet {
namespace {

class envelopeWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.filePath("envelopes");
  }
  // Each call builds new hashes over the same folder, so a second store has to read the files and
  // cannot answer from what the first one kept.
  std::shared_ptr<storedHash> open() {
    return std::make_shared<storedHash>(std::make_shared<fHash>(folder));
  }

  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  QString folder;
};

TEST_F(envelopeWalk, visitsEveryStoredEnvelopeButTheFolderFile) {
  {
    auto store = open();
    store->set("1", std::make_shared<XJenvelope>("1", "Ann", 0, "a", 1, false));
    XJmessage m;
    m.set("id", "2");
    list to;
    to.append("Bob");
    store->set("2", std::make_shared<XJenvelopeDelivery>(m, "b", to, &to, 10));
  }
  ASSERT_TRUE(testFiles::writeFile(folder + "/.DS_Store", "finder"));
  // The tag is that of a delivery envelope but the text has no TABs, so both the envelope and the
  // walk log a failure.
  ASSERT_TRUE(testFiles::writeFile(folder + "/3", "oXJed.not a delivery envelope\r\n"));

  auto store = open();
  XJenvelopeIterator walk(*store);
  EXPECT_EQ(walk.lastKeyDelivered(), "");
  QStringList seen;
  std::shared_ptr<XJenvelope> envelope;
  int visits = 0;
  // The count stops a walk that would never end.
  while (walk.nextEnvelope(envelope) && visits++ < 10)
    seen << walk.lastKeyDelivered() + "=" + (envelope ? envelope->type() : "nil");
  // Sorted, so the test does not depend on the order of the store's keys.
  seen.sort();
  EXPECT_EQ(seen, (QStringList{"1=XJen", "2=XJed", "3=nil"}));
  EXPECT_TRUE(log.content.contains("Unreadable envelope: 3"));
  EXPECT_TRUE(log.content.contains("Unreadable delivery envelope"));

  // After the end the last key stays and nothing moves.
  const QString last = walk.lastKeyDelivered();
  EXPECT_FALSE(walk.nextEnvelope(envelope));
  EXPECT_EQ(walk.lastKeyDelivered(), last);
}

TEST_F(envelopeWalk, keysAreThoseOfTheMomentTheWalkBegins) {
  auto store = open();
  std::shared_ptr<XJenvelope> envelope;
  XJenvelopeIterator empty(*store);
  EXPECT_FALSE(empty.nextEnvelope(envelope));

  store->set("1", std::make_shared<XJenvelope>("1", "Ann", 0, "a", 1, false));
  XJenvelopeIterator walk(*store);
  store->delete_("1");
  store->set("2", std::make_shared<XJenvelope>("2", "Ann", 0, "a", 1, false));
  // Taken after the deletion, so only what the visit itself logs can make a difference.
  const QString logged = log.content;
  EXPECT_TRUE(walk.nextEnvelope(envelope));
  EXPECT_EQ(walk.lastKeyDelivered(), "1");
  EXPECT_FALSE(envelope);
  EXPECT_EQ(log.content, logged);  // a deleted envelope is not a broken one
  EXPECT_FALSE(walk.nextEnvelope(envelope));
}

}  // namespace
}  // namespace quillet
