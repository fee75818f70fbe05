/*
 * Checks the folder store against real files in temporary folders, one for each test. The tests
 * cover lookups, the numbering of new folders, the names kept out of the file and the reasons
 * given to the user. Where the stored form matters, one store saves and goes out of scope before a
 * second one loads the same folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

#include "archive/ZQfolders.h"

namespace quillet {
namespace {

QByteArray fileOf(const QTemporaryDir& dir) {
  // A file that cannot be opened gives a marker text, which tells a missing file from an empty
  // one.
  QFile file(QDir(dir.path()).filePath("folders"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ZQfolders, firstRunKnowsTheBuiltInFoldersAndWritesNothing) {
  QTemporaryDir dir;
  ZQfolders folders(dir.path());
  EXPECT_EQ(folders.len(), 0);
  EXPECT_EQ(folders.getFolderName(1), "In");
  EXPECT_EQ(folders.getFolderName(3), "Trash");
  EXPECT_EQ(folders.getFolderID("In"), 1);
  EXPECT_EQ(folders.getFolderID("sending"), 2);  // letter case does not count
  EXPECT_EQ(folders.getFolderID("All"), 0);
  // An unknown name gives the same 0 as "All", so the number alone does not show that a folder
  // exists.
  EXPECT_EQ(folders.getFolderID("Nowhere"), 0);
  EXPECT_EQ(folders.getFolderName(12345), "");
  EXPECT_EQ(fileOf(dir), "<missing>");
}

TEST(ZQfolders, newFoldersGetNumbersOfTheirOwnThatSurviveRenameAndReload) {
  QTemporaryDir dir;
  {
    ZQfolders folders(dir.path());
    // In an empty store the count starts just above Trash, so these three get 4, 5 and 6.
    const int32_t a = folders.newFolder("Projects");
    const int32_t b = folders.newFolder("Family");  // made at once: another number
    const int32_t c = folders.newFolder("Club");
    EXPECT_GT(a, 3);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(folders.newFolder("projects"), 0);  // a name in use
    EXPECT_EQ(folders.newFolder("Trash"), 0);     // a built-in name

    // A rename is the old number under the new name.
    ASSERT_TRUE(folders.newFolder("Work", folders.get("Projects").toInt()));
    // The new name is stored before the old one goes, and the number is read from the old entry
    // while it still exists.
    folders.delete_("Projects");
    EXPECT_EQ(folders.getFolderID("Work"), a);
    EXPECT_EQ(folders.getFolderID("Projects"), 0);
    folders.delete_("Club");
    EXPECT_EQ(folders.getFolderName(c), "");
    folders.save();
  }
  ZQfolders again(dir.path());
  QStringList names;
  again.keysAsStringList(names);
  EXPECT_EQ(names, (QStringList{"Family", "Work"}));
  EXPECT_EQ(again.getFolderName(again.getFolderID("Work")), "Work");
  // A number given before never comes back in a later run either.
  const int32_t next = again.newFolder("Later");
  // The new store's counter starts at 4 again and is raised above the highest stored number: with
  // Work at 4 and Family at 5, the next is 6.
  EXPECT_GT(next, std::max(again.getFolderID("Work"), again.getFolderID("Family")));
}

TEST(ZQfolders, numbersNeverReachTheBuiltInOnesNorOverflow) {
  QTemporaryDir dir;
  ZQfolders folders(dir.path());
  const int32_t top = std::numeric_limits<int32_t>::max();
  ASSERT_TRUE(folders.newFolder("Top", top));
  ASSERT_TRUE(folders.newFolder("Four", 4));
  EXPECT_FALSE(folders.newFolder("Zero", 0));
  EXPECT_FALSE(folders.newFolder("Three", 3));
  // The highest number is already the int32 maximum, so the counter is not raised and stays at 4.
  // That is taken by "Four", so A gets 5 and B gets 6.
  const int32_t a = folders.newFolder("A");
  const int32_t b = folders.newFolder("B");
  for (int32_t id : {a, b}) {
    EXPECT_GT(id, 4);
    EXPECT_NE(id, top);
  }
  EXPECT_NE(a, b);
}

TEST(ZQfolders, noNameCanBreakTheFileLines) {
  QTemporaryDir dir;
  {
    ZQfolders folders(dir.path());
    for (const QString& bad : {QString("two\r\nlines"), QString("line\nend"), QString("semi;colon"),
                               QString("bar|bar"), QString("tab\there"), QString()}) {
      EXPECT_EQ(folders.newFolder(bad), 0) << bad.toStdString();
      // 99 is a number a user folder may have, so the refusal can only come from the name.
      EXPECT_FALSE(folders.newFolder(bad, 99)) << bad.toStdString();
    }
    folders.newFolder("Fine");
    folders.save();
  }
  ZQfolders again(dir.path());
  // One entry after reloading shows that none of the refused names reached the file.
  EXPECT_EQ(again.len(), 1);
  // The key stands alone on the first line, ended by CR LF; of what follows, only the first
  // character is checked.
  EXPECT_TRUE(fileOf(dir).startsWith("Fine\r\ni"));
}

TEST(ZQfolders, nameRefusals) {
  QTemporaryDir dir;
  ZQfolders folders(dir.path());
  folders.newFolder("Projects");
  const QString inUse = "That folder name is already in use.";
  struct {
    QString text, original;
    // The first flag tells the two refusal texts apart, and is compared only in rows where the
    // second expects a refusal.
    bool inUseRefusal, refused;
  } cases[] = {
      {"Family", "", false, false},
      {"  ", "", false, false},  // blanks only are a name
      {"projects", "", true, true},
      {"Projects", "Projects", false, false},  // keeping its own name
      {"PROJECTS", "projects", false, false},
      {"Sending", "", true, true},
      {"all", "", true, true},
      {"New Folder\u2026", "", true, true},
      {"empty trash", "", true, true},
      {"-", "", false, true},
      {"a;b", "", false, true},
      {"a|b", "", false, true},
      {"pasted\nline", "", false, true},
  };
  for (const auto& c : cases) {
    const QString why = folders.nameRefusal(c.text, c.original);
    EXPECT_EQ(!why.isEmpty(), c.refused) << c.text.toStdString();
    if (c.refused) {
      EXPECT_EQ(why == inUse, c.inUseRefusal) << c.text.toStdString();
    }
  }
}

}  // namespace
}  // namespace quillet
