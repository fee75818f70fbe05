/*
 * Checks the group store through its file as well as through its getters. Most checks of a change
 * open a second store on the same folder, so that a change held in memory alone would fail. The
 * tables cover renames within a member list and whole-list replacement, with and without keeping
 * the other groups.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/aHash.h"
#include "users/ZQgroups.h"

namespace quillet {
namespace {

class ZQgroupsTest : public ::testing::Test {
 protected:
  QByteArray fileBytes() {
    QFile file(folder.filePath("groups"));
    // The marker tells a missing file from an empty one, two states the first test distinguishes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  void writeFile(const QByteArray& bytes) {
    QFile file(folder.filePath("groups"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Every group as "name=members", in the store's order.
  static QStringList groupsOf(ZQgroups& store) {
    QStringList result;
    for (int32_t i = 0; i < store.len(); ++i)
      result << store.nthKey(i) + "=" + store.get(store.nthKey(i)).toString();
    return result;
  }

  QTemporaryDir folder;
};

TEST_F(ZQgroupsTest, theFileHoldsEveryGroupAnEmptyOneIncludedAndReadsBack) {
  {
    ZQgroups store(folder.path());
    EXPECT_EQ(store.len(), 0);
    EXPECT_EQ(fileBytes(), "<none>");  // making the store writes nothing
    aHash groups;
    groups.set("Sales", "Ann;Bob");
    groups.set("Night Shift", "");
    groups.set("Odd", "back\\slash");
    store.setAllGroups(groups, false);
  }
  // A group takes two lines, its name and then its members after an "s". The empty group leaves a
  // bare "s", and the single backslash is doubled in the file.
  EXPECT_EQ(fileBytes(), "Sales\r\nsAnn;Bob\r\nNight Shift\r\ns\r\nOdd\r\nsback\\\\slash\r\n");
  ZQgroups again(folder.path());
  EXPECT_EQ(groupsOf(again), (QStringList{"Sales=Ann;Bob", "Night Shift=", "Odd=back\\slash"}));

  // A value line that reads as no value drops its group alone.
  writeFile("Good\r\nsAnn\r\nBroken\r\nzzz\r\nAlso\r\nsBob\r\n");
  ZQgroups damaged(folder.path());
  EXPECT_EQ(groupsOf(damaged), (QStringList{"Good=Ann", "Also=Bob"}));

  aHash none;
  damaged.setAllGroups(none, false);
  // Dropping the last group leaves an empty file, not a missing one.
  EXPECT_EQ(fileBytes(), "");
}

TEST_F(ZQgroupsTest, aRenameChangesTheFirstMatchingMemberInPlaceAndIsSavedAtOnce) {
  const struct {
    const char* what;
    QString members, oldName, newName, after;
  } rows[] = {
      {"position kept", "Ann;Bob;Cid", "Bob", "Ben", "Ann;Ben;Cid"},
      {"letter case aside", "Ann;bob", "BOB", "Ben", "Ann;Ben"},
      {"only the first of two", "Bob;Ann;Bob", "Bob", "Ben", "Ben;Ann;Bob"},
      {"new name already a member", "Ann;Bob", "Bob", "Ann", "Ann;Ann"},
      {"empty piece inside stays", "Ann;;Bob", "Bob", "Ben", "Ann;;Ben"},
      {"final separator goes", "Ann;Bob;", "Ann", "Ada", "Ada;Bob"},
      {"not a member: byte for byte", "Ann;Bob;", "Cid", "Cy", "Ann;Bob;"},
      {"no members", "", "Ann", "Ada", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh folder for each row, so that no group carries over from the row before.
    QTemporaryDir own;
    {
      ZQgroups store(own.path());
      aHash groups;
      groups.set("G", row.members);
      groups.set("Other", "Dee");
      store.setAllGroups(groups, false);
      // No row renames a member to the name it already has, so "a group changed" and "the text
      // differs" coincide here.
      EXPECT_EQ(store.nameChange(row.oldName, row.newName), row.after != row.members);
      EXPECT_EQ(store.get("G").toString(), row.after);
      EXPECT_EQ(store.get("Other").toString(), "Dee");
    }
    // The first store is gone by now, so this value can come only from the file.
    ZQgroups reloaded(own.path());
    EXPECT_EQ(reloaded.get("G").toString(), row.after);
  }
}

TEST_F(ZQgroupsTest, setAllGroupsKeepsOrDropsTheGroupsItDoesNotName) {
  const struct {
    bool keep;
    QStringList after;
  } rows[] = {
      {true, {"Old=Cid", "Team=Ann;Bob", "New="}},
      {false, {"team=Ann;Bob", "New="}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keep);
    QTemporaryDir own;
    ZQgroups store(own.path());
    int menus = 0;
    store.menuChanged = [&] { ++menus; };
    store.set("Old", "Cid");
    // Differs from the pushed "team" in letter case alone. With the others kept, the stored
    // spelling and place remain and the list is replaced; without, the store is cleared first and
    // takes the pushed spelling.
    store.set("Team", "Dee;Eve");
    aHash pushed;
    pushed.set("team", "Ann;Bob");  // the whole list replaces, never merges
    pushed.set("New", "");
    store.setAllGroups(pushed, row.keep);
    EXPECT_EQ(groupsOf(store), row.after);
    // The two set() calls above do not call the callback; setAllGroups calls it once, however many
    // groups it brings.
    EXPECT_EQ(menus, 1);
    ZQgroups reloaded(own.path());
    EXPECT_EQ(groupsOf(reloaded), row.after);
  }
}

}  // namespace
}  // namespace quillet
