/*
 * Checks two small stores, deleted names and private notes, by their exact file text and the
 * number of writes. Each test works in a temporary folder and opens its file a second time to show
 * that the data survives.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/testFiles.h"
#include "directory/CoreDeletedNames.h"
#include "directory/corePrivateNotes.h"

namespace quillet {
namespace {

// Counts the calls of save() through its override, so a test sees a write even when the file text
// stays the same.
template <class store>
class counting : public store {
 public:
  using store::store;
  void save() override {
    ++saves;
    store::save();
  }
  int saves = 0;
};

TEST(CoreDeletedNames, theLatestDeletionWinsAndOnlyChangesAreWritten) {
  QTemporaryDir folder;
  const QString file = folder.filePath("deleted names");
  counting<CoreDeletedNames> names(file);
  EXPECT_EQ(names.len(), 0);
  EXPECT_FALSE(QFileInfo::exists(file));  // the first change makes it
  names.addName("Ann", 3800000000.75);
  EXPECT_EQ(names.saves, 1);
  names.addName("ann", 3700000000);     // earlier
  names.addName("Ann", 3800000000.75);  // equal
  EXPECT_EQ(names.saves, 1);
  names.addName("Bob", 5);
  names.addName("ANN", 3900000000);  // later
  // One each for the first Ann, Bob and the later ANN; the two skipped calls add none.
  EXPECT_EQ(names.saves, 3);
  names.removeName("Nobody");
  EXPECT_EQ(names.saves, 3);
  // The key keeps its first spelling, Ann, although ANN brought the last time.
  EXPECT_EQ(testFiles::readFile(file), "Ann\r\nf3900000000\r\nBob\r\nf5\r\n");
  EXPECT_EQ(testFiles::modeOf(file), 0600);
  names.removeName("bob");
  EXPECT_EQ(names.saves, 4);

  CoreDeletedNames again(file);
  EXPECT_EQ(again.len(), 1);
  EXPECT_EQ(again.get("Ann").toDouble(), 3900000000);
}

TEST(corePrivateNotes, everyNoteIsWrittenAndReadBack) {
  QTemporaryDir folder;
  const QString file = folder.filePath("notes");
  counting<corePrivateNotes> notes(file);
  notes.writeNote("Ann", "Sits by the window\r\nlikes tea \\ coffee");
  notes.writeNote("Ann", "Sits by the window\r\nlikes tea \\ coffee");  // unchanged: still written
  EXPECT_EQ(notes.saves, 2);
  notes.writeNote("Bob", "");
  // The line break is stored as \n and the backslash is doubled; Bob's empty note leaves a bare s.
  EXPECT_EQ(testFiles::readFile(file),
            "Ann\r\nsSits by the window\\nlikes tea \\\\ coffee\r\nBob\r\ns\r\n");
  notes.deleteName("Nobody");
  EXPECT_EQ(notes.saves, 3);
  notes.deleteName("bob");
  EXPECT_EQ(notes.saves, 4);

  corePrivateNotes again(file);
  EXPECT_EQ(again.len(), 1);
  EXPECT_EQ(again.get("Ann").toString(), "Sits by the window\r\nlikes tea \\ coffee");
}

}  // namespace
}  // namespace quillet
