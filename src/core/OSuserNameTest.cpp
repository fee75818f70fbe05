/*
 * Tries the GECOS split on fixed texts, then compares the names looked up for this process with
 * what getpwuid gives for the same user id.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "core/OSuserName.h"

namespace quillet::OSuserName {
namespace {

TEST(OSuserName, fullNameIsTheFirstGecosFieldElseTheLoginName) {
  struct Case {
    const char* gecos;
    const char* name;
  };
  // In the last three cases the first field is empty or blank, so the login name stands in, even
  // where a later field is filled.
  for (const Case& c : {Case{"Anne Smith,Room 12,555-1234,,", "Anne Smith"},
                        Case{"Jürgen Weiß", "Jürgen Weiß"}, Case{"  Bo Li  ,x", "Bo Li"},
                        Case{"", "anne"}, Case{",,,", "anne"}, Case{"   ,Room 4", "anne"}})
    EXPECT_EQ(fullNameFromGecos(QString::fromUtf8(c.gecos), QStringLiteral("anne")),
              QString::fromUtf8(c.name))
        << c.gecos;
}

TEST(OSuserName, namesComeFromTheAccountOfThisProcess) {
  const passwd* entry = getpwuid(getuid());
  // The test needs an account entry for the current user id; without one it stops here instead of
  // reading through a null pointer.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(OSUserNameOSX(true), QString::fromLocal8Bit(entry->pw_name));
  EXPECT_EQ(OSUserName(), fullNameFromGecos(QString::fromLocal8Bit(entry->pw_gecos),
                                            QString::fromLocal8Bit(entry->pw_name)));
  EXPECT_FALSE(OSUserName().isEmpty());
}

}  // namespace
}  // namespace quillet::OSuserName
