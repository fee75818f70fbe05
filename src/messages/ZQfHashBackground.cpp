// The message store's writes that go on while the event loop turns: a message's line is made
// here, as trySet makes it, and its bytes are written by a worker thread that does nothing but
// write them to the new file, reading the long values kept in a stored file through descriptors
// it is handed. The new file takes the key's place back on the event-loop thread, where every
// other step of the store runs.
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/ZQfHash.h"

namespace quillet {

struct ZQfHash::backgroundSet::state {
  // What the event-loop thread made; the worker only reads it.
  QString key;
  streamedLine plan;
  // The worker's alone until `written`.
  std::unique_ptr<atomicWriter::streamedReplace> writer;
  QString why;
  std::atomic<bool> cancelled{false};
  std::mutex lock;
  std::condition_variable writtenChanged;
  bool written = false;  // under `lock`
  // The event-loop thread's alone.
  ZQfHash* store = nullptr;
  std::function<void(const QString&)> done;
  bool settled = false;

  // On the worker: every byte to the new file.
  void write() {
    why = writeStreamedLine(*writer, plan, &cancelled);
    std::lock_guard<std::mutex> locked(lock);
    written = true;
    writtenChanged.notify_all();
  }

  // On the event-loop thread, once written: the file takes the key's place, or goes.
  void settle() {
    if (settled) return;
    settled = true;
    auto finished = std::move(writer);
    auto told = std::move(done);
    done = nullptr;
    if (cancelled.load() || !store) return;  // the writer's end removes its temporary file
    QString outcome = why;
    if (outcome.isEmpty()) {
      outcome = store->finishStreamedSet(key, std::move(finished));  // logs its own failure
    } else {
      logNotStored(key, outcome);
    }
    if (told) told(outcome);
  }

  void waitUntilWritten() {
    std::unique_lock<std::mutex> locked(lock);
    writtenChanged.wait(locked, [this] { return written; });
  }
};

struct ZQfHash::backgroundWriters {
  backgroundWriters() { pool.setMaxThreadCount(1); }
  // One thread: the writes go one after another, in the order they were asked for, so that a
  // burst of them shares the disk rather than competing for it.
  QThreadPool pool;
  // Where the worker posts the end of each write; it lives on the event-loop thread.
  QObject context;
  std::vector<std::weak_ptr<backgroundSet::state>> live;
};

void ZQfHash::backgroundSet::cancel() {
  if (!s_) return;
  s_->cancelled = true;
  s_->done = nullptr;
}

void ZQfHash::backgroundSet::finishNow() {
  if (!s_ || s_->settled) return;
  s_->waitUntilWritten();
  s_->settle();
}

std::shared_ptr<ZQfHash::backgroundSet> ZQfHash::setInBackground(
    const QString& key, const std::shared_ptr<XJmessage>& message,
    std::function<void(const QString& why)> done, QString& why) {
  why = QStringLiteral("unexpected error");
  bool reported = false;
  const auto logged = qScopeGuard([&] {
    if (!why.isEmpty() && !reported) logNotStored(key, why);
  });
  auto job = std::make_shared<backgroundSet::state>();
  const bool prepared = betaStuff::guarded(
      betaStuff::failWith(false),
      [&] {
        why = makeStreamedLine(message, job->plan);
        if (!why.isEmpty()) return false;
        job->writer = beginStreamedSet(key, why);
        if (!job->writer) {
          reported = true;
          return false;
        }
        return true;
      },
      QStringLiteral("ZQfHash.setInBackground:key") + key);
  if (!prepared) return nullptr;
  why.clear();
  job->key = key;
  job->store = this;
  job->done = std::move(done);
  if (!background_) background_ = std::make_shared<backgroundWriters>();
  std::erase_if(background_->live, [](const auto& w) { return w.expired(); });
  background_->live.push_back(job);
  QObject* context = &background_->context;
  background_->pool.start([job, context] {
    job->write();
    QMetaObject::invokeMethod(
        context, [job] { job->settle(); }, Qt::QueuedConnection);
  });
  return std::make_shared<backgroundSet>(job);
}

ZQfHash::~ZQfHash() {
  if (!background_) return;
  std::vector<std::shared_ptr<backgroundSet::state>> running;
  for (const auto& w : background_->live)
    if (auto job = w.lock()) running.push_back(std::move(job));
  for (const auto& job : running) {
    job->cancelled = true;
    job->done = nullptr;
  }
  background_->pool.waitForDone();
  for (const auto& job : running) job->settle();
}

}  // namespace quillet
