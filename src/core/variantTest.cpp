/*
 * Pins down how variant picks a kind for each C++ value, converts between kinds and shares the
 * objects it holds. Each test builds its own values and depends on no other test.
 */
#include <gtest/gtest.h>

#include "core/testRecord.h"
#include "core/variant.h"

namespace quillet {
namespace {

TEST(variant, kindsAndTextForms) {
  EXPECT_TRUE(variant().isNil());
  // A typed null pointer counts as nil, not as an object.
  EXPECT_TRUE(variant(std::shared_ptr<testRecord>()).isNil());
  EXPECT_TRUE(variant("x").isString());
  EXPECT_TRUE(variant(5).isInt());
  EXPECT_TRUE(variant(true).isBool());
  EXPECT_TRUE(variant(2.5).isDouble());
  EXPECT_TRUE(variant(color{}).isColor());
  EXPECT_TRUE(variant(std::make_shared<testRecord>()).isObject());

  EXPECT_EQ(variant().toString(), "");
  EXPECT_EQ(variant(-5).toString(), "-5");
  // Too large for 32 bits, yet printed in full without an exponent or decimals.
  EXPECT_EQ(variant(3300000000.0).toString(), "3300000000");
  EXPECT_EQ(variant(2.5).toString(), "2.5");
  EXPECT_EQ(variant(true).toString(), "True");
  // After a leading 00, red 255 becomes FF, green 10 becomes 0A and blue 0 becomes 00.
  EXPECT_EQ(variant(color{255, 10, 0}).toString(), "&h00FF0A00");
}

TEST(variant, numericAndBooleanConversions) {
  // Reading skips the leading blank and stops at the first letter.
  EXPECT_EQ(variant(" 12abc").toInt(), 12);
  EXPECT_EQ(variant(7.9).toInt(), 7);
  EXPECT_EQ(variant(true).toDouble(), 1);
  EXPECT_EQ(variant("x").toDouble(), 0);
  EXPECT_TRUE(variant("TRUE").toBool());
  EXPECT_FALSE(variant("yes").toBool());
  EXPECT_TRUE(variant(-1).toBool());
  EXPECT_EQ(variant(1), variant(1));
  EXPECT_NE(variant(1), variant(1.0));  // kinds differ
}

TEST(variant, recordsAreSharedNotCopied) {
  auto record = std::make_shared<testRecord>();
  variant a = record, b = a;
  b.as<testRecord>()->text = "changed";
  EXPECT_EQ(record->text, "changed");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, variant(std::make_shared<testRecord>()));
  EXPECT_FALSE(variant(5).as<testRecord>());
}

}  // namespace
}  // namespace quillet
