#include "transport/addressProver.h"

#include <QObject>
#include <algorithm>
#include <utility>

#include "core/betaStuff.h"
#include "transport/XJconn.h"

namespace quillet {

addressProver::addressProver(pingSender theSend, wantedCheck theWanted, const tickClock& theClock)
    : send(std::move(theSend)), wanted(std::move(theWanted)), clock(theClock) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, betaStuff::guardedSlot([this] { runDue(); }));
}

addressProver::~addressProver() = default;

int64_t addressProver::nowMs() const { return tickClock::toMilliseconds(clock.ticks()); }

namespace {

// Nothing waits for the entry and its last ping is `spacing` old: it may start afresh, or go.
template <class entry>
bool idleSince(const entry& e, int64_t now, int64_t spacing) {
  return !e.pending && !e.flying && (e.lastEnd < 0 || now - e.lastEnd >= spacing);
}

}  // namespace

int64_t addressProver::dueAt(const entry& e) const {
  if (e.lastEnd < 0) return INT64_MIN;
  const int64_t gap = std::clamp<int64_t>((e.lastEnd - e.firstPing) / 4, firstRetry.count(),
                                          std::max(firstRetry.count(), spacing.count()));
  return e.lastEnd + std::max<int64_t>(gap, 1);
}

addressProver::entry* addressProver::find(const QString& address, int64_t now) {
  const auto found = entries.find(address);
  if (found != entries.end()) return &*found;
  if (entries.size() >= maxRemembered) {
    entries.removeIf(
        [&](const auto& kept) { return idleSince(kept.value(), now, spacing.count()); });
    if (entries.size() >= maxRemembered) return nullptr;
  }
  return &*entries.insert(address, entry{});
}

void addressProver::prove(const QString& address, const QString& name) {
  if (address.isEmpty()) return;
  const int64_t now = nowMs();
  entry* e = find(address, now);
  if (!e) return;
  if (idleSince(*e, now, spacing.count())) {
    e->firstPing = -1;
    e->lastEnd = -1;
  }
  e->name = name;
  e->heard = now;
  if (e->pending || e->flying) return;
  e->pending = true;
  queue(address, *e, now);
  arm();
}

void addressProver::queue(const QString& address, const entry& e, int64_t now) {
  const int64_t due = dueAt(e);
  if (due > now) {
    later.emplace(due, address);
    return;
  }
  if (qsizetype(order.size()) >= maxWaiting) {
    const auto oldest = entries.find(order.front());
    if (oldest != entries.end()) oldest->pending = false;
    order.pop_front();
  }
  order.push_back(address);
}

void addressProver::landed(const QString& address, int64_t now) {
  const auto found = entries.find(address);
  if (found == entries.end()) return;
  found->flying = false;
  found->lastEnd = now;
  // Tried again while its peer is heard there lately and the proof is still missing.
  if (now - found->heard > heardWithin.count() || !wanted(address, found->name)) return;
  // `wanted` may have changed the entries.
  const auto again = entries.find(address);
  if (again == entries.end() || again->pending || again->flying) return;
  again->pending = true;
  queue(address, *again, now);
}

void addressProver::ended(const XJconn* conn) {
  const auto found =
      std::find_if(flying.begin(), flying.end(), [&](const flight& f) { return f.id == conn; });
  if (found == flying.end()) return;
  const QString address = found->address;
  flying.erase(found);
  landed(address, nowMs());
  arm();
}

void addressProver::clear() {
  entries.clear();
  order.clear();
  later.clear();
  flying.clear();
  timer.stop();
}

qsizetype addressProver::inFlight() const {
  return std::count_if(flying.cbegin(), flying.cend(),
                       [](const flight& f) { return !f.conn.expired(); });
}

void addressProver::runDue() {
  const int64_t now = nowMs();
  std::vector<std::shared_ptr<XJconn>> late;
  for (const flight& f : flying)
    if (now >= f.deadline)
      if (auto conn = f.conn.lock()) late.push_back(conn);
  // An aborted ping ends here through ended().
  for (const auto& conn : late) conn->abort();
  // A connection that ended without its end coming back here frees its place too.
  std::vector<QString> gone;
  std::erase_if(flying, [&](const flight& f) {
    const auto conn = f.conn.lock();
    if (conn && conn->isQueued()) return false;
    gone.push_back(f.address);
    return true;
  });
  for (const QString& address : gone) landed(address, now);
  // The kept requests whose time has come join the waiting ones; a retry whose peer has not
  // been heard there lately is let go.
  while (!later.empty() && later.begin()->first <= now) {
    const QString address = later.begin()->second;
    later.erase(later.begin());
    const auto found = entries.find(address);
    if (found == entries.end() || !found->pending) continue;
    if (now - found->heard > heardWithin.count())
      found->pending = false;
    else
      queue(address, *found, now);
  }
  while (!order.empty() && qsizetype(flying.size()) < maxInFlight) {
    const QString address = order.front();
    order.pop_front();
    const auto found = entries.find(address);
    if (found == entries.end() || !found->pending) continue;
    found->pending = false;
    const QString name = found->name;
    if (now - found->heard > heardWithin.count() || !wanted(address, name)) continue;
    const auto e = entries.find(address);
    if (e == entries.end()) continue;
    if (e->firstPing < 0) e->firstPing = now;
    e->flying = true;
    // The send may end at once and come back through ended() before it returns, when its
    // flight is not listed yet: it lands here then.
    const std::shared_ptr<XJconn> conn = send(address, name);
    if (conn && conn->isQueued())
      flying.push_back({address, conn.get(), conn, now + attemptLimit.count()});
    else
      landed(address, now);
  }
  arm();
}

void addressProver::arm() {
  if (!order.empty() && qsizetype(flying.size()) < maxInFlight) {
    timer.start(0);
    return;
  }
  int64_t next = INT64_MAX;
  for (const flight& f : flying) next = std::min(next, f.deadline);
  if (!later.empty()) next = std::min(next, later.begin()->first);
  if (next == INT64_MAX) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
