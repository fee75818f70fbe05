#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/folderWriter.h"
#include "core/testFiles.h"

namespace quillet {

namespace {

using namespace testFiles;

class folderWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    folder = ::open(QFile::encodeName(temp.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
  }
  void TearDown() override {
    writer.close(folder);
    ::close(folder);
  }
  QString path(const QString& name) const { return temp.filePath(name); }
  // The entries that are not the writer's kept files.
  QStringList files() const {
    QStringList out;
    for (const QString& name :
         QDir(temp.path())
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name))
      if (!atomicWriter::isTemporaryName(QFile::encodeName(name))) out << name;
    return out;
  }

  QTemporaryDir temp;
  int folder = -1;
  folderWriter writer{QFile::encodeName(temp.path())};
};

TEST_F(folderWriterTest, anOldFileIsKeptAndFilledAgainOnlyOnceItsSwapIsOnTheDisk) {
  ASSERT_EQ(writer.replace(folder, "k", "first value, a long one\r\n"), QString());
  const ino_t first = inodeOf(path("k"));
  ASSERT_EQ(writer.replace(folder, "k", "second\r\n"), QString());
  EXPECT_EQ(readFile(path("k")), QByteArray("second\r\n"));
  EXPECT_NE(inodeOf(path("k")), first);
  EXPECT_EQ(writer.spares(), 1);

  // Flushed: the next file, new or not, is made of the kept one, with nothing of its old bytes.
  ASSERT_TRUE(writer.waitUntilFlushed(10000));
  ASSERT_EQ(writer.replace(folder, "other", "x\r\n"), QString());
  EXPECT_EQ(inodeOf(path("other")), first);
  EXPECT_EQ(readFile(path("other")), QByteArray("x\r\n"));
  EXPECT_EQ(modeOf(path("other")), 0600);
  EXPECT_EQ(files(), QStringList({"k", "other"}));

  // The kept files go with the writer.
  writer.close(folder);
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"k", "other"}));
}

TEST_F(folderWriterTest, onlyPlainFilesOfOursAreKeptAndNothingIsFollowed) {
  // A file with a second name: that name keeps the old contents, and the file is not reused.
  ASSERT_TRUE(writeFile(path("linked"), "old\r\n"));
  ASSERT_EQ(::link(QFile::encodeName(path("linked")), QFile::encodeName(path("second"))), 0);
  // A link to a file elsewhere: the link is replaced, its target untouched.
  ASSERT_TRUE(writeFile(path("target"), "target\r\n"));
  ASSERT_EQ(::symlink("target", QFile::encodeName(path("symlink")).constData()), 0);
  // A folder in the way: the write fails and the folder stays.
  ASSERT_TRUE(QDir(temp.path()).mkpath("sub/inner"));

  EXPECT_EQ(writer.replace(folder, "linked", "new\r\n"), QString());
  EXPECT_EQ(writer.replace(folder, "symlink", "new\r\n"), QString());
  EXPECT_FALSE(writer.replace(folder, "sub", "new\r\n").isEmpty());
  EXPECT_EQ(writer.spares(), 0);
  EXPECT_EQ(readFile(path("linked")), QByteArray("new\r\n"));
  EXPECT_EQ(readFile(path("second")), QByteArray("old\r\n"));
  EXPECT_EQ(readFile(path("symlink")), QByteArray("new\r\n"));
  EXPECT_EQ(readFile(path("target")), QByteArray("target\r\n"));
  EXPECT_TRUE(QFileInfo(path("sub/inner")).isDir());

  // A kept file whose mode was changed meanwhile is made 0600 again before it is reused.
  ASSERT_EQ(writer.replace(folder, "linked", "newer\r\n"), QString());
  ASSERT_EQ(writer.spares(), 1);
  ASSERT_TRUE(writer.waitUntilFlushed(10000));
  for (const QString& name : QDir(temp.path()).entryList(QDir::Files | QDir::Hidden)) {
    if (atomicWriter::isTemporaryName(QFile::encodeName(name))) {
      ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0644), 0);
    }
  }
  ASSERT_EQ(writer.replace(folder, "fresh", "v\r\n"), QString());
  EXPECT_EQ(modeOf(path("fresh")), 0600);
  EXPECT_EQ(files(), QStringList({"fresh", "linked", "second", "sub", "symlink", "target"}));
  EXPECT_EQ(writer.spares(), 0);
}

TEST_F(folderWriterTest, aFailedWriteIntoAKeptFileLeavesTheOldValueAndNoTemporary) {
  ASSERT_EQ(writer.replace(folder, "a", "a1\r\n"), QString());
  ASSERT_EQ(writer.replace(folder, "a", "a2\r\n"), QString());
  ASSERT_EQ(writer.replace(folder, "b", "b1\r\n"), QString());
  ASSERT_TRUE(writer.waitUntilFlushed(10000));
  ASSERT_EQ(writer.spares(), 1);
  {
    fileSizeLimit limit(3);
    EXPECT_FALSE(writer.replace(folder, "b", "longer\r\n").isEmpty());  // into the kept file
    EXPECT_FALSE(writer.replace(folder, "b", "longer\r\n").isEmpty());  // into a new one
  }
  EXPECT_EQ(readFile(path("a")), QByteArray("a2\r\n"));
  EXPECT_EQ(readFile(path("b")), QByteArray("b1\r\n"));
  EXPECT_EQ(writer.spares(), 0);
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a", "b"}));
}

}  // namespace

}  // namespace quillet
