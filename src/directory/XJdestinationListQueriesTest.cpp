/*
 * Runs the list's queries against a few hand-made records and compares the names they give, joined
 * by commas, so that order is checked as well as content. Records go in through addTCPIP, the path
 * real peers take, so the flags, the availability and the direct-contact time that the filters
 * read are set by the list itself. The later tests cover the subnet mask, public copies without
 * private keys, and the split between clients and servers.
 */
#include <gtest/gtest.h>

#include "core/listUtilities.h"
#include "directory/testDestinationList.h"

namespace quillet {
namespace {

class XJdestinationListQueriesTest : public ::testing::Test, public destinationListTest {
 protected:
  // Adds `name` with `flags`; `seen` means heard from directly, `ip` marks it available there.
  void add(const QString& name, const QString& flags, bool seen, const QString& ip = "10.0.0.1") {
    // An empty `ip` makes the `available` argument false. `seen` goes in as `touch`, which decides
    // whether the record counts as heard from directly.
    dests->addTCPIP(name, ip, !ip.isEmpty(), "linux", "5", flags, seen);
  }
  QString names(const quillet::list& l) { return listUtilities::joinList(l, ","); }

  // GoogleTest builds a new fixture for each test, so no records or private keys carry over.
  std::unique_ptr<countingList> dests = makeList();

  void SetUp() override {
    // The own record "Me" is put at this machine's address, as the scanner does.
    dests->ownAddress = [](const QString& ip) { return ip == "10.0.0.1"; };
  }
};

TEST_F(XJdestinationListQueriesTest, flagNamesComeInReverseOrder) {
  add("A", "s", true);
  // "xs" holds "s" among other flags, so B must be found too.
  add("B", "xs", true);
  add("C", "s", true);
  add("D", "", true);
  EXPECT_EQ(names(dests->getFlagNamesList("s", false, false, false, "")), "C,B,A");
  EXPECT_EQ(names(dests->getFlagNamesList("s", false, false, false, "b")), "C,A");
  EXPECT_EQ(names(dests->getFlagNamesList("", false, false, false, "")), "");
  EXPECT_EQ(names(dests->getNotFlagNamesList("s", false, false, false, "")), "D");
  EXPECT_EQ(names(dests->getNotFlagNamesList("", false, false, false, "")), "");
  // The same records in key order: getAllNamesAsList appends where the flag queries push to the
  // front.
  EXPECT_EQ(names(dests->getAllNamesAsList("")), "A,B,C,D");
  EXPECT_EQ(names(dests->getAllNamesAsList("c")), "A,B,D");
}

TEST_F(XJdestinationListQueriesTest, flagNamesFilters) {
  add("Me", "s", true);
  add("Seen", "s", true, "");  // heard from, not available
  add("Listed", "s", false);   // known only from a server's list
  add("Live", "s", true);
  EXPECT_EQ(names(dests->getFlagNamesList("s", false, true, false, "")), "Live,Listed,Seen");
  EXPECT_EQ(names(dests->getFlagNamesList("s", false, false, true, "")), "Live,Seen,Me");
  // Me goes as the own name and Seen as unavailable. Listed is expected to be missing as well,
  // although it was added with `available` true: without direct contact that argument is not
  // enough for isAvailable.
  EXPECT_EQ(names(dests->getFlagNamesList("s", true, true, false, "")), "Live");
}

TEST_F(XJdestinationListQueriesTest, availableNames) {
  add("Me", "", true);
  add("Srv", "s", true);
  add("Ann", "", true);
  add("Off", "", true, "");
  quillet::list result;
  result.append("First");
  dests->getAvailableNamesList(result, "", "", false);
  EXPECT_EQ(names(result), "First,Me,Srv,Ann");
  quillet::list noServers;
  // Each record falls to a different filter: Me is the own name, Srv has the flag "s", Ann matches
  // "ann" with case aside, and Off is not available.
  dests->getAvailableNamesList(noServers, "ann", "s", true);
  EXPECT_EQ(names(noServers), "");
}

TEST_F(XJdestinationListQueriesTest, sortedNames) {
  for (const char* n : {"Zed", "Anne Marie Smith", "Me", "Bob Jones", "Smith, John", "carol"})
    add(n, "", false);
  QStringList plain;
  dests->getSortedDestinationList(plain, false, false);
  // "carol" comes before "Me" only because case is set aside; by character code the capital M
  // would be first.
  EXPECT_EQ(plain,
            (QStringList{"Anne Marie Smith", "Bob Jones", "carol", "Me", "Smith, John", "Zed"}));
  // What the caller held is sorted with the rest; a peer's name never ends in a blank, but a
  // caller's text may.
  QStringList byLast{"Alpha Omega", "Ann Lee "};
  dests->getSortedDestinationList(byLast, true, true);
  // Sort keys: Omega%Alpha, Jones%Bob, Smith%Anne Marie, and the others whole ("Ann Lee " ends
  // in a blank, "Smith, John" has a comma).
  EXPECT_EQ(byLast, (QStringList{"Ann Lee ", "carol", "Bob Jones", "Alpha Omega",
                                 "Anne Marie Smith", "Smith, John", "Zed"}));
}

TEST_F(XJdestinationListQueriesTest, subnetUsesTheMachinesMask) {
  EXPECT_TRUE(dests->areAddressesOnSameSubnet("10.1.2.99", "10.1.2.3"));
  EXPECT_FALSE(dests->areAddressesOnSameSubnet("10.1.23.4", "10.1.2.3"));
  dests->subnetMask = [] { return QStringLiteral("255.255.0.0"); };
  EXPECT_TRUE(dests->areAddressesOnSameSubnet("10.1.200.1", "10.1.2.3"));
  dests->subnetMask = [] { return QString(); };  // no interface: no subnet
  EXPECT_FALSE(dests->areAddressesOnSameSubnet("10.1.2.1", "10.1.2.3"));
}

TEST_F(XJdestinationListQueriesTest, publicCopiesLeavePrivateKeysOut) {
  add("Ann", "", true);
  dests->changeDataNoRefreshSave("Ann", "s", "Srv", "m");
  // With no private keys yet, the public copy must carry the same content as the record.
  EXPECT_EQ(dests->getPublicDest("Ann")->serialize(), dests->getDestination("Ann")->serialize());
  dests->addPrivateKey("s");
  // A key added twice, or one the record lacks, must not upset the making of the copy.
  dests->addPrivateKey("s");
  dests->addPrivateKey("nothere");
  auto copy = dests->getPublicDest("Ann");
  EXPECT_FALSE(copy->data->HasKey("s"));
  // The mark is stored under its own key "+d", so making "s" private does not hide it.
  EXPECT_EQ(copy->getData("+d"), "m");
  // The key is taken out of the copy only; the stored record keeps its value.
  EXPECT_EQ(dests->getDestination("Ann")->getData("s"), "Srv");
  EXPECT_FALSE(dests->getPublicDest("Nobody"));

  auto publicList = dests->getPublicList();
  ASSERT_EQ(publicList->len(), 1);
  auto listed = publicList->get("Ann").as<XJdestination>();
  // Compares pointers: the public list must hold a new object, not the stored record.
  EXPECT_NE(listed, dests->getDestination("Ann"));
  EXPECT_FALSE(listed->data->HasKey("s"));
}

TEST_F(XJdestinationListQueriesTest, clientsAndServers) {
  EXPECT_TRUE(dests->noServerOnList());
  EXPECT_EQ(dests->getMyClientsDestHash()->len(), 0);
  add("Me", "s", true);
  add("Listed", "", false);
  add("Srv", "s", true);
  add("Cli", "", true);
  EXPECT_FALSE(dests->isMyClient("Listed"));
  EXPECT_FALSE(dests->isMyClient("Srv"));
  EXPECT_TRUE(dests->isMyClient("Cli"));
  EXPECT_FALSE(dests->isMyClient("Nobody"));
  auto mine = dests->getMyClientsDestHash();
  // Only Cli is left: Me and Srv carry "s", and Listed was not heard from directly.
  ASSERT_EQ(mine->len(), 1);
  EXPECT_EQ(mine->get("Cli").as<XJdestination>(), dests->getDestination("Cli"));  // not a copy
  EXPECT_FALSE(dests->noServerOnList());
  dests->delete_("Srv", clock, false);
  EXPECT_FALSE(dests->noServerOnList());  // this peer itself serves
}

}  // namespace
}  // namespace quillet
