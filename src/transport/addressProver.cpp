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

void addressProver::prove(const QString& address, const QString& name) {
  if (address.isEmpty() || names.contains(address) || isFlying(address) ||
      pingedLately(address, nowMs()))
    return;
  if (qsizetype(order.size()) >= maxWaiting) {
    names.remove(order.front());
    order.pop_front();
  }
  order.push_back(address);
  names.insert(address, name);
  arm();
}

void addressProver::ended(const XJconn* conn) {
  const auto before = flying.size();
  std::erase_if(flying, [&](const flight& f) { return f.id == conn; });
  if (flying.size() != before) arm();
}

void addressProver::clear() {
  order.clear();
  names.clear();
  lastPing.clear();
  flying.clear();
  timer.stop();
}

bool addressProver::isFlying(const QString& address) const {
  return std::any_of(flying.cbegin(), flying.cend(),
                     [&](const flight& f) { return f.address == address && !f.conn.expired(); });
}

qsizetype addressProver::inFlight() const {
  return std::count_if(flying.cbegin(), flying.cend(),
                       [](const flight& f) { return !f.conn.expired(); });
}

bool addressProver::pingedLately(const QString& address, int64_t now) const {
  const auto found = lastPing.constFind(address);
  return found != lastPing.cend() && now - *found < spacing.count();
}

bool addressProver::remember(const QString& address, int64_t now) {
  if (!lastPing.contains(address) && lastPing.size() >= maxRemembered) {
    lastPing.removeIf([&](const auto& entry) { return now - entry.value() >= spacing.count(); });
    if (lastPing.size() >= maxRemembered) return false;
  }
  lastPing.insert(address, now);
  return true;
}

void addressProver::runDue() {
  const int64_t now = nowMs();
  std::vector<std::shared_ptr<XJconn>> late;
  for (const flight& f : flying)
    if (now >= f.deadline)
      if (auto conn = f.conn.lock()) late.push_back(conn);
  for (const auto& conn : late) conn->abort();
  // A connection that ended without its end coming back here frees its place too.
  std::erase_if(flying, [](const flight& f) {
    const auto conn = f.conn.lock();
    return !conn || !conn->isQueued();
  });
  while (!order.empty() && qsizetype(flying.size()) < maxInFlight) {
    const QString address = order.front();
    order.pop_front();
    const QString name = names.take(address);
    if (!wanted(address, name) || pingedLately(address, now) || !remember(address, now)) continue;
    // The send may end at once and come back through ended() before it returns.
    const std::shared_ptr<XJconn> conn = send(address, name);
    if (conn && conn->isQueued())
      flying.push_back({address, conn.get(), conn, now + attemptLimit.count()});
  }
  arm();
}

void addressProver::arm() {
  if (!order.empty() && qsizetype(flying.size()) < maxInFlight) {
    timer.start(0);
    return;
  }
  if (flying.empty()) {
    timer.stop();
    return;
  }
  int64_t next = INT64_MAX;
  for (const flight& f : flying) next = std::min(next, f.deadline);
  timer.start(static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
