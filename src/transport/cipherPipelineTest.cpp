// The pipeline against jobs that finish out of order, fail, or outlive it.
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>
#include <vector>

#include "core/testApplication.h"
#include "transport/cipherPipeline.h"

namespace quillet {
namespace {

constexpr int waitMs = kOutcomeWaitMs;

// A job that takes `ms` and gives `text`, or fails when `text` is empty.
cipherPipeline<QByteArray>::job slowJob(int ms, QByteArray text) {
  return [ms, text]() -> std::optional<QByteArray> {
    QThread::msleep(ms);
    if (text.isEmpty()) return std::nullopt;
    return text;
  };
}

TEST(cipherPipeline, resultsComeBackInTheOrderTheBlocksWentIn) {
  testApplication();
  ASSERT_TRUE(cipherPipeline<QByteArray>::available());
  std::vector<std::optional<QByteArray>> got;
  int told = 0;
  std::unique_ptr<cipherPipeline<QByteArray>> p;
  p = std::make_unique<cipherPipeline<QByteArray>>(4, [&] {
    ++told;
    while (p->hasResult()) got.push_back(p->take());
  });
  EXPECT_TRUE(p->empty());
  // The first block is the slowest, the third fails.
  p->submit(slowJob(150, "a"));
  p->submit(slowJob(1, "b"));
  p->submit(slowJob(1, ""));
  p->submit(slowJob(30, "d"));
  EXPECT_TRUE(p->full());
  EXPECT_FALSE(p->hasResult());
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 4; }, waitMs));
  EXPECT_EQ(got[0], QByteArray("a"));
  EXPECT_EQ(got[1], QByteArray("b"));
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(got[3], QByteArray("d"));
  EXPECT_TRUE(p->empty());
  EXPECT_FALSE(p->full());
  EXPECT_GE(told, 1);
  // Room again: the pipeline runs on.
  p->submit(slowJob(1, "e"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 5; }, waitMs));
  EXPECT_EQ(got[4], QByteArray("e"));
}

TEST(cipherPipeline, resultsForAPipelineThatIsGoneAreDropped) {
  testApplication();
  std::atomic<int> ran{0};
  int told = 0;
  {
    cipherPipeline<QByteArray> p(2, [&] { ++told; });
    for (int i = 0; i < 2; ++i)
      p.submit([&ran]() -> std::optional<QByteArray> {
        QThread::msleep(50);
        ++ran;
        return QByteArray("late");
      });
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, waitMs));
  QTest::qWait(50);  // the posted results are handled, and find no one
  EXPECT_EQ(told, 0);
}

TEST(cipherPipeline, theCallbackMayEndThePipeline) {
  testApplication();
  std::unique_ptr<cipherPipeline<QByteArray>> p;
  p = std::make_unique<cipherPipeline<QByteArray>>(2, [&] { p.reset(); });
  p->submit(slowJob(1, "a"));
  p->submit(slowJob(1, "b"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p; }, waitMs));
  QTest::qWait(50);
}

}  // namespace
}  // namespace quillet
