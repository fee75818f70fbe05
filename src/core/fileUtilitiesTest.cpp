/*
 * Exercises the file operations on real files in temporary folders, on Linux. The fixture builds a
 * sample tree with links that lead out of it, and the tests compare snapshots from tree() taken
 * before and after an operation, with contents() and exists() for single items. The file behind
 * the links is checked again after several operations, to show that they did not reach through a
 * link. The last two tests need no sample tree and stand outside the fixture.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "core/SystemAlerts.h"
#include "core/fileUtilities.h"
#include "core/testApplication.h"
#include "core/testFiles.h"

namespace quillet::fileUtilities {
namespace {

// Creates missing parent folders as well. A failed ASSERT leaves only this helper, so the calling
// test goes on.
void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The marker text tells a missing file from an empty one. Unlike exists(), this follows a link.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A link whose target is gone still counts as present.
bool exists(const QString& path) {  // without following a link
  struct stat st;
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Every item below `root`, as relative path and what it is, sorted.
QStringList tree(const QString& root) {
  // The iterator is not told to follow links, so a linked folder is listed but not entered.
  // QDir::System brings in pipes and broken links, which would otherwise be left out of a
  // comparison.
  QStringList items;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    // The link test comes first because isDir and isFile answer for the link's target. A regular
    // file is listed with its contents, for example "sub/b.txt beta". Permission bits are not
    // recorded.
    const QString kind = info.isSymLink() ? "link->" + info.symLinkTarget()
                         : info.isDir()   ? QStringLiteral("dir")
                         : info.isFile()  ? QString::fromUtf8(contents(info.filePath()))
                                          : QStringLiteral("special");
    items << QDir(root).relativeFilePath(info.filePath()) + " " + kind;
  }
  items.sort();
  return items;
}

// A tree with nested and empty folders, an executable file and links out of the tree.
class fileUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    src = dir.filePath("src");
    put(src + "/a.txt", "alpha");
    put(src + "/sub/b.txt", "beta");
    put(src + "/sub/deeper/c.txt", "gamma");
    QDir().mkpath(src + "/empty");
    // An executable bit is not what a newly created file gets, so a copy that lost the permissions
    // would differ.
    QFile::setPermissions(src + "/a.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    put(dir.filePath("outside/keep.txt"), "keep");
    QFile::link(dir.filePath("outside"), src + "/sub/toFolder");
    QFile::link(dir.filePath("outside/keep.txt"), src + "/toFile");
  }
  // GoogleTest builds a new fixture for each test, so each starts with its own folder, which is
  // deleted with the fixture.
  QTemporaryDir dir;
  QString src;
};

TEST_F(fileUtilitiesTest, fullDeleteRemovesTheTreeButNotWhatLinksPointTo) {
  EXPECT_TRUE(fileUtilsFullDelete(src));
  EXPECT_FALSE(exists(src));
  EXPECT_EQ(contents(dir.filePath("outside/keep.txt")), "keep");
  EXPECT_TRUE(fileUtilsFullDelete(src)) << "a missing item is nothing to do";
  EXPECT_FALSE(fileUtilsFullDelete(QString()));
}

// Folders nested deeper than a path can name, and than the process may hold descriptors, with
// a file and a link at the bottom: all of it goes, and nothing the link points to.
TEST_F(fileUtilitiesTest, fullDeleteRemovesATreeOfAnyDepth) {
  // Each level adds at least two bytes to the path, a name and a slash, so 2100 levels take at
  // least 4200 bytes, past the 4096 of Linux's PATH_MAX. The items at the bottom are therefore
  // made relative to the descriptor `at`.
  const int at = testFiles::makeNestedFolders(src + "/sub", 2100);
  ASSERT_GE(at, 0);
  ASSERT_EQ(::symlinkat(QFile::encodeName(dir.filePath("outside")).constData(), at, "link"), 0);
  const int file = ::openat(at, "file", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(at);

  {
    // The block confines the limit to the delete, which must get through 2100 levels with far
    // fewer descriptors.
    testFiles::openFileLimit limit(32);
    EXPECT_TRUE(fileUtilsFullDelete(src));
  }
  EXPECT_FALSE(QFileInfo::exists(src));
  EXPECT_EQ(contents(dir.filePath("outside/keep.txt")), "keep");
}

TEST_F(fileUtilitiesTest, copyGivesTheSameTreeWithLinksAsLinksAndPermissionsKept) {
  const QString dst = dir.filePath("copy");
  EXPECT_TRUE(fileUtilsCopyFileOrFolder(src, dst));
  EXPECT_EQ(tree(dst), tree(src));
  EXPECT_TRUE(QFileInfo(dst + "/empty").isDir());
  // Checked apart from the snapshots, which do not show permissions.
  EXPECT_EQ(QFileInfo(dst + "/a.txt").permissions(), QFileInfo(src + "/a.txt").permissions());
  EXPECT_TRUE(QFileInfo(dst + "/sub/toFolder").isSymLink());
  EXPECT_EQ(tree(dir.filePath("outside")), QStringList{"keep.txt keep"});
}

TEST_F(fileUtilitiesTest, copyReplacesAnExistingFileWholeAndMergesIntoAFolder) {
  const QString dst = dir.filePath("copy");
  // The old text has 22 characters and the new one 5, so writing over it without truncation would
  // leave a visible tail.
  put(dst + "/a.txt", "a much longer old text");
  put(dst + "/old.txt", "old");
  QFile::link(dir.filePath("outside/keep.txt"), dst + "/sub/b.txt");
  EXPECT_TRUE(fileUtilsCopyFileOrFolder(src, dst));
  EXPECT_EQ(contents(dst + "/a.txt"), "alpha");
  // A file that the source does not have survives, since copying into a folder merges.
  EXPECT_EQ(contents(dst + "/old.txt"), "old");
  EXPECT_FALSE(QFileInfo(dst + "/sub/b.txt").isSymLink())
      << "a link is replaced, not written through";
  EXPECT_EQ(contents(dir.filePath("outside/keep.txt")), "keep");
  EXPECT_TRUE(fileUtilsCopyFileOrFolder(src + "/sub/b.txt", dir.filePath("single.txt")));
  EXPECT_EQ(contents(dir.filePath("single.txt")), "beta");
}

TEST_F(fileUtilitiesTest, copyRefusesAFolderIntoItselfAndPassesOverPipes) {
  EXPECT_FALSE(fileUtilsCopyFileOrFolder(src, src + "/sub/inside"));
  // The refusal comes before anything is created.
  EXPECT_FALSE(exists(src + "/sub/inside"));
  // One item that cannot be copied makes the whole result false, yet its siblings must still
  // arrive.
  ASSERT_EQ(mkfifo(QFile::encodeName(src + "/pipe").constData(), 0600), 0);
  const QString dst = dir.filePath("copy");
  EXPECT_FALSE(fileUtilsCopyFileOrFolder(src, dst)) << "the pipe is reported as not copied";
  EXPECT_FALSE(exists(dst + "/pipe"));
  EXPECT_EQ(contents(dst + "/sub/deeper/c.txt"), "gamma") << "the rest is copied all the same";
}

TEST_F(fileUtilitiesTest, moveWithinOneFileSystemIsARename) {
  struct stat before, after;
  ASSERT_EQ(lstat(QFile::encodeName(src + "/a.txt").constData(), &before), 0);
  put(dir.filePath("target.txt"), "replaced");
  EXPECT_TRUE(fileUtilsMoveFileOrFolder(src + "/a.txt", dir.filePath("target.txt")));
  ASSERT_EQ(lstat(QFile::encodeName(dir.filePath("target.txt")).constData(), &after), 0);
  // An equal inode number shows that the file itself was renamed; a copy would have a new one.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_FALSE(exists(src + "/a.txt"));
  EXPECT_FALSE(fileUtilsMoveFileOrFolder(dir.filePath("missing"), dir.filePath("x")));
}

TEST_F(fileUtilitiesTest, moveByCopyReplacesTheDestinationAndRemovesTheSource) {
  const QStringList original = tree(src);
  const QString dst = dir.filePath("dest");
  put(dst + "/stale.txt", "stale");
  // Called directly, so the copying path is tested without a second file system.
  EXPECT_TRUE(moveAcrossVolumes(src, dst));
  // stale.txt must be gone: a move replaces the destination folder, where a copy would merge into
  // it.
  EXPECT_EQ(tree(dst), original);
  EXPECT_FALSE(exists(src));
  // QDir::Hidden is needed because the work folder's name begins with a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"dest", "outside"}))
      << "no work folder is left behind";
}

TEST_F(fileUtilitiesTest, moveByCopyThatFailsKeepsSourceAndDestination) {
  // The pipe makes copyTree return false, so the move stops before the old destination is set
  // aside.
  ASSERT_EQ(mkfifo(QFile::encodeName(src + "/pipe").constData(), 0600), 0);
  const QStringList original = tree(src);
  const QString dst = dir.filePath("dest");
  put(dst + "/old.txt", "old");
  EXPECT_FALSE(moveAcrossVolumes(src, dst));
  EXPECT_EQ(tree(src), original);
  EXPECT_EQ(tree(dst), QStringList{"old.txt old"});
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"dest", "outside", "src"}));
}

TEST_F(fileUtilitiesTest, moveBetweenFileSystemsCopies) {
  QTemporaryDir other(QStringLiteral("/dev/shm/quillet-test-XXXXXX"));
  struct stat a, b;
  // /dev/shm is usually a file system of its own. The test is skipped when it is missing or has
  // the same device number as the temporary folder, since the move would then be a plain rename.
  if (!other.isValid() || stat(QFile::encodeName(other.path()).constData(), &a) != 0 ||
      stat(QFile::encodeName(dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system to move to";
  const QStringList original = tree(src);
  EXPECT_TRUE(fileUtilsMoveFileOrFolder(src, other.filePath("moved")));
  EXPECT_EQ(tree(other.filePath("moved")), original);
  EXPECT_FALSE(exists(src));
}

TEST_F(fileUtilitiesTest, saveTextReplacesTheFileAndReportsWhatCannotBeOpened) {
  std::vector<SystemAlerts::alertRequest> shown;
  // Records each alert in `shown` instead of showing it. The lambda refers to that local vector,
  // so the previous presenter is put back at the end of the test.
  const auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    shown.push_back(r);
    return 1;
  });
  const QString path = dir.filePath("saved.txt");
  put(path, "an old and much longer text");
  EXPECT_TRUE(fileUtilsSaveTextTo(path, QStringLiteral("Grüße\r\nline")));
  // The bytes must match exactly: UTF-8 for the umlaut and the sharp s, and the \r\n kept as it
  // is.
  EXPECT_EQ(contents(path), QStringLiteral("Grüße\r\nline").toUtf8());
  EXPECT_FALSE(fileUtilsSaveTextTo(QString(), QStringLiteral("cancelled")));
  // Neither a successful save nor an empty path shows an alert.
  EXPECT_TRUE(shown.empty());

  // saved.txt is a file, so no path below it can be opened, whatever rights the test runs with.
  EXPECT_FALSE(fileUtilsSaveTextTo(path + "/inside.txt", QStringLiteral("x")));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, SystemAlerts::cautionAlert);
  EXPECT_EQ(shown[0].message,
            QStringLiteral("Couldn't open the file \"inside.txt\".  It might be locked, or in use "
                           "by another application.  Try using a different file name."));
  EXPECT_EQ(contents(path), QStringLiteral("Grüße\r\nline").toUtf8());
  SystemAlerts::setAlertPresenter(previous);
}

TEST(fileUtilities, resourcesAreInstalledOnesFirstThenThoseBesideTheProgram) {
  QTemporaryDir dir;
  const QString bin = dir.filePath("prefix/bin");
  QDir().mkpath(bin);
  // The three checks add one candidate folder at a time: with neither the result is empty, then
  // resources/ is found, then the installed folder takes precedence although resources/ still
  // exists.
  EXPECT_EQ(resourcesFolderFor(bin), QString());
  QDir().mkpath(bin + "/resources");
  EXPECT_EQ(resourcesFolderFor(bin), bin + "/resources");
  QDir().mkpath(dir.filePath("prefix/share/quillet5"));
  EXPECT_EQ(resourcesFolderFor(bin), dir.filePath("prefix/share/quillet5"));
  testApplication();
  // The kernel's own link to the running executable gives the expected path independently of Qt.
  EXPECT_EQ(fileUtilsGetApplicationFile(), QFileInfo("/proc/self/exe").symLinkTarget());
}

TEST(fileUtilities, saveDialogProposesOnlyTheNameInAUserFolder) {
  const QString start = fileUtilsSaveDialogStart(QStringLiteral("../../etc/transcript.txt"));
  EXPECT_EQ(QFileInfo(start).fileName(), QStringLiteral("transcript.txt"));
  // The folder part must exist, whether it is the documents folder or the home folder.
  EXPECT_TRUE(QFileInfo(QFileInfo(start).path()).isDir());
  // Without a name the result is the folder itself.
  EXPECT_TRUE(QFileInfo(fileUtilsSaveDialogStart(QString())).isDir());
  EXPECT_TRUE(fileUtilsSaveDialogFilter(QStringLiteral("mailastext")).contains("*.txt"));
  EXPECT_EQ(fileUtilsSaveDialogFilter(QStringLiteral("special/any")),
            QStringLiteral("All files (*)"));
}

}  // namespace
}  // namespace quillet::fileUtilities
