/*
 * Initializes the registry, then compares each accessor's type with its expected name and codes
 * and looks it up again by name.
 */
#include <gtest/gtest.h>

#include "app/FileTypes.h"

namespace quillet {
namespace {

TEST(FileTypes, fourTypesWithTheirCodesAndNoExtensions) {
  FileTypes::Initialize();
  // The rows refer to the registry's own entries, so Initialize has to run first.
  const struct {
    const FileType& type;
    const char *name, *macType, *creator;
  } rows[] = {{FileTypes::pPrefs(), "prefs", "TEXT", "Z*ur"},
              {FileTypes::pSpecialAny(), "special/any", "????", "????"},
              {FileTypes::pDestlist(), "destlist", "TEXT", "Z*ur"},
              {FileTypes::pMailastext(), "mailastext", "TEXT", "ttxt"}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.type.name, r.name);
    EXPECT_EQ(r.type.macType, r.macType) << r.name;
    EXPECT_EQ(r.type.macCreator, r.creator) << r.name;
    EXPECT_TRUE(r.type.extensions.isEmpty()) << r.name;
    EXPECT_EQ(r.type.acceptsAnyFile(), QString(r.name) == "special/any");
    // The upper-case name shows that letter case is ignored in the lookup.
    EXPECT_EQ(FileTypes::byName(QString(r.name).toUpper())->macCreator, r.creator);
  }
  EXPECT_FALSE(FileTypes::byName("text"));
}

}  // namespace
}  // namespace quillet
