/*
 * Feeds setting texts to the parser and compares all four fields, then checks that the delay form
 * survives parsing and formatting unchanged. Malformed texts are expected to give the default
 * object: a delay of "1" in unit 2.
 */
#include <gtest/gtest.h>

#include "alerts/reminderDefault.h"

namespace quillet {
namespace {

TEST(reminderDefault, ReadsTheTwoFormsStrictlyAndAnythingElseAsOneDay) {
  struct row {
    const char* text;
    bool delay;
    const char* value;
    int unit;
    double offset;
  };
  // Rejection happens at different steps: "1e300" and "nan" do not fit the number pattern, while
  // the row of twenty nines fits it and fails the limit on size. "d1234567890.1" has ten digits,
  // one over the limit.
  for (const row& r : {
           row{"d1.2", true, "1", 2, 0},
           row{"d90.0", true, "90", 0, 0},
           row{"d007.1", true, "007", 1, 0},
           row{"d.2", true, "", 2, 0},
           row{"d2.3", true, "2", 3, 0},
           row{"d5.7", true, "5", 3, 0},       // the unit held to 0..3
           row{"d5.123456", true, "5", 3, 0},  // however many digits
           row{"0", false, "", 0, 0},
           row{"3600", false, "", 0, 3600},
           row{"-60.5", false, "", 0, -60.5},
           // Malformed: one day.
           row{"d5", true, "1", 2, 0},
           row{"d5.", true, "1", 2, 0},
           row{"d-5.1", true, "1", 2, 0},
           row{"d5.x", true, "1", 2, 0},
           row{"dx.1", true, "1", 2, 0},
           row{"d1234567890.1", true, "1", 2, 0},  // more digits than the field holds
           row{"junk", true, "1", 2, 0},
           row{"", true, "1", 2, 0},
           row{" 0", true, "1", 2, 0},
           row{"1e300", true, "1", 2, 0},
           row{"99999999999999999999", true, "1", 2, 0},  // no date of this calendar
           row{"nan", true, "1", 2, 0},
       }) {
    SCOPED_TRACE(r.text);
    const reminderDefault read = reminderDefault::parse(r.text);
    EXPECT_EQ(read.delayMode, r.delay);
    EXPECT_EQ(read.valueText, r.value);
    EXPECT_EQ(read.unit, r.unit);
    EXPECT_EQ(read.offsetSeconds, r.offset);
  }
}

// Leading zeros, an empty value and the longest allowed value of nine digits must come back as
// typed, which works because the value is kept as text.
TEST(reminderDefault, WritesWhatItReadsBack) {
  for (const char* text : {"d1.2", "d007.1", "d.0", "d999999999.3"})
    EXPECT_EQ(reminderDefault::parse(text).format(), text);
  reminderDefault atDate;
  atDate.delayMode = false;
  EXPECT_EQ(atDate.format(), "0");
}

}  // namespace
}  // namespace quillet
