/*
 * Checks the entry checks for ports, addresses and ranges, mostly with tables of typed texts
 * around the limits and with malformed input. Besides the valid flag, the tests look at the alert:
 * its full text where that is fixed, its presence elsewhere, and its absence where a refusal must
 * be silent. For ranges they also look at the two output parameters, which are set or left alone
 * depending on whether the address could be read.
 */
#include <gtest/gtest.h>

#include "core/IPutilities.h"

namespace quillet::IPutilities {
namespace {

TEST(IPutilities, portIsValidFrom1024To65535) {
  for (int32_t port : {1024, 3484, 65535}) EXPECT_TRUE(checkPort(port).valid) << port;
  // The nearest neighbours of both limits, then zero, a negative number and the two ends of
  // int32_t.
  for (int32_t port : {1023, 65536, 0, -1, INT32_MIN, INT32_MAX}) {
    const IPverdict verdict = checkPort(port);
    EXPECT_FALSE(verdict.valid) << port;
    ASSERT_TRUE(verdict.alert) << port;
    EXPECT_EQ(*verdict.alert,
              (IPalert{kCautionAlert, "Invalid Port Number",
                       "The port number must be between 1024 and 65535, inclusive."}));
  }
}

// Digits only and never past 65535: a long entry must not wrap round into the range (2^32 + 3484
// would read as 3484 in 32 bits).
TEST(IPutilities, portEntryIsReadWithoutOverflow) {
  // A port below 1024, such as 0, is still read here, because parsePort only turns text into a
  // number and leaves the lower limit to checkPort.
  const struct {
    const char* text;
    std::optional<int32_t> port;
  } cases[] = {
      {"3484", 3484},
      {" 1024 ", 1024},
      {"0", 0},
      {"65535", 65535},
      {"065535", 65535},
      {"65536", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"99999999999", std::nullopt},
      {"4294970780", std::nullopt},
      {"-1", std::nullopt},
      {"34 84", std::nullopt},
      {"3484x", std::nullopt},
      {"١٢٣٤", std::nullopt},
  };
  // Decoded as UTF-8 because one case is written in Arabic-Indic digits, which must reach
  // parsePort as such to be refused.
  for (const auto& c : cases) EXPECT_EQ(parsePort(QString::fromUtf8(c.text)), c.port) << c.text;
}

TEST(IPutilities, addressIsFourDottedNumbersUpTo255) {
  struct Case {
    const char* text;
    bool valid;
  };
  // What counts is the value of a run and not its length: twenty-odd characters that come to 10
  // are accepted, while "1234" is refused.
  const Case cases[] = {
      {"192.168.1.1", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {"010.001.000.001", true},  // leading zeros are typed, not octal
      {" 10.0.0.1\t", true},      // blanks around a pasted address
      {"000000000000000000010.0.0.1", true},
      {"256.1.1.1", false},
      {"1.2.3.999", false},
      {"1.2.3", false},
      {"1.2.3.", false},
      {".1.2.3", false},
      {"1..2.3", false},
      {"1.2.3.4.5", false},
      {"1234.1.1.1", false},
      {"host 10.0.0.1 here", false},
      {"10.0.0.1x", false},
      {"-1.2.3.4", false},
      {"+1.2.3.4", false},
      {"1.2.3.4 5", false},
      {"99999999999999999999.1.1.1", false},  // no overflow into a small number
      {"\u0661.2.3.4", false},                // digits of other scripts are not decimal here
      {"", false},
  };
  for (const Case& c : cases) {
    const IPverdict verdict = checkIPAddress(QString::fromUtf8(c.text));
    EXPECT_EQ(verdict.valid, c.valid) << c.text;
    // A refused address always brings an alert and an accepted one never does.
    EXPECT_EQ(verdict.alert.has_value(), !c.valid) << c.text;
  }
  // The loop only asks whether there is an alert; its wording is compared once, here.
  const IPverdict refused = checkIPAddress(u"1.2.3");
  ASSERT_TRUE(refused.alert);
  EXPECT_EQ(*refused.alert, (IPalert{kCautionAlert, "Invalid IP address",
                                     "IP addresses consist of four numbers separated by dots, "
                                     "e.g. 192.168.1.1"}));
  // Shows that "010" is read as 10, where an octal reading would give 8.
  EXPECT_EQ(parseIPAddress(u"010.1.22.255"), (std::array<int32_t, 4>{10, 1, 22, 255}));
}

TEST(IPutilities, rangeSplitsAddressAndChecksEnding) {
  const IPalert numberAlert{kCautionAlert, "The IP range number must be between 0 and 255", {}};
  struct Case {
    const char* ending;
    bool valid;
    bool numberAlert;  // else, when refused, the ending-below-beginning alert
  };
  // The endings are tried against the start 5. "5" and the blank endings give a range of one
  // address, "4" and "0" are proper numbers but lie below the start, and the rest of the refused
  // ones are not numbers from 0 to 255.
  const Case cases[] = {
      {"20", true, false},          {"5", true, false},     {"", true, false},
      {"  ", true, false},          {"255", true, false},   {"4", false, false},
      {"0", false, false},          {"256", false, true},   {"-1", false, true},
      {"abc", false, true},         {"12abc", false, true}, {"1e2", false, true},
      {"99999999999", false, true},
  };
  for (const Case& c : cases) {
    QString prefix;
    // No address can give this start, so finding 5 below proves that the call set it.
    int32_t start = -7;
    const IPverdict verdict = checkIPrange(u"10.0.0.5", QString::fromUtf8(c.ending), prefix, start);
    // Compared before the valid and refused cases part, because prefix and start are set even when
    // the ending is refused, as with "256".
    EXPECT_EQ(prefix, "10.0.0.") << c.ending;
    EXPECT_EQ(start, 5) << c.ending;
    EXPECT_EQ(verdict.valid, c.valid) << c.ending;
    // Has to stop the test on a mismatch, since the lines below dereference the alert.
    ASSERT_EQ(verdict.alert.has_value(), !c.valid) << c.ending;
    if (c.valid) continue;
    if (c.numberAlert) {
      EXPECT_EQ(*verdict.alert, numberAlert) << c.ending;
    } else {
      // Reached for "4" and "0". The message is only searched for the word "below", so the rest of
      // its wording may change without breaking this test.
      EXPECT_NE(*verdict.alert, numberAlert) << c.ending;
      EXPECT_EQ(verdict.alert->type, kCautionAlert);
      EXPECT_TRUE(verdict.alert->explanation.isEmpty());
      EXPECT_TRUE(verdict.alert->message.contains("below")) << verdict.alert->message.toStdString();
    }
  }
}

TEST(IPutilities, rangeKeepsPrefixAsTypedAndRefusesNonAddressesSilently) {
  QString prefix;
  int32_t start = 0;
  // The blanks around the address are trimmed before the prefix is cut off, but the zeros in "001"
  // stay as typed. The ending 10 is not below the start 0, so the range is valid.
  EXPECT_TRUE(checkIPrange(u" 192.168.001.0 ", u"10", prefix, start).valid);
  EXPECT_EQ(prefix, "192.168.001.");
  EXPECT_EQ(start, 0);

  // A last number above 255, too few numbers, text before the address, and an empty entry.
  for (const char16_t* address : {u"10.0.0.300", u"10.0.0", u"a 10.0.0.5", u""}) {
    QString untouchedPrefix = "kept.";
    int32_t untouchedStart = 42;
    // The ending "20" is good by itself, so the refusal can only come from the address.
    const IPverdict verdict = checkIPrange(address, u"20", untouchedPrefix, untouchedStart);
    EXPECT_FALSE(verdict.valid);
    EXPECT_FALSE(verdict.alert);
    EXPECT_EQ(untouchedPrefix, "kept.");
    EXPECT_EQ(untouchedStart, 42);
  }
}

}  // namespace
}  // namespace quillet::IPutilities
