#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/testFiles.h"
#include "spelling/SpellerStuff.h"

namespace quillet {
namespace {

class SpellerStuffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SpellerStuff::spellerReset();
    ASSERT_TRUE(testFiles::writeFile(resources.filePath("dictionary"), "Quillet\napple\nzoo\n"));
  }
  void TearDown() override { SpellerStuff::spellerReset(); }
  QString userFile() const { return data.filePath("user words"); }

  QTemporaryDir resources, data;
};

TEST_F(SpellerStuffTest, initLoadsBothFilesAndTheColour) {
  ASSERT_TRUE(testFiles::writeFile(userFile(), "Foo\r\n\r\nbar\r\nfoo\r\n"));
  EXPECT_FALSE(SpellerStuff::spellerIsLoaded());
  SpellerStuff::spellerInitGlobal(resources.path(), data.path(), color{1, 2, 3});
  EXPECT_TRUE(SpellerStuff::spellerIsLoaded());
  EXPECT_EQ(SpellerStuff::gWordListLength(), 3);
  EXPECT_EQ(SpellerStuff::gIncorrectColor(), (color{1, 2, 3}));
  // "foo" is "Foo" again; the empty line is a member like any other.
  EXPECT_EQ(SpellerStuff::gWordUser()->words(), (QStringList{"Foo", "", "bar"}));
  EXPECT_TRUE(SpellerStuff::gWordUser()->contains(u"FOO"));
  EXPECT_EQ(SpellerStuff::userDictionaryFile(), userFile());
}

TEST_F(SpellerStuffTest, addAndRemoveRewriteTheFileAtomicallyAndPrivately) {
  SpellerStuff::spellerInitGlobal(resources.path(), data.path(), {});
  EXPECT_FALSE(QFile::exists(userFile()));  // made by the first addition
  SpellerStuff::spellerAddToUser("Quillet");
  SpellerStuff::spellerAddToUser("zib");
  SpellerStuff::spellerAddToUser("ZIB");  // already a member: one entry, file the same
  EXPECT_EQ(testFiles::readFile(userFile()), "Quillet\r\nzib\r\n");
  EXPECT_EQ(testFiles::modeOf(userFile()), 0600);
  EXPECT_TRUE(SpellerStuff::gWordUser()->contains(u"quillet"));
  SpellerStuff::spellerRemoveFromUser("QUILLET");
  SpellerStuff::spellerRemoveFromUser("never");  // no member: the file is written the same
  EXPECT_EQ(testFiles::readFile(userFile()), "zib\r\n");
  EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"user words"});

  // Read back by a new run, an empty line included.
  SpellerStuff::spellerAddToUser("");
  SpellerStuff::spellerInitGlobal(resources.path(), data.path(), {});
  EXPECT_EQ(SpellerStuff::gWordUser()->words(), (QStringList{"zib", ""}));
}

TEST_F(SpellerStuffTest, withoutADataFolderTheWordsStayInMemory) {
  const QString cwd = QDir::currentPath();
  QTemporaryDir work;
  QDir::setCurrent(work.path());
  SpellerStuff::spellerInitGlobal(resources.path(), QString(), {});
  SpellerStuff::spellerAddToUser("zib");
  EXPECT_TRUE(SpellerStuff::gWordUser()->contains(u"zib"));
  EXPECT_TRUE(SpellerStuff::userDictionaryFile().isEmpty());
  EXPECT_TRUE(QDir(work.path()).isEmpty());  // nothing written elsewhere
  // A data folder that does not exist is no place either.
  SpellerStuff::spellerInitGlobal(resources.path(), data.filePath("gone"), {});
  SpellerStuff::spellerAddToUser("zib");
  EXPECT_FALSE(QFileInfo::exists(data.filePath("gone")));
  QDir::setCurrent(cwd);
}

TEST_F(SpellerStuffTest, aMissingDictionaryLeavesTheListEmpty) {
  SpellerStuff::spellerInitGlobal(data.path(), data.path(), {});
  EXPECT_FALSE(SpellerStuff::spellerIsLoaded());
  EXPECT_NE(SpellerStuff::gWordUser(), nullptr);
}

}  // namespace
}  // namespace quillet
