/*
 * Keeps a table of followed addresses, each either waiting for its next send (`due` set) or with
 * an attempt in flight (`due` -1, bounded by `deadline`). answering() and ended() feed it, again()
 * schedules the next send or drops the entry, and arm() sets one single-shot timer to the earliest
 * moment in the table, which drives runDue(). Sending and aborting can re-enter through ended(),
 * so entries are looked up afresh afterwards.
 */
#include "transport/pingRetrier.h"

#include <QStringList>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "transport/XJconn.h"
#include "transport/XJstuff.h"

namespace quillet {

namespace {

const QString kCategory = QStringLiteral("pingRetrier");

}  // namespace

pingRetrier::pingRetrier(pingSender theSend, const tickClock& theClock)
    : send(std::move(theSend)), clock(theClock), random(std::random_device{}()) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, betaStuff::guardedSlot([this] { runDue(); }));
}

pingRetrier::~pingRetrier() = default;

int64_t pingRetrier::nowMs() const { return tickClock::toMilliseconds(clock.ticks()); }

// A new entry starts as if in flight, so the caller must go on to record a connection or schedule
// a retry.
bool pingRetrier::follow(const QString& address) {
  if (entries.contains(address)) return true;
  if (entries.size() >= maxFollowed) return false;
  entry e;
  e.firstTry = nowMs();
  e.deadline = e.firstTry + attemptLimit.count();
  entries.insert(address, e);
  return true;
}

void pingRetrier::answering(const QString& address, const std::shared_ptr<XJconn>& conn) {
  // A ping that ended inside its own making had no address to go to: nothing to try again.
  if (address.isEmpty() || !conn || !conn->isQueued()) return;
  auto it = entries.find(address);
  if (it != entries.end() && it->due < 0) return;  // an attempt is already on its way
  if (it == entries.end()) {
    if (!follow(address)) return;
    it = entries.find(address);
  }
  it->due = -1;
  it->deadline = nowMs() + attemptLimit.count();
  it->conn = conn;
  it->timedOut = false;
  arm();
}

void pingRetrier::ended(const QString& address, const XJconn* conn, outcome result) {
  auto it = entries.find(address);
  if (it == entries.end()) {
    // A peer that turned a ping away is there and will want to know us.
    if (result == outcome::busy && follow(address)) again(address, true);
    return;
  }
  if (result == outcome::answered || result == outcome::other) {
    entries.erase(it);
    arm();
    return;
  }
  const auto inFlight = it->conn.lock();
  // An expired or still unset connection counts as ours, which covers a ping that ends inside its
  // own send; a different ping's failure is ignored while the attempt lives.
  const bool ours = it->due < 0 && (!inFlight || inFlight.get() == conn);
  if (!ours) return;
  // Only an abort made by runDue() for lateness leads to a retry.
  if (result == outcome::aborted && !it->timedOut) {
    entries.erase(it);
    arm();
    return;
  }
  again(address, result == outcome::busy);
}

void pingRetrier::forget(const QString& address) {
  if (entries.remove(address)) arm();
}

void pingRetrier::clear() {
  entries.clear();
  timer.stop();
}

void pingRetrier::again(const QString& address, bool busy) {
  auto it = entries.find(address);
  if (it == entries.end()) return;
  const int64_t now = nowMs();
  const int64_t most =
      busy && now - it->firstTry < busyWithin.count() ? maxBusyDelay.count() : maxDelay.count();
  // Attempts 0, 1, 2 give 1000, 2000, 4000 ms; attempt 3 gives 8000, cut to 3000 while the busy
  // window lasts. Capping the shift at 16 keeps the doubling from overflowing.
  const int64_t base = std::min<int64_t>(most, firstDelay.count() << std::min(it->attempts, 16));
  int64_t wait = base;
  if (jitter)
    wait = jitter(base);
  else
    wait = std::uniform_int_distribution<int64_t>(base / 2, std::max<int64_t>(base, 1))(random);
  // Judged by when the retry would go out, not by the present moment.
  if (now + wait - it->firstTry > giveUpAfter.count()) {
    XJstuff::XJNlog(5, kCategory,
                    "no answer from " + logger::peerText(address) + " after " +
                        QString::number(it->attempts + 1) + " tries; given up");
    entries.erase(it);
    arm();
    return;
  }
  it->due = now + wait;
  it->conn.reset();
  it->timedOut = false;
  arm();
}

void pingRetrier::runDue() {
  const int64_t now = nowMs();
  // Addresses are gathered first because acting on them may erase entries, which would upset the
  // iteration.
  QStringList overdue, due;
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    if (it->due < 0 && now >= it->deadline)
      overdue << it.key();
    else if (it->due >= 0 && now >= it->due)
      due << it.key();
  }
  for (const QString& address : overdue) {
    auto it = entries.find(address);
    if (it == entries.end() || it->due >= 0) continue;
    // Set before the abort, whose end would otherwise drop the entry.
    it->timedOut = true;
    if (auto conn = it->conn.lock())
      conn->abort();  // its end comes back through ended()
    else
      again(address);
  }
  for (const QString& address : due) {
    auto it = entries.find(address);
    if (it == entries.end() || it->due < 0 || now < it->due) continue;
    ++it->attempts;
    // Marked in flight before sending, or ended() would disregard a ping that fails at once.
    it->due = -1;
    it->deadline = now + attemptLimit.count();
    it->conn.reset();
    it->timedOut = false;
    XJstuff::XJNlog(
        6, kCategory,
        "ping " + logger::peerText(address) + " again (" + QString::number(it->attempts) + ")");
    // The send may end at once and come back through ended() before it returns.
    const std::shared_ptr<XJconn> conn = send(address);
    // A `due` already set here means ended() scheduled the next retry during the send.
    it = entries.find(address);
    if (it == entries.end() || it->due >= 0) continue;
    if (conn && conn->isQueued())
      it->conn = conn;
    else
      again(address);
  }
  arm();
}

void pingRetrier::arm() {
  if (entries.isEmpty()) {
    timer.stop();
    return;
  }
  int64_t next = INT64_MAX;
  for (const entry& e : std::as_const(entries))
    next = std::min(next, e.due < 0 ? e.deadline : e.due);
  // A moment already past becomes 0, so the timer fires on the next pass of the event loop.
  timer.start(static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
