#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/atomicWriter.h"
#include "core/testFiles.h"

namespace quillet {

namespace {

class atomicWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    folder = ::open(QFile::encodeName(temp.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
  }
  void TearDown() override { ::close(folder); }
  QString path(const QString& name) const { return temp.filePath(name); }
  QStringList entries() const {
    return QDir(temp.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  QTemporaryDir temp;
  int folder = -1;
};

TEST_F(atomicWriterTest, replacesTheFileWholeWithAFreshOneOfMode0600) {
  using namespace testFiles;
  ASSERT_TRUE(writeFile(path("k"), "a much longer old value\r\n"));
  ASSERT_EQ(::chmod(QFile::encodeName(path("k")).constData(), 0644), 0);
  const ino_t before = inodeOf(path("k"));

  EXPECT_EQ(atomicWriter::replaceAt(folder, "k", "new\r\n"), QString());
  EXPECT_EQ(readFile(path("k")), QByteArray("new\r\n"));
  EXPECT_EQ(modeOf(path("k")), 0600);
  EXPECT_NE(inodeOf(path("k")), before);  // replaced, not rewritten in place
  // A new name, an empty value, and a large one that takes more than one write.
  const QByteArray large(1 << 20, 'x');
  EXPECT_EQ(atomicWriter::replaceAt(folder, "fresh", ""), QString());
  EXPECT_EQ(atomicWriter::replaceAt(folder, "large", large), QString());
  EXPECT_EQ(readFile(path("fresh")), QByteArray());
  EXPECT_EQ(readFile(path("large")), large);
  EXPECT_EQ(modeOf(path("fresh")), 0600);
  EXPECT_EQ(entries(), QStringList({"fresh", "k", "large"}));
}

TEST_F(atomicWriterTest, aFailureKeepsTheOldFileAndLeavesNoTemporary) {
  using namespace testFiles;
  ASSERT_TRUE(writeFile(path("k"), "old\r\n"));
  ASSERT_TRUE(QDir(temp.path()).mkpath("folder/inside"));
  {
    // A write cut short, as on a full disk.
    fileSizeLimit limit(4);
    EXPECT_FALSE(atomicWriter::replaceAt(folder, "k", "longer than four\r\n").isEmpty());
    EXPECT_FALSE(atomicWriter::replaceAt(folder, "new", "longer than four\r\n").isEmpty());
  }
  // A rename the file system refuses: a folder that is not empty is in the way.
  EXPECT_FALSE(atomicWriter::replaceAt(folder, "folder", "v\r\n").isEmpty());
  // A folder that cannot be written in at all.
  EXPECT_FALSE(atomicWriter::replaceAt(-1, "k", "v\r\n").isEmpty());

  EXPECT_EQ(readFile(path("k")), QByteArray("old\r\n"));
  EXPECT_EQ(entries(), QStringList({"folder", "k"}));
}

TEST(atomicWriterNames, onlyTheWritersOwnPatternIsATemporary) {
  EXPECT_TRUE(atomicWriter::isTemporaryName(".~wr123-4.tmp"));
  for (const char* name : {"123", ".~wr.tmp", ".~wr123", "wr123-4.tmp", ".DS_Store", ""})
    EXPECT_FALSE(atomicWriter::isTemporaryName(name)) << name;
}

}  // namespace

}  // namespace quillet
