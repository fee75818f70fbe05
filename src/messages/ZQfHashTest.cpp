#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/testFiles.h"
#include "core/testLog.h"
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

}  // namespace
}  // namespace quillet
