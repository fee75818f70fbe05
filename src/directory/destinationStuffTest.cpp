/*
 * Pins the colour of sample names, the flag test and the subnet arithmetic. The colour values
 * matter beyond this program, since peers work out the same colour from the same name. The subnet
 * cases form one table, each row giving two addresses, a mask and the expected answer.
 */
#include <gtest/gtest.h>

#include "directory/destinationStuff.h"

namespace quillet {
namespace {

using namespace destinationStuff;

TEST(destinationStuff, userColourComesFromTheNameAlone) {
  // No character is read, so h keeps its start value 19.
  EXPECT_EQ(XJNuserColorPickRandom(u""), (color{0, 190, 63}));            // entry 19
  EXPECT_EQ(XJNuserColorPickRandom(u"a"), (color{190, 0, 63}));           // entry 17
  // h goes from 19 to 17 after a, to 8 after b (17 * 98 = 1666, mod 21 = 7) and to 16 after c (8 *
  // 99 = 792, mod 21 = 15).
  EXPECT_EQ(XJNuserColorPickRandom(u"abc"), (color{190, 63, 0}));         // entry 16
  EXPECT_NE(XJNuserColorPickRandom(u"A"), XJNuserColorPickRandom(u"a"));  // codes, not folded
  EXPECT_EQ(userColorTable()[9], userColorTable()[11]);
  EXPECT_EQ(userColorTable()[10], userColorTable()[13]);
}

TEST(destinationStuff, nodeFlagsAreSubstrings) {
  EXPECT_TRUE(XJNhasNodeFlag(u"s", u"s"));
  EXPECT_TRUE(XJNhasNodeFlag(u"xs", u"s"));
  EXPECT_TRUE(XJNhasNodeFlag(u"S", u"s"));
  EXPECT_FALSE(XJNhasNodeFlag(u"", u"s"));
  EXPECT_FALSE(XJNhasNodeFlag(u"s", u""));
  EXPECT_EQ(XJNplatform(), "linux");
}

TEST(destinationStuff, subnetTestUsesAddressAndMaskArithmetic) {
  struct {
    const char *first, *second, *mask;
    bool same;
  } cases[] = {
      {"10.1.2.99", "10.1.2.3", "255.255.255.0", true},
      {"10.1.23.4", "10.1.2.3", "255.255.255.0", false},  // a text prefix would say yes
      {"10.1.200.1", "10.1.2.3", "255.255.0.0", true},
      {"10.0.1.5", "10.0.1.200", "255.255.255.0", true},
      {"10.0.1.5", "10.0.10.5", "255.255.255.0", false},
      {"192.168.1.10", "192.168.1.130", "255.255.255.128", false},
      {"192.168.1.10", "192.168.1.100", "255.255.255.128", true},
      {"172.16.5.1", "172.31.0.1", "255.240.0.0", true},
      {"1.2.3.4", "5.6.7.8", "0.0.0.0", true},
      {"10.1.2.3", "10.1.2", "255.255.255.0", false},  // short forms are no addresses
      {"10.1.2.3", "10.1.2.4", "255.0.255.0", false},  // a mask with holes
      {"10.1.2.3", "10.1.2.4", "", false},
      {"10.1.2.3", "fe80::1", "255.255.255.0", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sameSubnet(c.first, c.second, c.mask), c.same)
        << c.first << " " << c.second << " " << c.mask;
}

}  // namespace
}  // namespace quillet
