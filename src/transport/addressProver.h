#pragma once
// Pings a peer at an address to see whether the user it names really answers there. Two things
// the program takes only on such an answer (sealed by that user when the office is enciphered):
// a peer that calls itself a server becomes a route and is asked for its settings, and a member
// that answered us at one address is moved to another. Both are asked for by what anyone may
// send (a hello datagram costs nothing and may name anyone), so the proof is bounded:
//   - at most maxInFlight pings are on their way at a time; the others wait their turn, at most
//     maxWaiting of them (past that one of them gives way: it is asked for again when its peer
//     is next heard);
//   - a name that answered a ping of ours before (a member, or a server, heard from a new
//     address) is one the office knows; any other name may be made up by anyone, from as many
//     addresses as a host cares to hold, each with a listener that takes the ping and never
//     answers. So the two never wait in one line: known names go first, taking turns (each its
//     own addresses in the order they came; one with a ping on its way lets another go first),
//     and unknown names in the order they came. A host may claim the names of many members too,
//     each from an address of its own: of the known names, one whose proof never went unanswered
//     within heardWithin goes before those whose did, the last come first, so that a member who
//     moves after such claims is not put behind them. One who goes next with no ping on his way
//     is owed a place: the unknown names together, or one known name. When every place is taken,
//     the ping that has been on its way longest gives its place up to him once it had yieldAfter
//     to be answered (an honest peer answers within a fraction of that; one that gave its place
//     up is tried again in its time): from the known names for the unknown ones; from a name (or
//     the unknown ones together) holding two places or more; and to a known name that never went
//     unanswered lately, from one that did or came no later (so one that goes before him never
//     gives way to him, and a peer slower than yieldAfter is not kept from his proof).
//     A host's silent listeners hold up neither class, nor one known name the others; a host
//     claiming one member's name from many addresses holds up that member alone.
//     When too many wait, the class that holds more than half of them gives way (a known name,
//     the one with most waiting), its longest waiting first; at half, the newcomer's own;
//   - the pings to one address, whoever asks, are spaced out: the first goes at once, each later
//     one no sooner than a quarter of the time since the first (at least firstRetry, at most
//     `spacing`, about a minute) after the one before it ended. A request that comes sooner is
//     kept and goes when its time comes. An address not pinged for `spacing`, with nothing
//     waiting, starts afresh;
//   - a ping without an end after attemptLimit is aborted, so a host that takes connections and
//     never answers holds no place for long;
//   - at most maxRemembered addresses are kept; past that a new one is not pinged until old ones
//     have nothing waiting and were not pinged for `spacing`.
// A ping that ended without the proof (nothing answered, or not the user meant) is tried again,
// spaced out so, for as long as its peer was heard at that address within heardWithin: a peer
// heard at a new address while that address cannot be reached yet (a machine still starting, a
// network still settling) is proven within seconds of it becoming reachable, though it may be
// heard there only once. When an address's turn comes, `wanted` says whether it still needs the
// proof (its peer may have answered another ping meanwhile). The work runs from a timer on the
// event loop, never inside prove(): it is asked for from inside the handling of what arrived.
// Event-loop thread only.
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/tickClock.h"

namespace quillet {

class XJconn;

class addressProver {
 public:
  // Sends one ping to `address` whose answer counts only from user `name`; its connection, or
  // null when none could be made. Its end must come back through ended().
  using pingSender =
      std::function<std::shared_ptr<XJconn>(const QString& address, const QString& name)>;
  // Whether `name` at `address` still needs proof.
  using wantedCheck = std::function<bool(const QString& address, const QString& name)>;

  addressProver(pingSender send, wantedCheck wanted,
                const tickClock& clock = tickClock::monotonic());
  ~addressProver();
  addressProver(const addressProver&) = delete;
  addressProver& operator=(const addressProver&) = delete;

  // Whom a proof is for: a name never proven (made up, as far as we know), or one that answered
  // a ping of ours at another address.
  enum class claim { unknownName, provenName };

  // `name` was heard at `address` and wants proof there: it waits its turn (and, when the
  // address was pinged lately, its time), unless that address is waiting or being pinged
  // already; either way its peer counts as heard there now. An unknown name heard where a
  // proven one waits or is pinged leaves it as it is: it is asked for when next heard.
  void prove(const QString& address, const QString& name, claim kind = claim::unknownName);
  // A ping over `conn` ended, however: its place is free, and when it left the proof missing
  // it is tried again in its time.
  void ended(const XJconn* conn);
  // Drops everything (the node is closing).
  void clear();

  // Aborts the pings past their time and sends the waiting ones whose time has come as far as
  // places allow. The timer calls it; tests may too.
  void runDue();

  // Addresses whose time has come, waiting for a place.
  qsizetype waiting() const { return qsizetype(strangers.size()) + knownWaiting; }
  // Addresses kept for a ping when their time comes.
  qsizetype deferred() const { return later.size(); }
  qsizetype inFlight() const;

  static constexpr qsizetype maxInFlight = 4;
  static constexpr qsizetype maxWaiting = 64;
  // Addresses remembered for the spacing; past it, no new address is pinged until old entries
  // expire.
  static constexpr qsizetype maxRemembered = 4096;
  std::chrono::milliseconds spacing{60000};
  std::chrono::milliseconds firstRetry{2000};
  std::chrono::milliseconds heardWithin{180000};
  std::chrono::milliseconds attemptLimit{10000};
  std::chrono::milliseconds yieldAfter{2000};

 private:
  // What is known of one address.
  struct entry {
    QString name;  // the user it must prove, as last asked
    claim kind = claim::unknownName;
    int64_t heard = 0;       // ms when its peer was last heard there (asked for)
    int64_t firstPing = -1;  // ms of the first ping since it started afresh; -1: none yet
    int64_t lastEnd = -1;    // ms when its last ping ended; -1: none yet
    bool pending = false;    // a proof is asked for: waiting in line or in `later`
    bool flying = false;
  };
  struct flight {
    QString address;
    QString who;  // a known name case-folded, for its turns; empty for the unknown ones
    claim kind = claim::unknownName;
    int64_t started = 0;  // ms
    int64_t came = 0;     // ms when its known name's line came
    const XJconn* id = nullptr;
    std::weak_ptr<XJconn> conn;
    int64_t deadline = 0;  // ms
  };

  int64_t nowMs() const;
  // The ms from which `e` may be pinged again.
  int64_t dueAt(const entry& e) const;
  // The entry of `address`, made when there is room; null when there is none.
  entry* find(const QString& address, int64_t now);
  // Puts the pending `address` in line when its time has come, else in `later`.
  void queue(const QString& address, const entry& e, int64_t now);
  // One waiting address gives way to a newcomer of class `arriving`.
  void makeRoom(claim arriving);
  // Takes the waiting address that goes next, or an empty text when none waits; `came` is set
  // to when its known name's line came.
  QString next(int64_t& came);
  // Whether the unknown names go next: they wait with no ping on their way, and only the known
  // names have any.
  bool strangersFirst() const;
  // The known name whose turn it is.
  std::deque<QString>::const_iterator knownTurn() const;
  // Whether a ping for the known name `who` (case-folded) went unanswered within heardWithin.
  bool wentUnanswered(const QString& who, int64_t now) const;
  // The ping that gives up its place to the one who goes next, or null when none owes him.
  const flight* yielding() const;
  // The pings of class `kind` on their way (of one known name `who` when given).
  qsizetype flyingOf(claim kind, const QString& who = QString()) const;
  // Lands the pings whose connections ended.
  void dropEnded(int64_t now);
  // Sends the waiting ones as far as places allow.
  void serve(int64_t now);
  // The ping to `address` ended (its flight is gone): tried again when still wanted.
  void landed(const QString& address, int64_t now);
  void arm();

  pingSender send;
  wantedCheck wanted;
  const tickClock& clock;
  QHash<QString, entry> entries;
  // The addresses of one known name whose time has come, oldest first.
  struct knownLine {
    std::deque<QString> addresses;
    int64_t since = 0;  // ms when the first of them came
  };
  // The addresses whose time has come. Unknown names' oldest first; known names' by name
  // (case-folded), with the names in the order of their turns.
  std::deque<QString> strangers;
  QHash<QString, knownLine> known;
  std::deque<QString> turns;
  // The known names (case-folded) whose ping went unanswered, with the ms of the last such end.
  QHash<QString, int64_t> unanswered;
  qsizetype knownWaiting = 0;
  std::set<std::pair<int64_t, QString>> later;  // (due ms, address) of those kept for later
  std::vector<flight> flying;
  QTimer timer;
};

}  // namespace quillet
