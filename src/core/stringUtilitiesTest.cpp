#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/stringUtilities.h"

namespace quillet {
namespace {

using namespace stringUtilities;

TEST(stringUtilities, numberTexts) {
  EXPECT_EQ(integerToString(0), "0");
  EXPECT_EQ(integerToString(-42), "-42");
  EXPECT_EQ(integerToString(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(integerToString(2147483647), "2147483647");
  const struct {
    double number;
    const char* text;
  } doubles[] = {
      {0, "0"},
      {-0.0, "0"},
      {3600, "3600"},
      {3300000000, "3300000000"},
      {12.99, "12"},
      {-0.5, "0"},
      {-7.9, "-7"},
      {1e20, "100000000000000000000"},
      {std::nan(""), "0"},
      {INFINITY, "0"},
  };
  for (const auto& c : doubles) EXPECT_EQ(doubleToString(c.number), c.text) << c.number;
}

TEST(stringUtilities, valReadsTheNumberAtTheStart) {
  const struct {
    const char* text;
    double number;
  } cases[] = {
      {"", 0},
      {"42", 42},
      {"-7", -7},
      {"  +3.25xyz", 3.25},
      {"\t12 13", 12},
      {"abc", 0},
      {"-", 0},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1},
      {"3300000000", 3300000000.0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "01",
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(val(c.text), c.number) << c.text;
  EXPECT_EQ(val(QString(400, u'9')), INFINITY);
}

TEST(stringUtilities, everyWrittenNumberReadsBack) {
  for (int32_t n : {0, 1, -1, 2147483647, -2147483647 - 1})
    EXPECT_EQ(toInt32(val(integerToString(n))), n);
  for (double d : {0.0, 5.0, -123456789012.0, 3300000000.0, 1e300})
    EXPECT_EQ(val(doubleToString(d)), d);
}

TEST(stringUtilities, toInt32CutsAndClamps) {
  EXPECT_EQ(toInt32(2.9), 2);
  EXPECT_EQ(toInt32(-2.9), -2);
  EXPECT_EQ(toInt32(1e12), 2147483647);
  EXPECT_EQ(toInt32(-1e12), -2147483647 - 1);
  EXPECT_EQ(toInt32(std::nan("")), 0);
}

}  // namespace
}  // namespace quillet
