#pragma once
// Tries again the pings that tell a peer we exist. When a whole office starts at once, every
// peer answers every other's hello with a ping within moments (helloAnswerer spreads them); a
// peer still busy starting may turn some away at its connection limits, or they time out, and
// the peer that said hello never hears of the one that answered. So an answer to a hello, and a
// ping that found a peer busy (it said "-"), is followed: while it is refused, busy or silent, it
// is sent again after a growing, jittered delay (growing no further than a few seconds while
// the peer says it is busy), until it is answered, the peer says bye, or giveUpAfter has passed
// since the first try.
//
// A retry is not a new answer: it does not count against the once-in-ten-seconds rule with
// which the UDP notifier answers one address. At most maxFollowed addresses are followed at a
// time; past that, new ones are not. Event-loop thread only.
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "core/tickClock.h"

namespace quillet {

class XJconn;

class pingRetrier {
 public:
  // How one ping ended.
  enum class outcome {
    answered,     // a "+" reply: the peer knows us now
    busy,         // a "-" reply: the peer is there but turned us away
    unreachable,  // refused, reset or no reply
    aborted,      // ended by this program (the send queue cleared)
    other,        // any other reply: the peer is there and answered
  };
  // Sends one ping to `address` outside any scan batch; its connection, or null when none could
  // be made. The connection's end must come back through ended().
  using pingSender = std::function<std::shared_ptr<XJconn>(const QString& address)>;

  explicit pingRetrier(pingSender send, const tickClock& clock = tickClock::monotonic());
  ~pingRetrier();
  pingRetrier(const pingRetrier&) = delete;
  pingRetrier& operator=(const pingRetrier&) = delete;

  // A ping answering a hello went to `address` over `conn` (may be null: it failed at once).
  void answering(const QString& address, const std::shared_ptr<XJconn>& conn);
  // A ping to `address` over `conn` ended with `result`. Pings that are not followed matter only
  // when the peer was busy: then it is followed from now on.
  void ended(const QString& address, const XJconn* conn, outcome result);
  // The peer at `address` said bye: it is not pinged again.
  void forget(const QString& address);
  // Forgets everything (the node is closing).
  void clear();

  // Acts on what is due now: sends the retries whose time has come and ends the attempts that
  // have waited longer than attemptLimit. The timer calls it; tests may too.
  void runDue();

  qsizetype followed() const { return entries.size(); }
  bool isFollowed(const QString& address) const { return entries.contains(address); }

  static constexpr qsizetype maxFollowed = 256;
  std::chrono::milliseconds firstDelay{1000};
  std::chrono::milliseconds maxDelay{30000};
  std::chrono::milliseconds attemptLimit{10000};  // a ping with no reply by then is ended
  std::chrono::milliseconds giveUpAfter{180000};
  // A peer that turned us away is there and busy, as a peer is while its whole office starts:
  // for busyWithin from the first try it is tried again within maxBusyDelay each time, so that
  // it is reached within moments of its rush, not many seconds after.
  std::chrono::milliseconds maxBusyDelay{3000};
  std::chrono::milliseconds busyWithin{60000};
  // The wait before a retry, from the unjittered `delay`: by default between half of it and all
  // of it, so peers that failed together do not all come back together. Tests set their own.
  std::function<int64_t(int64_t delayMs)> jitter;

 private:
  struct entry {
    int64_t firstTry = 0;  // ms
    int attempts = 0;      // retries sent so far
    int64_t due = -1;      // ms of the next retry; -1 while an attempt is in flight
    int64_t deadline = 0;  // ms by which the attempt in flight must have ended
    std::weak_ptr<XJconn> conn;
    bool timedOut = false;  // its attempt was ended here for taking too long
  };

  int64_t nowMs() const;
  bool follow(const QString& address);
  // The attempt of `address` failed (the peer turned it away when `busy`): the next one is
  // scheduled, or the address given up.
  void again(const QString& address, bool busy = false);
  void arm();

  pingSender send;
  const tickClock& clock;
  QHash<QString, entry> entries;
  QTimer timer;
  std::minstd_rand random;
};

}  // namespace quillet
