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

void addressProver::prove(const QString& address, const QString& name, claim kind) {
  if (address.isEmpty()) return;
  const int64_t now = nowMs();
  entry* e = find(address, now);
  if (!e) return;
  if (idleSince(*e, now, spacing.count())) {
    e->firstPing = -1;
    e->lastEnd = -1;
  }
  const bool held = e->pending || e->flying;
  // Anyone may send a made-up name from a known member's new address: it must not take his
  // proof's place or change whose answer counts there.
  if (held && e->kind == claim::provenName && kind == claim::unknownName) return;
  e->name = name;
  e->heard = now;
  if (held) {
    // A known name now heard where an unknown one waits goes ahead, as it would have.
    if (kind == claim::provenName && e->kind != kind) {
      e->kind = kind;
      const auto waiting = std::find(strangers.begin(), strangers.end(), address);
      if (waiting != strangers.end()) {
        strangers.erase(waiting);
        queue(address, *e, now);
        arm();
      }
    }
    return;
  }
  e->kind = kind;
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
  if (waiting() >= maxWaiting) makeRoom(e.kind);
  if (e.kind == claim::unknownName) {
    strangers.push_back(address);
    return;
  }
  const QString who = e.name.toCaseFolded();
  auto& line = known[who];
  if (line.addresses.empty()) {
    turns.push_back(who);
    line.since = now;
  }
  line.addresses.push_back(address);
  ++knownWaiting;
}

void addressProver::makeRoom(claim arriving) {
  const qsizetype mine = arriving == claim::provenName ? knownWaiting : qsizetype(strangers.size());
  const qsizetype theirs = waiting() - mine;
  const bool knownGive = arriving == claim::provenName ? mine >= theirs : theirs > mine;
  QString address;
  if (!knownGive || knownWaiting == 0) {
    if (strangers.empty()) return;
    address = strangers.front();
    strangers.pop_front();
  } else {
    auto most = known.begin();
    for (auto it = known.begin(); it != known.end(); ++it)
      if (it->addresses.size() > most->addresses.size()) most = it;
    address = most->addresses.front();
    most->addresses.pop_front();
    --knownWaiting;
    if (most->addresses.empty()) {
      turns.erase(std::find(turns.begin(), turns.end(), most.key()));
      known.erase(most);
    }
  }
  const auto gone = entries.find(address);
  if (gone != entries.end()) gone->pending = false;
}

qsizetype addressProver::flyingOf(claim kind, const QString& who) const {
  return std::count_if(flying.cbegin(), flying.cend(), [&](const flight& f) {
    return f.kind == kind && (who.isEmpty() || f.who == who);
  });
}

bool addressProver::strangersFirst() const {
  return !strangers.empty() && flyingOf(claim::unknownName) == 0 && flyingOf(claim::provenName) > 0;
}

bool addressProver::wentUnanswered(const QString& who, int64_t now) const {
  const auto found = unanswered.constFind(who);
  return found != unanswered.cend() && now - *found <= heardWithin.count();
}

std::deque<QString>::const_iterator addressProver::knownTurn() const {
  // Of the names without a ping on their way, one never left unanswered lately goes first, the
  // last come first (a host's claims made before him hold up no member heard since); else the
  // first in turn. When each has a ping on its way, the first.
  const int64_t now = nowMs();
  auto turn = turns.cend();
  bool unheardOf = false;  // `turn` never went unanswered lately
  int64_t since = 0;
  for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
    if (flyingOf(claim::provenName, *it) > 0) continue;
    const bool fresh = !wentUnanswered(*it, now);
    const int64_t came = known.constFind(*it)->since;
    if (turn == turns.cend() || (fresh && (!unheardOf || came >= since))) {
      turn = it;
      unheardOf = fresh;
      since = came;
    }
  }
  return turn != turns.cend() ? turn : turns.cbegin();
}

QString addressProver::next(int64_t& came) {
  came = 0;
  if (knownWaiting > 0 && !strangersFirst()) {
    const auto turn = knownTurn();
    const QString who = *turn;
    turns.erase(turn);
    auto line = known.find(who);
    came = line->since;
    const QString address = line->addresses.front();
    line->addresses.pop_front();
    --knownWaiting;
    if (line->addresses.empty())
      known.erase(line);
    else
      turns.push_back(who);
    return address;
  }
  if (strangers.empty()) return QString();
  const QString address = strangers.front();
  strangers.pop_front();
  return address;
}

const addressProver::flight* addressProver::yielding() const {
  // Only one who goes next with no ping on his way is owed a place: unknown names as one,
  // each known name on its own. A name (or the unknown ones) holding two places or more gives
  // way to him; so does a known name's one ping when he never went unanswered lately and it
  // did, or it came no later than he did.
  std::function<bool(const flight&)> mayYield;
  if (strangersFirst()) {
    mayYield = [](const flight& f) { return f.kind == claim::provenName; };
  } else if (knownWaiting > 0 && flyingOf(claim::provenName, *knownTurn()) == 0) {
    const QString owed = *knownTurn();
    const int64_t now = nowMs();
    const bool fresh = !wentUnanswered(owed, now);
    const int64_t came = known.constFind(owed)->since;
    mayYield = [this, fresh, came, now](const flight& f) {
      if (flyingOf(f.kind, f.who) > 1) return true;
      return f.kind == claim::provenName && fresh && (wentUnanswered(f.who, now) || f.came <= came);
    };
  } else {
    return nullptr;
  }
  const flight* oldest = nullptr;
  for (const flight& f : flying)
    if (mayYield(f) && (!oldest || f.started < oldest->started)) oldest = &f;
  return oldest;
}

void addressProver::landed(const QString& address, int64_t now) {
  const auto found = entries.find(address);
  if (found == entries.end()) return;
  found->flying = false;
  found->lastEnd = now;
  // Tried again while its peer is heard there lately and the proof is still missing.
  if (now - found->heard > heardWithin.count()) return;
  const QString who = found->kind == claim::provenName ? found->name.toCaseFolded() : QString();
  if (!wanted(address, found->name)) {
    unanswered.remove(who);
    return;
  }
  if (!who.isEmpty()) {
    if (unanswered.size() >= maxRemembered && !unanswered.contains(who))
      unanswered.removeIf(
          [&](const auto& kept) { return now - kept.value() > heardWithin.count(); });
    if (unanswered.size() < maxRemembered || unanswered.contains(who)) unanswered.insert(who, now);
  }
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
  strangers.clear();
  known.clear();
  turns.clear();
  unanswered.clear();
  knownWaiting = 0;
  later.clear();
  flying.clear();
  timer.stop();
}

qsizetype addressProver::inFlight() const {
  return std::count_if(flying.cbegin(), flying.cend(),
                       [](const flight& f) { return !f.conn.expired(); });
}

void addressProver::dropEnded(int64_t now) {
  // A connection that ended without its end coming back here frees its place too.
  std::vector<QString> gone;
  std::erase_if(flying, [&](const flight& f) {
    const auto conn = f.conn.lock();
    if (conn && conn->isQueued()) return false;
    gone.push_back(f.address);
    return true;
  });
  for (const QString& address : gone) landed(address, now);
}

void addressProver::serve(int64_t now) {
  while (qsizetype(flying.size()) < maxInFlight) {
    int64_t came = 0;
    const QString address = next(came);
    if (address.isEmpty()) return;
    const auto found = entries.find(address);
    if (found == entries.end() || !found->pending) continue;
    found->pending = false;
    const QString name = found->name;
    if (now - found->heard > heardWithin.count() || !wanted(address, name)) continue;
    const auto e = entries.find(address);
    if (e == entries.end()) continue;
    if (e->firstPing < 0) e->firstPing = now;
    e->flying = true;
    const claim kind = e->kind;
    // The send may end at once and come back through ended() before it returns, when its
    // flight is not listed yet: it lands here then.
    const std::shared_ptr<XJconn> conn = send(address, name);
    if (conn && conn->isQueued())
      flying.push_back({address, kind == claim::provenName ? name.toCaseFolded() : QString(), kind,
                        now, came, conn.get(), conn, now + attemptLimit.count()});
    else
      landed(address, now);
  }
}

void addressProver::runDue() {
  const int64_t now = nowMs();
  std::vector<std::shared_ptr<XJconn>> late;
  for (const flight& f : flying)
    if (now >= f.deadline)
      if (auto conn = f.conn.lock()) late.push_back(conn);
  // An aborted ping ends here through ended().
  for (const auto& conn : late) conn->abort();
  dropEnded(now);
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
  serve(now);
  // Every place taken: one owed a place has it from a ping that had its time to be answered.
  for (qsizetype i = 0; i < maxInFlight && qsizetype(flying.size()) >= maxInFlight; ++i) {
    const flight* yields = yielding();
    if (!yields || now - yields->started < yieldAfter.count()) break;
    if (const auto conn = yields->conn.lock()) conn->abort();
    dropEnded(now);
    serve(now);
  }
  arm();
}

void addressProver::arm() {
  if (waiting() > 0 && qsizetype(flying.size()) < maxInFlight) {
    timer.start(0);
    return;
  }
  int64_t next = INT64_MAX;
  for (const flight& f : flying) next = std::min(next, f.deadline);
  if (!later.empty()) next = std::min(next, later.begin()->first);
  if (const flight* yields = yielding())
    next = std::min(next, yields->started + yieldAfter.count());
  if (next == INT64_MAX) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, INT32_MAX)));
}

}  // namespace quillet
