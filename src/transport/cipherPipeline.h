#pragma once
// Enciphers or deciphers the blocks of one large transfer on the thread pool and hands the
// results back on the event-loop thread in the order the blocks went in, so that a bundle moves
// at the speed of several cores while every byte of the exchange is still handled in order on
// the one thread that owns the connection.
//
// A job is a pure function of what it holds by value (a block function from XJencryption, which
// holds its own key, the block's bytes, shared but never changed, or an open file it reads or
// writes at its own offsets): it touches nothing the loop uses, so workers share no state with
// the loop. Its result (`result`, whatever the caller needs back) is posted back to the event
// loop; results that arrive after the pipeline has gone are dropped there. At most `depth` jobs
// are in flight or waiting to be taken, which bounds the memory a transfer holds whatever the
// speed of the disk, the network and the workers.
//
// Event-loop thread only (the thread of the application object), except the jobs themselves.
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace quillet {

template <typename result>
class cipherPipeline {
 public:
  // Blocks smaller than this are handled at once on the loop when nothing is in flight: the
  // hop to a worker and back costs more than they do.
  static constexpr qsizetype inlineBelow = 16 * 1024;
  // The blocks of a transfer that a job takes on at once: each hand-off between the loop and
  // a worker wakes a thread, which costs the loop more than a block's bytes do.
  static constexpr int32_t blocksPerJob = 8;

  // Nothing: the job failed (also when it threw).
  using job = std::function<std::optional<result>()>;

  // `onResult` runs on the event-loop thread each time the oldest job's result is ready to be
  // taken; it may destroy the pipeline. `depth` is at least 1.
  cipherPipeline(int32_t theDepth, std::function<void()> onResult)
      : shared(std::make_shared<state>()), depth(std::max(theDepth, 1)) {
    shared->onResult = std::move(onResult);
  }
  ~cipherPipeline() {
    // Results still on their way find no one to tell.
    shared->onResult = nullptr;
  }
  cipherPipeline(const cipherPipeline&) = delete;
  cipherPipeline& operator=(const cipherPipeline&) = delete;

  // The depth to use: half as many jobs as the pool has workers, 4 to 8. A few jobs ahead keep
  // the workers busy; more only push the blocks out of the caches before the loop reads them.
  static int32_t defaultDepth() {
    return std::clamp(QThreadPool::globalInstance()->maxThreadCount() / 2, 4, 8);
  }
  // False without an application object to post results to: the caller then works inline.
  static bool available() { return QCoreApplication::instance() != nullptr; }

  // Starts `work` on a worker. Only when !full().
  void submit(job work) {
    const uint64_t number = shared->firstNumber + shared->pending.size();
    shared->pending.emplace_back();
    std::weak_ptr<state> target = shared;
    QThreadPool::globalInstance()->start(
        [work = std::move(work), target = std::move(target), number]() mutable {
          std::optional<result> outcome;
          try {
            outcome = work();
          } catch (...) {
            outcome.reset();  // a job that cannot be done fails like one that does not decipher
          }
          work = nullptr;  // its bytes go now, not whenever the pool lets this runnable go
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [target = std::move(target), number, outcome = std::move(outcome)]() mutable {
                if (auto s = target.lock()) s->arrive(number, std::move(outcome));
              },
              Qt::QueuedConnection);
        });
  }
  bool full() const { return shared->pending.size() >= static_cast<size_t>(depth); }
  // Nothing in flight and nothing to take.
  bool empty() const { return shared->pending.empty(); }
  // The oldest job's result has arrived.
  bool hasResult() const { return !shared->pending.empty() && shared->pending.front().arrived; }
  // The oldest job's result (nothing: the job failed). Only when hasResult().
  std::optional<result> take() {
    std::optional<result> r = std::move(shared->pending.front().outcome);
    shared->pending.pop_front();
    ++shared->firstNumber;
    return r;
  }

 private:
  // What the loop knows of the jobs in flight; workers never touch it.
  struct state {
    struct slot {
      bool arrived = false;
      std::optional<result> outcome;
    };
    std::deque<slot> pending;  // oldest first
    uint64_t firstNumber = 0;
    std::function<void()> onResult;

    void arrive(uint64_t number, std::optional<result> outcome) {
      if (number < firstNumber || number - firstNumber >= pending.size()) return;
      slot& s = pending[number - firstNumber];
      s.arrived = true;
      s.outcome = std::move(outcome);
      if (number != firstNumber || !onResult) return;
      // Called from a copy, last: it may end the pipeline, which clears the original.
      const std::function<void()> tell = onResult;
      tell();
    }
  };

  std::shared_ptr<state> shared;
  int32_t depth;
};

}  // namespace quillet
