/*
 * Checks the one-line text form of a scan range from both sides. A table of texts goes through
 * unserialize and fixes which are read, with what field values, and which are refused. A second
 * test sends texts through unserialize and serialize and expects them back unchanged, and a third
 * fills a range by hand to show what serialize does with a comma in the comment. The tests share
 * no state, and the table makes a fresh range for each text.
 */
#include <gtest/gtest.h>

#include "core/IPscanRange.h"

namespace quillet {
namespace {

TEST(IPscanRange, readsTheTextFormStrictly) {
  struct Case {
    const char* text;
    bool read;
    // The members from here on have defaults, so a refused case needs only its text and false;
    // they are not compared for such a case.
    const char* prefix = "";
    int32_t ipstart = 0, ipend = 0, port = 0;
    bool active = false;
    const char* comment = "";
  };
  // Accepted texts come first. The comment starts after the first "=" and runs to the end of the
  // text, so "t=a-b:c=d" gives "a-b:c=d", and line ends may stand in it too.
  const Case cases[] = {
      {"192.168.1.1-254:3484:t=Office", true, "192.168.1.", 1, 254, 3484, true, "Office"},
      {"192.168.1.1-254:3484:f=Lab", true, "192.168.1.", 1, 254, 3484, false, "Lab"},
      {"10.0.0.5-:3484:t=", true, "10.0.0.", 5, 0, 3484, true, ""},  // empty ending is 0
      {"10.0.0.9-3:1:f=x", true, "10.0.0.", 9, 3, 1, false, "x"},    // backwards: kept, empty
      {"0.0.0.0-255:0:t=a-b:c=d", true, "0.0.0.", 0, 255, 0, true, "a-b:c=d"},
      {"010.001.000.7-08:3484:t=", true, "10.1.0.", 7, 8, 3484, true, ""},  // plain decimal
      {"10.0.0.1-3:3484:t=line\r\nbreak", true, "10.0.0.", 1, 3, 3484, true, "line\r\nbreak"},
      {"256.0.0.1-3:3484:t=", false},
      {"10.0.0.256-3:3484:t=", false},
      {"10.0.0.1-256:3484:t=", false},
      {"10.0.0.1-99999999999:3484:t=", false},
      {"10.0.0.1- 3:3484:t=", false},
      {"10.0.0.1-+3:3484:t=", false},
      {"10.0.0.1-3:99999999999:t=", false},
      {"10.0.0.1-3::t=", false},
      {"10.0.0.1-3:-5:t=", false},
      {"10.0.0.1-3:3484:T=", false},
      {"10.0.0.1-3:3484:t", false},
      {"10.0.0.1-3:3484:tx", false},
      {"10.0.0.1-3:3484:t=a,b", false},
      {"x10.0.0.1-3:3484:t=", false},  // nothing may stand before the address
      {" 10.0.0.1-3:3484:t=", false},
      {"10.0.0-3:3484:t=", false},
      {"10.0.0.1.2-3:3484:t=", false},
      {"10.0.0.1", false},
      {"x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    IPscanRange range;
    // Values that no text in the table gives, so a refused text that had already written its
    // address before a later part failed would show up below.
    range.prefix = "untouched";
    range.ipstart = 77;
    ASSERT_EQ(range.unserialize(QString::fromUtf8(c.text)), c.read) << c.text;
    if (!c.read) {
      EXPECT_EQ(range.prefix, "untouched") << c.text;
      EXPECT_EQ(range.ipstart, 77) << c.text;
      continue;
    }
    EXPECT_EQ(range.prefix, c.prefix) << c.text;
    EXPECT_EQ(range.ipstart, c.ipstart) << c.text;
    EXPECT_EQ(range.ipend, c.ipend) << c.text;
    EXPECT_EQ(range.port, c.port) << c.text;
    EXPECT_EQ(range.active, c.active) << c.text;
    EXPECT_EQ(range.userComment, QString::fromUtf8(c.comment)) << c.text;
  }
}

TEST(IPscanRange, writesWhatItReads) {
  for (const char* text : {"192.168.1.1-254:3484:f=Lab", "192.168.1.1-254:3484:t=Office",
                           "10.0.0.5-0:3484:t=", "10.0.0.1-3:3484:t=a=b:c"}) {
    IPscanRange range;
    ASSERT_TRUE(range.unserialize(text)) << text;
    EXPECT_EQ(range.serialize(), text);
  }
}

TEST(IPscanRange, commaNeverReachesTheTextForm) {
  IPscanRange range;
  range.prefix = "10.0.0.";
  range.ipstart = 1;
  range.ipend = 2;
  range.port = 3484;
  range.active = true;
  range.userComment = "a,10.0.0.1-255:1:t=";
  EXPECT_FALSE(IPscanRange::validComment(range.userComment));
  EXPECT_TRUE(IPscanRange::validComment(u"Office: 2nd floor"));
  EXPECT_EQ(range.serialize(), "10.0.0.1-2:3484:t=a10.0.0.1-255:1:t=");
}

}  // namespace
}  // namespace quillet
