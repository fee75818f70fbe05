/*
 * Runs several singleInstance objects in one process to stand for separate launches on the same
 * storage folder. The object that takes the lock also listens, and the others hand their files to
 * it through the event loop that handOff runs, so both ends of the exchange make progress on one
 * thread. The remaining tests cover release of the lock, leftover files, a holder that stays
 * silent and malformed requests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/testApplication.h"
#include "core/singleInstance.h"

namespace quillet {
namespace {

class singleInstanceTest : public ::testing::Test {
 protected:
  // The folder is a path inside the temporary one that does not exist yet, so the first launch has
  // to create it; the mode check depends on that.
  void SetUp() override {
    testApplication();
    ASSERT_TRUE(dir.isValid());
    folder = dir.filePath("Quillet 5");
  }
  QTemporaryDir dir;
  QString folder;
};

TEST_F(singleInstanceTest, secondLaunchHandsItsFilesToTheFirstAndQuits) {
  singleInstance first(folder);
  QSignalSpy shown(&first, &singleInstance::showRequested);
  EXPECT_FALSE(first.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  EXPECT_TRUE(first.holdsLock());
  EXPECT_FALSE(first.macProcessSameCreatorRunning(QStringLiteral("VQEX")))
      << "the program's own process never counts";
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the storage folder is private";

  // The lower-case creator meets the same lock, since lock and socket names are built from its
  // upper-case form.
  singleInstance second(folder);
  EXPECT_TRUE(second.macProcessSameCreatorRunning(
      QStringLiteral("vqex"), {QStringLiteral("notes.txt"), QStringLiteral("/tmp/a b\nc")}));
  EXPECT_FALSE(second.holdsLock());
  // The count is already settled here: the listener emits showRequested in the same handler that
  // writes the answer handOff waits for.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0][0].toStringList(),
            (QStringList{QDir::current().absoluteFilePath("notes.txt"), "/tmp/a b\nc"}));

  singleInstance third(folder);
  EXPECT_TRUE(third.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1][0].toStringList().isEmpty()) << "a plain launch only asks to be shown";
}

TEST_F(singleInstanceTest, theLockPassesOnWhenItsHolderEnds) {
  {
    // The inner block ends the first copy, whose destruction gives up the lock.
    singleInstance first(folder);
    EXPECT_FALSE(first.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  }
  singleInstance next(folder);
  EXPECT_FALSE(next.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  EXPECT_TRUE(next.holdsLock());
}

TEST_F(singleInstanceTest, leftoversOfACrashedCopyDoNotCount) {
  QDir().mkpath(folder);
  QFile lock(folder + "/VQEX.lock");  // a holder that no longer runs
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The first line is a process id far above what Linux hands out, so no live process can match
  // it.
  lock.write("2147483600\ncore_tests\n\n");
  lock.close();
  QFile socket(folder + "/VQEX.socket");
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();

  singleInstance first(folder);
  QSignalSpy shown(&first, &singleInstance::showRequested);
  EXPECT_FALSE(first.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  singleInstance second(folder);
  EXPECT_TRUE(second.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  EXPECT_EQ(shown.size(), 1) << "the new copy listens in place of the old socket";
}

TEST_F(singleInstanceTest, aHolderThatDoesNotAnswerIsGivenUpOnInTime) {
  QDir().mkpath(folder);
  // The lock is held without a listener, so handOff keeps retrying until its 3000 ms deadline. The
  // result is still true, because the taken lock alone decides that another copy runs.
  QLockFile held(folder + "/VQEX.lock");
  ASSERT_TRUE(held.tryLock(0));
  singleInstance second(folder);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(second.macProcessSameCreatorRunning(QStringLiteral("VQEX")));
  EXPECT_LT(clock.elapsed(), singleInstance::handOffMilliseconds + 2000);
}

TEST_F(singleInstanceTest, malformedRequestsAreDroppedAndTheCopyStillListens) {
  singleInstance first(folder);
  QSignalSpy shown(&first, &singleInstance::showRequested);
  ASSERT_FALSE(first.macProcessSameCreatorRunning(QStringLiteral("VQEX")));

  auto send = [&](const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(folder + "/VQEX.socket");
    EXPECT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
    // Waiting on this spy runs the event loop in which the first copy accepts, reads and drops the
    // request.
    QSignalSpy gone(&socket, &QLocalSocket::disconnected);
    EXPECT_TRUE(gone.wait(2000)) << "the copy hangs up on a bad request";
  };
  QByteArray huge;
  // The header announces 67108864 bytes against a limit of 1048576, so the length alone gets the
  // request refused and no body is needed.
  QDataStream(&huge, QIODevice::WriteOnly) << quint32(64u << 20);
  send(huge);
  QByteArray manyFiles, payload;
  // Here the frame is sound, with a length of 4, but the count inside exceeds the 10000 files that
  // decodeRequest accepts.
  QDataStream(&payload, QIODevice::WriteOnly) << quint32(4000000000u);
  QDataStream(&manyFiles, QIODevice::WriteOnly) << quint32(payload.size());
  send(manyFiles + payload);
  EXPECT_EQ(shown.size(), 0);

  singleInstance second(folder);
  EXPECT_TRUE(second.macProcessSameCreatorRunning(QStringLiteral("VQEX"), {"/x"}));
  EXPECT_EQ(shown.size(), 1);
}

}  // namespace
}  // namespace quillet
