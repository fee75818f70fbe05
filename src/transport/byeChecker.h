#pragma once
// Looks into the byes that come from somewhere other than their member's recorded address. Such
// a bye may be the member saying good-bye from where he went, or anybody naming him (a datagram
// costs nothing, and a recorded bye can be played back from anywhere): by itself it takes nobody
// off-line, but it is a reason to ping him at his recorded address, and the node takes him
// off-line when he does not answer there. Since anyone can send such byes, the looking is bounded:
//   - one check per member at a time: a bye for a member whose check waits or runs adds nothing;
//   - at most maxInFlight pings on their way, and at most one started in each `gap`, so that a
//     flood of byes naming a large office costs a few pings a second;
//   - at most maxWaiting checks wait, in the order they came; past that a new one is dropped
//     (its member stays as he is, as he did before anyone looked);
//   - a ping without an end after attemptLimit is aborted, and its check ends unanswered.
// The first check goes at once, from a timer on the event loop, never inside check(): it is
// asked for from inside the handling of what arrived. Event-loop thread only.
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/tickClock.h"

namespace quillet {

class XJconn;

class byeChecker {
 public:
  // Who is checked, and where he is recorded.
  struct target {
    QString name;
    QString address;
  };
  // Sends the ping of a check, whose answer counts only from its member; its connection, or null
  // when none goes (the check is not wanted any more, or no connection could be made). Its end
  // must come back through ended().
  using pingSender = std::function<std::shared_ptr<XJconn>(const target& who)>;

  explicit byeChecker(pingSender send, const tickClock& clock = tickClock::monotonic());
  ~byeChecker();
  byeChecker(const byeChecker&) = delete;
  byeChecker& operator=(const byeChecker&) = delete;

  // A bye naming `name` came from elsewhere; he is recorded at `address`. False when no check
  // was added: one for him waits or runs already, or too many wait.
  bool check(const QString& name, const QString& address);
  // A ping over `conn` ended, however: the check it was, now over, or nothing when it was none.
  std::optional<target> ended(const XJconn* conn);
  // Drops everything, reporting nothing (the node is closing).
  void clear();

  // Aborts the pings past their time and starts the waiting checks as far as the bounds allow.
  // The timer calls it; tests may too.
  void runDue();

  qsizetype waiting() const { return qsizetype(order.size()); }
  qsizetype inFlight() const { return qsizetype(flying.size()); }
  bool isChecking(const QString& name) const;

  static constexpr qsizetype maxInFlight = 4;
  static constexpr qsizetype maxWaiting = 64;
  std::chrono::milliseconds gap{250};
  std::chrono::milliseconds attemptLimit{10000};

 private:
  struct flight {
    target who;
    const XJconn* id = nullptr;
    std::weak_ptr<XJconn> conn;
    int64_t deadline = 0;  // ms
  };

  int64_t nowMs() const;
  void arm();

  pingSender send;
  const tickClock& clock;
  std::deque<target> order;  // waiting checks, oldest first
  std::vector<flight> flying;
  std::optional<int64_t> lastStart;  // ms of the last ping sent
  QTimer timer;
};

}  // namespace quillet
