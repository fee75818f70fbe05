/*
 * Checks the typed-line format in both directions: values to exact text, text back to values,
 * records inside records, the factory registry, and cutting single lines off a longer text.
 * Registration is state of the whole process, so each test that reads or makes a record first puts
 * a testRecordFactory on its own stack, which answers for the record tags while it lives. Targets
 * are mostly filled with a marker value beforehand, so that "left untouched" and "set to nil" can
 * be told apart.
 */
#include <gtest/gtest.h>

#include "core/SerializableStuff.h"
#include "core/testRecord.h"

namespace quillet {
namespace {

using namespace SerializableStuff;

TEST(SerializableStuff, writesExactTypedLines) {
  const struct {
    variant value;
    const char* line;
  } cases[] = {
      {42, "i42"},
      {-7, "i-7"},
      {true, "bt"},
      {false, "bf"},
      {color{255, 128, 0}, "c255.128.0"},
      {3300000000.0, "f3300000000"},
      {12.75, "f12"},
      {"ab", "sab"},
      {"", "s"},
      {"a\r\nb\\", "sa\\nb\\\\"},
  };
  // Two cases show what writing does to a value. 12.75 comes out as f12, so a fraction is lost
  // although the reader accepts one (f-2.5 below). A CR LF inside a string becomes \n and a
  // backslash is doubled, which keeps the value on one line.
  for (const auto& c : cases) {
    QString line = "untouched";
    EXPECT_TRUE(variantToTypedString(c.value, line));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(serializeToString(c.value), QString(c.line) + "\r\n");
  }
  QString line = "untouched";
  EXPECT_FALSE(variantToTypedString(variant(), line));
  EXPECT_EQ(line, "untouched");
  EXPECT_EQ(serializeToString(variant()), "\r\n");
}

TEST(SerializableStuff, readsTypedLines) {
  const struct {
    const char* line;
    variant value;
  } cases[] = {
      {"bt", true},
      {"bT", true},
      {"Bt", true},
      {"bf", false},
      {"bx", false},
      {"b", false},
      {"i-7", -7},
      {"i0", 0},
      {"i", 0},
      {"i12abc", 12},
      {"i99999999999", 2147483647},
      {"f3300000000", 3300000000.0},
      {"f-2.5", -2.5},
      {"c10.20.30", color{10, 20, 30}},
      {"c1.2", color{}},
      {"c1.2.3.4", color{}},
      {"c300.-5.x", color{255, 0, 0}},
      {"s", ""},
      {"sa\\nb", "a\r\nb"},
      {"Sx", "x"},
      {"snot\\x", "not\\x"},
  };
  // Numbers are read leniently: i12abc stops at the letters and gives 12, a too large integer is
  // held at 2147483647, and c300.-5.x gives 255, 0, 0. A backslash before a character that forms
  // no escape stays in the text.
  for (const auto& c : cases) {
    variant value = "before";
    EXPECT_TRUE(typedStringToVariant(c.line, value)) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
  for (const char* bad : {"", "x5", "5"}) {
    variant value = "before";
    EXPECT_FALSE(typedStringToVariant(bad, value)) << bad;
    EXPECT_EQ(value, variant("before"));
  }
}

TEST(SerializableStuff, recordLinesNestAndRoundTrip) {
  testRecordFactory factory;
  auto inner = std::make_shared<testRecord>();
  inner->text = "in\r\nner\\";
  auto outer = std::make_shared<testRecord>();
  outer->text = "outer";
  outer->child = inner;

  // The backslashes show the depth. The line break in inner->text has one after the first
  // escaping, then two, then four. The single backslash at its end becomes two, four and eight;
  // the next two of that run of ten belong to the end of the inner line.
  const QString line = serializeToString(outer);
  // The inner record is escaped once inside its own text, then the whole text once more.
  EXPECT_EQ(line, QString(R"(otestRec.souter\notestRec.sin\\\\nner\\\\\\\\\\n\\n\n)") + "\r\n");
  variant read;
  QString rest = line;
  // The count includes the CR LF, so it equals the size of the whole line.
  EXPECT_EQ(unserializeFromString(rest, read, true), line.size());
  EXPECT_TRUE(rest.isEmpty());
  auto back = read.as<testRecord>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, "outer");
  ASSERT_TRUE(back->child.as<testRecord>());
  EXPECT_EQ(back->child.as<testRecord>()->text, "in\r\nner\\");
  EXPECT_TRUE(back->child.as<testRecord>()->child.isNil());
}

TEST(SerializableStuff, recordLinesThatCannotBeRead) {
  testRecordFactory factory;
  variant value = 5;
  EXPECT_TRUE(typedStringToVariant("onodot", value));
  EXPECT_TRUE(value.isNil());
  value = 5;
  // A tag without a factory is a failure, but the value is still cleared to nil.
  EXPECT_FALSE(typedStringToVariant("onever.registered", value));
  EXPECT_TRUE(value.isNil());
  value = 5;
  // Here the tag is known and its record refuses the text: nil again, but with true.
  EXPECT_TRUE(typedStringToVariant("otestRefuse.sx\\n\\n", value));
  EXPECT_TRUE(value.isNil());
  value = 5;
  EXPECT_TRUE(typedStringToVariant("OTESTREC.sx\\n\\n", value));  // tags fold case too
  EXPECT_TRUE(value.as<testRecord>());
}

TEST(SerializableStuff, registryReplacesAndForgetsDestroyedFactories) {
  auto first = std::make_unique<testRecordFactory>();
  testRecordFactory second;  // registered later: replaces the first for both tags
  EXPECT_TRUE(NewSerializableObject("testRec"));
  EXPECT_EQ(second.made, 1);
  EXPECT_EQ(first->made, 0);
  // Destroying a factory must take out just the tags that still lead to it, or this would cut off
  // the second one.
  first.reset();  // held no tag any more: the registry still answers through the second
  EXPECT_TRUE(NewSerializableObject("testrec"));
  EXPECT_EQ(second.made, 2);
  { testRecordFactory third; }
  // There is one factory a tag and no stack of earlier ones, so the second does not come back
  // although it is still alive.
  EXPECT_FALSE(NewSerializableObject("testRec"));  // the third took its tags away with it
}

TEST(SerializableStuff, unserializeFromStringReadsOneLine) {
  QString text = "i5\r\ni6\r\n";
  variant value;
  // Two characters plus CR LF make 4. Without consume the text stays whole, so the next call reads
  // the same line again.
  EXPECT_EQ(unserializeFromString(text, value, false), 4);
  EXPECT_EQ(text, "i5\r\ni6\r\n");
  EXPECT_EQ(unserializeFromString(text, value, true), 4);
  EXPECT_EQ(value, variant(5));
  EXPECT_EQ(text, "i6\r\n");

  QString noLineEnd = "i7";
  EXPECT_EQ(unserializeFromString(noLineEnd, value, true), 0);
  EXPECT_EQ(noLineEnd, "i7");
  EXPECT_EQ(value, variant(5));

  // An invalid line is still taken, so readers of series stay in step; a lone CR is content.
  QString mixed = "x\r\nsa\rb\r\r\n";
  // One character plus 2 for the line end; the unknown kind letter leaves the value at 5.
  EXPECT_EQ(unserializeFromString(mixed, value, true), 3);
  EXPECT_EQ(value, variant(5));
  // The line is s, a, CR, b, CR: five units plus 2. The search is for the pair CR LF, so the CR
  // directly before that pair still belongs to the string.
  EXPECT_EQ(unserializeFromString(mixed, value, true), 7);
  EXPECT_EQ(value, variant("a\rb\r"));
  EXPECT_TRUE(mixed.isEmpty());
}

}  // namespace
}  // namespace quillet
