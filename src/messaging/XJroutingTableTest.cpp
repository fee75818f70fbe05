#include <gtest/gtest.h>

#include "messaging/XJroutingTable.h"

namespace quillet {
namespace {

TEST(XJroutingTable, OneServerFormFollowsItsServersRename) {
  XJroutingTable table(QStringLiteral("srvA"));
  EXPECT_FALSE(table.theHash.has_value());
  EXPECT_EQ(table.serialize(), QStringLiteral("srvA"));
  EXPECT_FALSE(table.serverNameChange(QStringLiteral("srvX"), QStringLiteral("srvB")));
  EXPECT_EQ(table.serialize(), QStringLiteral("srvA"));
  EXPECT_TRUE(table.serverNameChange(QStringLiteral("SRVA"), QStringLiteral("srvB")));
  EXPECT_EQ(table.serialize(), QStringLiteral("srvB"));
}

TEST(XJroutingTable, PairsFormNeverChangesWithARename) {
  XJroutingTable table(QStringLiteral("ann:srvA,bob:srvB"));
  EXPECT_TRUE(table.singleServer.isEmpty());
  EXPECT_EQ(table.serialize(), QStringLiteral("ann:srvA,bob:srvB"));
  EXPECT_FALSE(table.serverNameChange(QStringLiteral("srvA"), QStringLiteral("srvC")));
  EXPECT_EQ(table.serialize(), QStringLiteral("ann:srvA,bob:srvB"));
}

TEST(XJroutingTable, PairsTextReading) {
  struct testCase {
    const char* text;
    const char* serialized;
  };
  const testCase cases[] = {
      {"ann:srvA,bob", "ann:srvA"},       // an entry without ":" is skipped
      {"ann:srvA,ann:srvB", "ann:srvB"},  // a later entry replaces an earlier one
      {"ann:srv:A", "ann:srv:A"},         // the server keeps further colons
      {"Lee, Ann:srvA", " Ann:srvA"},     // a name with "," cannot be carried
      {":srvA", ":srvA"},                 // an entry with an empty name
      {"ANN:srvA,ann:srvB", "ANN:srvB"},  // names compare without letter case
  };
  for (const testCase& c : cases) {
    XJroutingTable table(QString::fromUtf8(c.text));
    EXPECT_EQ(table.serialize(), QString::fromUtf8(c.serialized)) << c.text;
  }
}

}  // namespace
}  // namespace quillet
