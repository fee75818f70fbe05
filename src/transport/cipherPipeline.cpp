#include "transport/cipherPipeline.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>

namespace quillet {

// What the loop knows of the blocks in flight; workers never touch it.
struct cipherPipeline::state {
  struct slot {
    bool arrived = false;
    std::optional<QByteArray> result;
  };
  std::deque<slot> blocks;  // oldest first
  uint64_t firstNumber = 0;
  std::function<void()> onResult;

  void arrive(uint64_t number, std::optional<QByteArray> result) {
    if (number < firstNumber || number - firstNumber >= blocks.size()) return;
    slot& s = blocks[number - firstNumber];
    s.arrived = true;
    s.result = std::move(result);
    if (number != firstNumber || !onResult) return;
    // Called from a copy, last: it may end the pipeline, which clears the original.
    const std::function<void()> tell = onResult;
    tell();
  }
};

cipherPipeline::cipherPipeline(int32_t theDepth, std::function<void()> onResult)
    : shared(std::make_shared<state>()), depth(std::max(theDepth, 1)) {
  shared->onResult = std::move(onResult);
}

cipherPipeline::~cipherPipeline() {
  // Results still on their way find no one to tell.
  shared->onResult = nullptr;
}

int32_t cipherPipeline::defaultDepth() {
  // A few blocks ahead keep the workers busy; more only push the blocks out of the caches
  // before the loop reads them.
  return std::clamp(QThreadPool::globalInstance()->maxThreadCount() / 2, 4, 8);
}

bool cipherPipeline::available() { return QCoreApplication::instance() != nullptr; }

void cipherPipeline::submit(job work) {
  const uint64_t number = shared->firstNumber + shared->blocks.size();
  shared->blocks.emplace_back();
  std::weak_ptr<state> target = shared;
  QThreadPool::globalInstance()->start(
      [work = std::move(work), target = std::move(target), number]() mutable {
        std::optional<QByteArray> result;
        try {
          result = work();
        } catch (...) {
          result.reset();  // a block that cannot be handled fails like one that does not decipher
        }
        work = nullptr;  // its bytes go now, not whenever the pool lets this runnable go
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target = std::move(target), number, result = std::move(result)]() mutable {
              if (auto s = target.lock()) s->arrive(number, std::move(result));
            },
            Qt::QueuedConnection);
      });
}

bool cipherPipeline::full() const { return shared->blocks.size() >= static_cast<size_t>(depth); }

bool cipherPipeline::empty() const { return shared->blocks.empty(); }

bool cipherPipeline::hasResult() const {
  return !shared->blocks.empty() && shared->blocks.front().arrived;
}

std::optional<QByteArray> cipherPipeline::take() {
  std::optional<QByteArray> result = std::move(shared->blocks.front().result);
  shared->blocks.pop_front();
  ++shared->firstNumber;
  return result;
}

}  // namespace quillet
