#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/keptTranscripts.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// What an earlier run left (a transcript kept with its peer's name, a crash's alert conversation)
// is set aside, archived once the disk has room for it, and removed once stored and brought to
// the disk; what could not be stored stays for the next start.
TEST(keptTranscripts, leftoversAreArchivedWhenThereIsRoomAndRemovedOnlyOnceStored) {
  uiTestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir data(dir.path());
  ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view"), "Ann: kept\n"));
  ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view from"), "Ann\n"));
  ASSERT_TRUE(testFiles::writeFile(data.filePath("alert conversation 3"), "a crash's"));
  ASSERT_TRUE(testFiles::writeFile(data.filePath("alert conversation 4"), ""));
  const QString first = data.filePath("kept transcript 1"),
                second = data.filePath("kept transcript 2");

  keptTranscripts kept(dir.path());
  kept.setAside();
  EXPECT_EQ(data.entryList(QDir::Files, QDir::Name),
            QStringList({"kept transcript 1", "kept transcript 1 from", "kept transcript 2"}));
  EXPECT_EQ(kept.waiting(), QStringList({first, second}));

  int64_t room = 0;
  kept.freeBytes = [&](const QString&) { return room; };
  QStringList told, archived;
  kept.tell = [&](const QString& message, const QString&) { told << message; };
  std::function<void(const QString&)> done;
  std::function<void()> flushed;
  kept.flushDisk = [&](const QString& folder, std::function<void()> then) {
    EXPECT_EQ(folder, dir.path());
    flushed = std::move(then);
  };
  kept.start([&](const QString& file, const QString& from, const QString& id, auto then) {
    EXPECT_EQ(id, QString());
    archived << file + " " + from + ": " + QString::fromUtf8(testFiles::readFile(file));
    done = std::move(then);
  });
  kept.lookAgain();
  EXPECT_TRUE(archived.isEmpty());
  ASSERT_EQ(told.size(), 1);  // once, however often it looks
  EXPECT_TRUE(told[0].contains("waits")) << told[0].toStdString();

  room = attachmentsStuff::minFreeBytes + 10;  // the first holds 10 bytes
  kept.lookAgain();
  ASSERT_EQ(archived, QStringList({first + " Ann: Ann: kept\n"}));
  EXPECT_TRUE(QFile::exists(first));  // not before it is stored
  std::exchange(done, nullptr)(QString());
  // Stored, but the store's flush to the disk may not have run: a crash now must not lose it.
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_TRUE(QFile::exists(first + " from"));
  EXPECT_EQ(told.size(), 1);
  EXPECT_TRUE(archived.size() == 1);  // the next waits for it
  ASSERT_TRUE(flushed);
  std::exchange(flushed, nullptr)();
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_FALSE(QFile::exists(first + " from"));
  EXPECT_EQ(told.last(),
            "A transcript kept from an earlier run is now in the archive (folder In).");

  ASSERT_TRUE(QTest::qWaitFor([&] { return archived.size() == 2; }, kOutcomeWaitMs));
  EXPECT_EQ(archived[1], second + " : a crash's");
  std::exchange(done, nullptr)(QStringLiteral("No space left on device"));
  EXPECT_TRUE(QFile::exists(second));
  EXPECT_EQ(told.size(), 2);
  EXPECT_FALSE(flushed);

  keptTranscripts nextStart(dir.path());
  nextStart.setAside();
  EXPECT_EQ(nextStart.waiting(), QStringList({second}));
}

// A transcript kept with the id of the archive it holds all of goes back to that archive: the id
// is set aside with it, handed to the archive (only an id: anything else there names none), and
// removed with it once stored. Beside no kept text, the id and the peer's name just go.
TEST(keptTranscripts, theArchiveAKeptTranscriptGoesOnFromIsSetAsideWithIt) {
  uiTestApp();
  const struct {
    QByteArray id;
    QString archived;
  } cases[] = {{"1700000000123\n", "1700000000123"}, {"../envelopes/1", ""}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir data(dir.path());
    ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view"), "Ann: kept\n"));
    ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view from"), "Ann"));
    if (!c.id.isEmpty()) {
      ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view archive"), c.id));
    }
    ASSERT_TRUE(testFiles::writeFile(data.filePath("kept transcript 1 archive"), "17"));

    keptTranscripts kept(dir.path());
    kept.setAside();
    const QString aside = data.filePath("kept transcript 2");  // 1 has a name beside it taken
    EXPECT_EQ(kept.waiting(), QStringList({aside}));
    EXPECT_EQ(QFile::exists(aside + " archive"), !c.id.isEmpty());
    kept.freeBytes = [](const QString&) { return int64_t(1) << 40; };
    kept.flushDisk = [](const QString&, std::function<void()> then) { then(); };
    QStringList archived;
    kept.start([&](const QString& file, const QString& from, const QString& id, auto then) {
      archived << file + " " + from + " " + id;
      then(QString());
    });
    EXPECT_EQ(archived, QStringList({aside + " Ann " + c.archived}));
    EXPECT_EQ(data.entryList(QDir::Files), QStringList({"kept transcript 1 archive"}));
  }

  QTemporaryDir dir;
  const QDir data(dir.path());
  ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view from"), "Ann"));
  ASSERT_TRUE(testFiles::writeFile(data.filePath("transcript out of view archive"), "17"));
  keptTranscripts kept(dir.path());
  kept.setAside();
  EXPECT_EQ(data.entryList(QDir::Files), QStringList());
}

// The flush of the file system on a worker: told on the event loop once it has run, never after
// its owner is gone.
TEST(keptTranscripts, theFlushTellsItsEndOnTheEventLoop) {
  uiTestApp();
  QTemporaryDir dir;
  bool told = false;
  keptTranscripts::flushOnWorker(dir.path(), [&] {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    told = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, kOutcomeWaitMs));
}

}  // namespace
}  // namespace quillet
