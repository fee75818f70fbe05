#include <gtest/gtest.h>

#include <QDir>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "transport/XJnode.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJstuff.h"

namespace quillet {
namespace {

struct nullReceiver : XJreceiverClient {
  QString XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage>, const QString&,
                                         bool) override {
    return {};
  }
};

TEST(XJnodeParametersTest, DefaultsAndWhatTheNodeCopies) {
  testApplication();
  XJnodeParameters p("Ann Lee", "5.0");
  const QDir home(XJnodeParameters::applicationFolder());
  EXPECT_EQ(p.port, 3484);
  EXPECT_TRUE(p.useCompression);
  EXPECT_FALSE(p.realSendToSelf);
  EXPECT_EQ(p.destListFile, home.filePath("destlist"));
  EXPECT_EQ(p.deletedNameFile, home.filePath("deleted names"));
  EXPECT_EQ(p.privateNotesFile, home.filePath("notes"));
  EXPECT_EQ(p.attachmentsFolder, home.path());

  p.port = 4000;
  p.realSendToSelf = true;
  p.useCompression = false;
  p.attachmentsFolder = "/tmp/att";
  XJnode node;
  node.setParams(p);
  EXPECT_EQ(node.getMyname(), "Ann Lee");
  EXPECT_EQ(node.getVersion(), "5.0");
  EXPECT_EQ(node.port, 4000);
  EXPECT_TRUE(node.realSendToSelf);
  EXPECT_FALSE(node.useCompression);
  EXPECT_EQ(node.attachmentsFolder, "/tmp/att");
  EXPECT_TRUE(node.myFlags.isEmpty());
}

TEST(XJnodeTest, ALaterReceiverClientReplacesTheEarlierOne) {
  XJnode node;
  nullReceiver first, second;
  node.registerReceiverClient(&first, "msg");
  node.registerReceiverClient(&second, "MSG");
  EXPECT_EQ(node.receiverClientFor("Msg"), &second);
  EXPECT_EQ(node.receiveClients.size(), 1);
  EXPECT_EQ(node.receiverClientFor("ping"), nullptr);
}

TEST(XJstuffTest, LogsOnlyThroughTheLoggerItWasGiven) {
  testLog log(6);
  XJstuff::XJNinitializeNetworking(nullptr);
  XJstuff::XJNlog(3, "cat", "before");
  XJstuff::XJNinitializeNetworking(&log.log);
  XJstuff::XJNlog(3, "cat", "after");
  XJstuff::XJNinitializeNetworking(nullptr);
  EXPECT_EQ(log.lines(), QStringList{"cat\tafter"});
  EXPECT_EQ(XJstuff::XJNbufferSendSize, 64000);
}

}  // namespace
}  // namespace quillet
