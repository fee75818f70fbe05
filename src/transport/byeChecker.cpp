/*
 * Keeps waiting checks in `order` and running ones in `flying`, with one single-shot timer driving
 * both. check() only queues; runDue(), called from the timer, aborts late pings and starts waiting
 * ones as far as the bounds allow; ended() takes a finished ping out of `flying`. All three finish
 * a change by calling arm(), which works out the next wake-up from the two lists, while clear()
 * empties them and stops the timer.
 */
#include "transport/byeChecker.h"

#include <QObject>
#include <algorithm>
#include <utility>

#include "core/betaStuff.h"
#include "transport/XJconn.h"

namespace quillet {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

byeChecker::byeChecker(pingSender theSend, const tickClock& theClock)
    : send(std::move(theSend)), clock(theClock) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &timer, betaStuff::guardedSlot([this] { runDue(); }));
}

byeChecker::~byeChecker() = default;

int64_t byeChecker::nowMs() const { return tickClock::toMilliseconds(clock.ticks()); }

bool byeChecker::isChecking(const QString& name) const {
  return std::any_of(order.cbegin(), order.cend(),
                     [&](const target& t) { return sameName(t.name, name); }) ||
         std::any_of(flying.cbegin(), flying.cend(),
                     [&](const flight& f) { return sameName(f.who.name, name); });
}

bool byeChecker::check(const QString& name, const QString& address) {
  if (name.isEmpty() || address.isEmpty() || isChecking(name) || waiting() >= maxWaiting)
    return false;
  order.push_back({name, address});
  arm();
  return true;
}

std::optional<byeChecker::target> byeChecker::ended(const XJconn* conn) {
  // The pointer is only compared, never followed, so null or a connection that was no check's ping
  // simply finds nothing.
  const auto found =
      std::find_if(flying.begin(), flying.end(), [&](const flight& f) { return f.id == conn; });
  if (found == flying.end()) return std::nullopt;
  target who = std::move(found->who);
  flying.erase(found);
  arm();
  return who;
}

void byeChecker::clear() {
  order.clear();
  flying.clear();
  timer.stop();
}

void byeChecker::runDue() {
  const int64_t now = nowMs();
  // A ping past its time is aborted; the abort comes back through ended(), which ends its check
  // unanswered. One that is gone without coming back gives up its place, its check ending with
  // nothing said.
  std::vector<std::weak_ptr<XJconn>> late;
  // Collected first, because abort() can come back through ended(), which erases from `flying` and
  // would break this loop.
  for (const flight& f : flying)
    if (now >= f.deadline) late.push_back(f.conn);
  for (const auto& weak : late)
    if (const auto conn = weak.lock()) conn->abort();
  std::erase_if(flying, [&](const flight& f) { return f.conn.expired() || now >= f.deadline; });
  while (!order.empty() && inFlight() < maxInFlight &&
         (!lastStart || now - *lastStart >= gap.count())) {
    const target who = order.front();
    // Taken off before sending, hence the copy. A null from send() leaves `lastStart` alone, so
    // the next check may start in this same pass.
    order.pop_front();
    const std::shared_ptr<XJconn> conn = send(who);
    if (!conn) continue;
    lastStart = now;
    if (conn->isQueued()) flying.push_back({who, conn.get(), conn, now + attemptLimit.count()});
  }
  arm();
}

void byeChecker::arm() {
  std::optional<int64_t> next;
  const auto sooner = [&](int64_t at) {
    if (!next || at < *next) next = at;
  };
  // With no ping sent yet the time is 0, long past, and the delay clamps to 0. With a last start
  // at 1000, a gap of 250 and now 1100, the timer gets 150 ms.
  if (!order.empty() && inFlight() < maxInFlight) sooner(lastStart ? *lastStart + gap.count() : 0);
  for (const flight& f : flying) sooner(f.deadline);
  if (!next) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::clamp<int64_t>(*next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
