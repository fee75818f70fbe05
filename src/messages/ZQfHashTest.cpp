#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/testReports.h"
#include "messages/ZQfHash.h"
#include "messages/messagesTestSupport.h"

namespace quillet {
namespace {

TEST(ZQfHash, storesMessagesByIdAndHandsThemBack) {
  testRecordsFactory records;
  testLog log;
  QTemporaryDir dir;
  const QString folder = dir.filePath("messages");
  {
    ZQfHash store(folder);
    auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
    m->set("id", "1700000000000");
    m->set("text", "Hello\r\nthere \\o/");
    store.set("1700000000000", m);
  }
  // The file is the message's storage form as an object line, escaped once more.
  EXPECT_EQ(testFiles::readFile(folder + "/1700000000000"),
            "oXJme.plat\\nlinux\\nvers\\n5.0\\nfromFlags\\ns\\nfrom\\nAnn\\ntype\\nmsg\\n"
            "date\\n3800000000\\nto\\nsBob\\nid\\ns1700000000000\\n"
            "text\\nsHello\\\\nthere \\\\\\\\o/\\n.\\n\r\n");

  ZQfHash reopened(folder);
  auto back = reopened.getM("1700000000000");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get("id"), variant("1700000000000"));
  EXPECT_EQ(back->get("text"), variant("Hello\r\nthere \\o/"));
  EXPECT_FALSE(reopened.getM("1700000000001"));

  reopened.set("17", std::make_shared<XJenvelope>());
  EXPECT_FALSE(reopened.getM("17"));
  EXPECT_TRUE(log.content.contains("Unreadable message: 17"));
}

// A message whose storage form cannot be made (here a bundle key that holds no file, or a value
// that is such a message) is not stored: the pending copy on disk stays, and the caller hears.
TEST(ZQfHash, aMessageThatCannotBeWrittenLeavesTheStoredOne) {
  testRecordsFactory records;
  testLog log;
  testReports reports;
  QTemporaryDir dir;
  ZQfHash store(dir.filePath("messages"));
  auto m = std::make_shared<XJmessage>("msg", kOrigin, "Bob", 3800000000.0);
  m->set("text", "waiting");
  ASSERT_EQ(store.trySet("5", m), QString());
  const QByteArray before = testFiles::readFile(dir.filePath("messages/5"));

  auto broken = m->cloneMessage();
  broken->set("encs", "not a file");
  auto holder = m->cloneMessage();
  holder->set("quoted", broken->cloneMessage());
  for (const auto& bad : {broken, holder}) {
    EXPECT_TRUE(bad->serialize().isEmpty());
    EXPECT_FALSE(store.trySet("5", bad).isEmpty());
    EXPECT_EQ(testFiles::readFile(dir.filePath("messages/5")), before);
    EXPECT_EQ(store.getM("5")->get("text"), variant("waiting"));
  }
  EXPECT_TRUE(log.content.contains("Could not store \"5\""));
  EXPECT_FALSE(reports.shown.isEmpty());  // a bug, reported as one
}

}  // namespace
}  // namespace quillet
