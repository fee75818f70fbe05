#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

#include "core/backgroundSync.h"
#include "core/testApplication.h"

namespace quillet {

namespace {

// A flush that waits to be let go, so that the test sees what queues behind it.
struct heldFlush {
  std::atomic<int> started{0};
  QSemaphore go;
  std::function<void()> function() {
    return [this] {
      ++started;
      go.acquire();
    };
  }
};

TEST(backgroundSyncTest, oneFlushRunsAndOneMoreFollowsWhateverCameInMeanwhile) {
  heldFlush held;
  {
    backgroundSync sync(held.function());
    EXPECT_TRUE(sync.waitUntilIdle(0));
    sync.changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 1; }, kOutcomeWaitMs));
    for (int i = 0; i < 5; ++i) sync.changed();  // all covered by one more flush
    held.go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started == 2; }, kOutcomeWaitMs));
    EXPECT_FALSE(sync.waitUntilIdle(20));  // the second is still held
    held.go.release();
    EXPECT_TRUE(sync.waitUntilIdle(5000));
    EXPECT_EQ(held.started, 2);

    // Idle again: the next change starts a flush of its own.
    sync.changed();
    held.go.release();
    EXPECT_TRUE(sync.waitUntilIdle(5000));
    EXPECT_EQ(held.started, 3);
  }
}

TEST(backgroundSyncTest, flushesARealFolderAndOutlivesItsOwner) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  {
    backgroundSync sync(QFile::encodeName(temp.path()));
    sync.changed();
    EXPECT_TRUE(sync.waitUntilIdle(10000));
    sync.changed();
  }  // gone with a flush still running: the worker ends by itself
  backgroundSync missing(QByteArray("/nonexistent/folder"));
  missing.changed();
  EXPECT_TRUE(missing.waitUntilIdle(10000));
}

}  // namespace

}  // namespace quillet
