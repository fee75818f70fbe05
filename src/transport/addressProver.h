#pragma once
// Pings a peer at an address to see whether the user it names really answers there. Two things
// the program takes only on such an answer (sealed by that user when the office is enciphered):
// a peer that calls itself a server becomes a route and is asked for its settings, and a member
// that answered us at one address is moved to another. Both are asked for by what anyone may
// send (a hello datagram costs nothing and may name anyone), so the proof is bounded:
//   - at most maxInFlight pings are on their way at a time; the others wait their turn in the
//     order they came, at most maxWaiting of them (past that the one that waited longest gives
//     way: it is asked for again when its peer is next heard);
//   - one address is pinged at most once in `spacing` (about a minute), whoever asks;
//   - a ping without an end after attemptLimit is aborted, so a host that takes connections and
//     never answers holds no place for long.
// When an address's turn comes, `wanted` says whether it still needs the proof (its peer may
// have answered another ping meanwhile). The work runs from a timer on the event loop, never
// inside prove(): it is asked for from inside the handling of what arrived. Event-loop thread
// only.
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

  // `name` was heard at `address` and wants proof there: it waits its turn, unless that address
  // is waiting or being pinged already, or was pinged within `spacing`.
  void prove(const QString& address, const QString& name);
  // A ping over `conn` ended, however: its place is free.
  void ended(const XJconn* conn);
  // Drops everything (the node is closing).
  void clear();

  // Aborts the pings past their time and sends the waiting ones as far as places allow. The
  // timer calls it; tests may too.
  void runDue();

  qsizetype waiting() const { return order.size(); }
  qsizetype inFlight() const;

  static constexpr qsizetype maxInFlight = 4;
  static constexpr qsizetype maxWaiting = 64;
  // Addresses remembered for the spacing; past it, no new address is pinged until old entries
  // expire.
  static constexpr qsizetype maxRemembered = 4096;
  std::chrono::milliseconds spacing{60000};
  std::chrono::milliseconds attemptLimit{10000};

 private:
  struct flight {
    QString address;
    const XJconn* id = nullptr;
    std::weak_ptr<XJconn> conn;
    int64_t deadline = 0;  // ms
  };

  int64_t nowMs() const;
  bool isFlying(const QString& address) const;
  bool pingedLately(const QString& address, int64_t now) const;
  // Records a ping to `address` now; false when no more addresses can be remembered.
  bool remember(const QString& address, int64_t now);
  void arm();

  pingSender send;
  wantedCheck wanted;
  const tickClock& clock;
  std::deque<QString> order;         // waiting addresses, oldest first
  QHash<QString, QString> names;     // waiting address -> the user it must prove
  QHash<QString, int64_t> lastPing;  // address -> ms of its last ping
  std::vector<flight> flying;
  QTimer timer;
};

}  // namespace quillet
