#include <gtest/gtest.h>

#include <cstdlib>

#include "core/testApplication.h"
#include "core/testLog.h"
#include "transport/fakeBonjour.h"

namespace quillet {
namespace {

// The handler over the real client, with the system bus pointed at a socket that does not
// exist: the client finds no daemon without ever reaching one of this machine's.
TEST(avahiConnection, withNoDaemonReachableTheFactIsLoggedOnceAndDiscoveryStaysQuiet) {
  testApplication();
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quillet-test/system_bus_socket", 1);
  testLog log(6);
  fakeBonjourNode node;
  for (int i = 0; i < 2; ++i) {
    XJbonjourHandler handler(node);
    EXPECT_EQ(handler.browser(), nullptr);
    EXPECT_FALSE(handler.registered);
    handler.startBrowse();
    handler.register_();
    handler.close();
  }
  ASSERT_EQ(log.lines().size(), 1) << log.content.toStdString();
  EXPECT_TRUE(log.lines()[0].startsWith("XJbonjour\tDNS Service Discovery is unavailable ("));
}

}  // namespace
}  // namespace quillet
