// The message store's writes that go on while the event loop turns: a message's line is made
// here, as trySet makes it, and its bytes are written by a worker thread that does nothing but
// write them to the new file, reading the long values kept in a stored file through descriptors
// it is handed. The new file takes the key's place back on the event-loop thread, where every
// other step of the store runs.
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "core/SerializableStuff.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/ZQfHash.h"
#include "messages/storedTextRecord.h"

namespace quillet {

namespace {

// A value longer than this many characters is written a piece at a time, as trySet does.
constexpr qsizetype kLongValue = 64 * 1024;

bool longValue(const QString& key, const variant& value) {
  return value.isString() && value.toString().size() > kLongValue &&
         (key.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0 ||
          storedMessageFile::valueLeftOut(key));
}

void logFailure(const QString& key, const QString& why) {
  if (auto* log = theApp().theLog)
    log->log(3, QStringLiteral("ZQfHash"),
             QStringLiteral("Could not store message %1: %2").arg(logger::peerText(key), why));
}

}  // namespace

struct ZQfHash::backgroundSet::state {
  // One value of the line and the bytes before it.
  struct step {
    QByteArray before;
    std::optional<storedText> text;          // a text kept in a stored file
    std::optional<storedValues::line> line;  // another value kept there
    std::shared_ptr<const storedMessageBytes> file;
    QString value;  // a value in memory
  };
  // What the event-loop thread made; the worker only reads it.
  QString key;
  std::vector<step> steps;
  QByteArray tail;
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
    for (const step& s : steps) {
      if (cancelled.load()) {
        why = QStringLiteral("cancelled");
        break;
      }
      why = writer->write(s.before);
      if (why.isEmpty())
        why = s.text   ? writeStoredText(*writer, *s.text)
              : s.line ? copyStored(*writer, *s.file, s.line->begin, s.line->end)
                       : writeInPieces(*writer, s.value);
      if (!why.isEmpty()) break;
    }
    if (why.isEmpty()) why = writer->write(tail);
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
      logFailure(key, outcome);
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

bool ZQfHash::storedInPieces(const XJmessage& message) {
  if (message.valuesAreStored()) return true;
  auto& m = const_cast<XJmessage&>(message);
  for (int32_t i = 0; i < m.order.len(); ++i) {
    const QString k = m.order.get(i).toString();
    if (longValue(k, m.get(k))) return true;
  }
  return false;
}

std::shared_ptr<ZQfHash::backgroundSet> ZQfHash::setInBackground(
    const QString& key, const std::shared_ptr<XJmessage>& message,
    std::function<void(const QString& why)> done, QString& why) {
  why = QStringLiteral("unexpected error");
  bool reported = false;
  const auto logged = qScopeGuard([&] {
    if (!why.isEmpty() && !reported) logFailure(key, why);
  });
  auto job = std::make_shared<backgroundSet::state>();
  const bool prepared = betaStuff::guarded(
      betaStuff::failWith(false),
      [&] {
        if (!message) return false;
        // The line around the long values, made as trySet makes it: a copy whose values are
        // marks, each mark's place taken by its value's bytes.
        struct part {
          QString mark;
          backgroundSet::state::step step;
          bool wholeLine = false;  // a value kept in the file is its whole line there
          qsizetype at = -1;
        };
        std::vector<part> parts;
        auto around = message->cloneMessage();
        around->textInStore.reset();
        around->valuesInStore.reset();
        if (const storedText* kept = message->textInStore.get()) {
          part p{storedTextRecord::placeMark(), {}};
          p.step.text = *kept;
          parts.push_back(std::move(p));
          around->set(QStringLiteral("text"), parts.back().mark);
        }
        if (const storedValues* kept = message->valuesInStore.get())
          for (const storedValues::line& line : kept->lines) {
            part p{storedTextRecord::placeMark(), {}};
            p.step.line = line;
            p.step.file = kept->file;
            p.wholeLine = true;
            parts.push_back(std::move(p));
            around->set(line.key, parts.back().mark);
          }
        for (int32_t i = 0; i < around->order.len(); ++i) {
          const QString k = around->order.get(i).toString();
          const variant v = around->get(k);
          if (!longValue(k, v)) continue;
          const QString text = v.toString();
          // What the reading takes back: a value other than the text no longer than a value may
          // be in the file.
          if (k.compare(QLatin1String("text"), Qt::CaseInsensitive) != 0 &&
              storedMessageFile::storedTextBytes(text) > storedMessageFile::kMostValueBytes) {
            why = QStringLiteral("the message holds a value too long to keep, under ") +
                  logger::peerText(k);
            return false;
          }
          part p{storedTextRecord::placeMark(), {}};
          p.step.value = text;
          parts.push_back(std::move(p));
          around->set(k, parts.back().mark);
        }
        const std::optional<QString> line =
            SerializableStuff::trySerializeToString(variant(around));
        if (!line) {
          why = QStringLiteral("its text could not be made");
          return false;
        }
        for (part& p : parts) {
          p.at = line->indexOf(p.mark);
          if (p.at < 0 || line->indexOf(p.mark, p.at + p.mark.size()) >= 0) {
            why = QStringLiteral("its text could not be made");
            return false;
          }
        }
        std::sort(parts.begin(), parts.end(),
                  [](const part& a, const part& b) { return a.at < b.at; });
        qsizetype from = 0;
        for (part& p : parts) {
          p.step.before = QStringView(*line).mid(from, p.at - from).toUtf8();
          from = p.at + p.mark.size();
          if (p.wholeLine) p.step.before.chop(1);
          job->steps.push_back(std::move(p.step));
        }
        job->tail = QStringView(*line).mid(from).toUtf8();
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
