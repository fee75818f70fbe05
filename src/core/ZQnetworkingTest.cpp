#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>

#include "core/ZQnetworking.h"
#include "core/testFiles.h"

namespace quillet {
namespace {

class ZQnetworkingTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
};

TEST_F(ZQnetworkingTest, firstOpenWritesEveryDefaultInOrder) {
  ZQnetworking store(dir.path());
  const QByteArray expected =
      "GetDestsFromNodeAtIP\r\ns\r\n"
      "GetDestsFromNodeAtIPActive\r\nbf\r\n"
      "IPscanningActive\r\nbf\r\n"
      "IPscanningRangeList\r\ns\r\n"
      "IPscanningMaxConnections\r\ni50\r\n"
      "IPscanningTimeout\r\ni2\r\n"
      "listenPort\r\ni3484\r\n"
      "useBonjour\r\nbf\r\n"
      "useUDPscan\r\nbt\r\n"
      "netPass\r\nsvondagle\r\n"
      "useEncryption\r\nbt\r\n"
      "useCompression\r\nbt\r\n"
      "routing\r\ns\r\n"
      "maxHops\r\ni5\r\n"
      "server\r\nbf\r\n"
      "directToServer\r\nbf\r\n"
      "serverAutoDelete\r\nbt\r\n"
      "scheduleScan\r\nbf\r\n"
      "adminNames\r\ns\r\n";
  EXPECT_EQ(testFiles::readFile(dir.filePath("networking")), expected);
  // Keys without a default read as nothing, which their readers take as 0.
  EXPECT_TRUE(store.get("scheduleScanTimelength").isNil());
  EXPECT_EQ(store.get("scheduleScanTimeUnit").toInt(), 0);
}

// The port a stored value stands for: whole numbers of either kind from 1 to 65535, else the
// default, which can be listened on.
TEST_F(ZQnetworkingTest, listenPortIsHeldToThePortRange) {
  const struct {
    variant stored;
    int32_t port;
  } cases[] = {
      {int32_t{5000}, 5000},
      {5000.0, 5000},
      {1.0, 1},
      {65535.0, 65535},
      {65535.9, 65535},
      {0.0, 3484},
      {int32_t{0}, 3484},
      {-1.0, 3484},
      {65536.0, 3484},
      {99999999999.0, 3484},
      {1e300, 3484},
      {variant(), 3484},
      {std::numeric_limits<double>::quiet_NaN(), 3484},
  };
  ZQnetworking store(dir.path());
  EXPECT_EQ(store.listenPort(), 3484);
  for (const auto& c : cases) {
    store.set("listenPort", c.stored);
    EXPECT_EQ(store.listenPort(), c.port) << c.stored.toString().toStdString();
  }
}

TEST_F(ZQnetworkingTest, storedValuesWinAndMissingDefaultsAreAdded) {
  ASSERT_TRUE(testFiles::writeFile(dir.filePath("networking"),
                                   "listenPort\r\ni4000\r\nscheduleScanTimeUnit\r\ni1\r\n"));
  ZQnetworking store(dir.path());
  EXPECT_EQ(store.get("listenPort").toInt(), 4000);
  EXPECT_EQ(store.get("scheduleScanTimeUnit").toInt(), 1);
  EXPECT_EQ(store.get("netPass").toString(), "vondagle");
  ZQnetworking again(dir.path());  // the file was rewritten with both
  EXPECT_EQ(again.len(), 20);
  EXPECT_EQ(again.get("listenPort").toInt(), 4000);
}

// The addresses of a range list, in the numbering the scanner gets; "nil" for no dictionary.
QString addressesOf(ZQnetworking& store, const QString& rangeList) {
  store.set("IPscanningRangeList", rangeList);
  const std::unique_ptr<Dictionary> addresses = store.getScanningRangesIPlist();
  if (!addresses) return "nil";
  QStringList out;
  for (qsizetype i = 0; i < addresses->Count(); ++i)
    out << addresses->Key(i) + "=" + addresses->ValueAt(i).toString();
  return out.join(' ');
}

TEST_F(ZQnetworkingTest, rangeListGivesTheAddressesToScan) {
  ZQnetworking store(dir.path());
  struct Case {
    const char* list;
    const char* addresses;
  };
  const Case cases[] = {
      // The last range of the text comes first; an address keeps its first number.
      {"10.0.0.1-3:3484:t=a,10.0.0.2-4:3484:t=b", "10.0.0.2=0 10.0.0.3=1 10.0.0.4=2 10.0.0.1=3"},
      {"10.0.0.1-3:3484:t=a,10.0.0.2-4:3484:f=b", "10.0.0.1=0 10.0.0.2=1 10.0.0.3=2"},
      {"10.0.0.5-:3484:t=", ""},
      {"10.0.0.9-3:3484:t=", ""},
      {"10.0.0.255-255:1:t=", "10.0.0.255=0"},
      {"", "nil"},
      {"x", ""},
      // Ranges that fail the checks are skipped, the others still count.
      {"10.0.0.1-2:3484:t=,10.0.0.200-300:3484:t=,10.0.0.300-1:3484:t=", "10.0.0.1=0 10.0.0.2=1"},
      {",,10.0.0.7-7:3484:t=,", "10.0.0.7=0"},
      // A comma in a hand-made comment cuts it; what follows it is no range of its own.
      {"10.0.0.1-1:3484:t=a,b", "10.0.0.1=0"},
      {"10.0.0.1-1:3484:t=a, 10.0.1.1-255:3484:t=", "10.0.0.1=0"},
  };
  for (const Case& c : cases) EXPECT_EQ(addressesOf(store, c.list), c.addresses) << c.list;
}

TEST_F(ZQnetworkingTest, rangesComeBackAsRecordsLastFirst) {
  ZQnetworking store(dir.path());
  EXPECT_EQ(store.getIPscanningRanges(), nullptr);
  EXPECT_EQ(store.getIPscanningRanges("x")->len(), 0);
  const auto ranges =
      store.getIPscanningRanges("192.168.1.1-254:3484:t=Office,nonsense,10.0.0.1-3:3485:f=Lab");
  ASSERT_EQ(ranges->len(), 2);
  const auto first = ranges->get(0).as<IPscanRange>();
  const auto second = ranges->get(1).as<IPscanRange>();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->serialize(), "10.0.0.1-3:3485:f=Lab");
  EXPECT_EQ(second->serialize(), "192.168.1.1-254:3484:t=Office");
}

}  // namespace
}  // namespace quillet
