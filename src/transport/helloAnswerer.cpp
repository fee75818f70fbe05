#include "transport/helloAnswerer.h"

#include <QObject>
#include <algorithm>
#include <utility>

#include "core/betaStuff.h"
#include "transport/XJconn.h"

namespace quillet {

helloAnswerer::helloAnswerer(pingSender theSend, const tickClock& theClock)
    : send(std::move(theSend)), clock(theClock), random(std::random_device{}()) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, betaStuff::guardedSlot([this] { runDue(); }));
}

helloAnswerer::~helloAnswerer() = default;

int64_t helloAnswerer::nowMs() const { return tickClock::toMilliseconds(clock.ticks()); }

void helloAnswerer::forgetOldHellos(int64_t now) {
  // Once a second at most: a burst of hellos costs no walk over all of them each.
  if (now - lastForgotten < 1000) return;
  lastForgotten = now;
  heard.removeIf([&](const auto& entry) { return now - entry.value() >= heardWithin.count(); });
}

int64_t helloAnswerer::windowFor(qsizetype peers) const {
  const int64_t beyond = std::max<int64_t>(0, int64_t(peers) - heardFreely);
  return std::min<int64_t>(maxWindow.count(), spreadPerPeer.count() * beyond);
}

int64_t helloAnswerer::windowMs() const {
  const int64_t now = nowMs();
  qsizetype peers = 0;
  for (int64_t at : heard)
    if (now - at < heardWithin.count()) ++peers;
  return windowFor(peers);
}

void helloAnswerer::hello(const QString& address) {
  const int64_t now = nowMs();
  forgetOldHellos(now);
  if (heard.contains(address) || heard.size() < maxRemembered) heard.insert(address, now);
  if (due.contains(address) || isFlying(address)) return;
  const int64_t window = windowFor(heard.size());
  int64_t wait = 0;
  if (pick)
    wait = pick(window);
  else if (window > 0)
    wait = std::uniform_int_distribution<int64_t>(0, window)(random);
  const int64_t held = helloGone ? 0 : heardFirstGrace.count();
  due.insert(address, now + held + std::clamp<int64_t>(wait, 0, window));
  arm();
}

void helloAnswerer::ended(const XJconn* conn) {
  const auto before = flying.size();
  std::erase_if(flying, [&](const flight& f) { return f.id == conn; });
  if (flying.size() != before) arm();
}

void helloAnswerer::forget(const QString& address) {
  if (due.remove(address)) arm();
}

void helloAnswerer::ownHelloSent() {
  helloGone = true;
  if (due.isEmpty()) return;
  const int64_t later = nowMs() + heardFirstGrace.count();
  for (auto it = due.begin(); it != due.end(); ++it) it.value() = std::max(it.value(), later);
  arm();
}

void helloAnswerer::clear() {
  due.clear();
  heard.clear();
  lastForgotten = INT64_MIN / 2;
  helloGone = false;
  flying.clear();
  timer.stop();
}

bool helloAnswerer::isFlying(const QString& address) const {
  return std::any_of(flying.cbegin(), flying.cend(),
                     [&](const flight& f) { return f.address == address && !f.conn.expired(); });
}

// A connection that went without its end coming back (it cannot, but a lost place would stop
// every later answer) frees its place too.
void helloAnswerer::dropLanded() {
  std::erase_if(flying, [](const flight& f) { return f.conn.expired(); });
}

qsizetype helloAnswerer::inFlight() const {
  return std::count_if(flying.cbegin(), flying.cend(),
                       [](const flight& f) { return !f.conn.expired(); });
}

void helloAnswerer::runDue() {
  dropLanded();
  const int64_t now = nowMs();
  std::vector<std::pair<int64_t, QString>> ready;
  for (auto it = due.cbegin(); it != due.cend(); ++it)
    if (it.value() <= now) ready.emplace_back(it.value(), it.key());
  std::sort(ready.begin(), ready.end());
  for (const auto& [at, address] : ready) {
    if (qsizetype(flying.size()) >= maxInFlight) break;
    // An earlier send may have ended in a way that dropped this one (the peer said bye).
    if (!due.remove(address)) continue;
    // The send may end at once and come back through ended() before it returns.
    const std::shared_ptr<XJconn> conn = send(address);
    if (conn && conn->isQueued()) flying.push_back({address, conn.get(), conn});
  }
  arm();
}

void helloAnswerer::arm() {
  dropLanded();
  if (due.isEmpty()) {
    timer.stop();
    return;
  }
  // With every place taken, the next end frees one and arms again.
  if (qsizetype(flying.size()) >= maxInFlight) {
    timer.stop();
    return;
  }
  int64_t next = INT64_MAX;
  for (int64_t at : std::as_const(due)) next = std::min(next, at);
  timer.start(static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
