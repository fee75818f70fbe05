#pragma once
// Spreads the pings that answer hellos over time. A peer that starts says hello to the whole
// network at once, and every peer that hears it answers with a ping; sent at once, those answers
// all reach the new peer together, while it is still busy starting, and in a large office most
// are turned away at its connection limits (to be tried again, together again). So each answer
// waits a random moment within a window that grows with the number of peers heard from lately
// beyond heardFreely, which is about how many others answer the same hello: the new peer then
// receives its answers at a steady rate, however large the office, while a small office, whose
// answers the listener takes all at once, hears them without delay.
//
// Each address is answered once: a hello from an address whose answer still waits, or is still
// on its way, adds nothing. At most maxInFlight answers are on their way at a time; the others
// wait their turn in the order of their moments. Nothing is lost: an answer whose moment has
// come is sent as soon as a place is free, unless the peer said bye meanwhile.
//
// A hello heard before our own went out needs no quick answer: its sender was listening when we
// said hello, so it hears ours and answers it with a ping, which tells both sides of each other
// (the node then drops our answer). When an office starts together most pairs hear each other
// that way, and both answering would make two connections of every such pair. So a hello heard
// before our first one is answered only heardFirstGrace later, and when our hello goes out the
// answers still waiting wait heardFirstGrace from then: each goes only if that peer's ping has
// not come by then (our hello was lost on its way, say).
//
// The timer calls runDue; tests drive it with a hand-moved clock. Event-loop thread only.
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/tickClock.h"

namespace quillet {

class XJconn;

class helloAnswerer {
 public:
  // Sends one answering ping to `address`; its connection, or null when none could be made. The
  // connection's end must come back through ended() (it may, before the sender returns).
  using pingSender = std::function<std::shared_ptr<XJconn>(const QString& address)>;

  explicit helloAnswerer(pingSender send, const tickClock& clock = tickClock::monotonic());
  ~helloAnswerer();
  helloAnswerer(const helloAnswerer&) = delete;
  helloAnswerer& operator=(const helloAnswerer&) = delete;

  // A hello from `address` wants an answer: it is given a moment within the window, unless one
  // is already waiting or on its way to that address.
  void hello(const QString& address);
  // A ping over `conn` ended, however: its place in flight is free.
  void ended(const XJconn* conn);
  // The peer at `address` said bye, or pinged us and had our answer: its waiting answer is
  // dropped.
  void forget(const QString& address);
  // Our own hello has just gone out: the answers still waiting wait heardFirstGrace from now.
  void ownHelloSent();
  bool ownHelloGone() const { return helloGone; }
  // Drops everything (the node is closing).
  void clear();

  // Sends the answers whose moment has come, as far as places in flight allow.
  void runDue();

  // The window a hello heard now would be answered within.
  int64_t windowMs() const;
  qsizetype waiting() const { return due.size(); }
  qsizetype inFlight() const;
  bool isWaiting(const QString& address) const { return due.contains(address); }

  // As many as a peer's listener holds at once: enough that answers keep pace with an office's
  // hellos while every peer is slow to reply, few enough to hold no more sockets than that.
  static constexpr qsizetype maxInFlight = 64;
  // Peers remembered as heard from lately; past it, the window stays as it is.
  static constexpr qsizetype maxRemembered = 4096;
  // As many answers as a listener takes at once (its connection limit, less room for other
  // traffic) come in time however close together they are.
  static constexpr qsizetype heardFreely = 48;
  // The window per peer heard from within `heardWithin` beyond heardFreely, and its bound.
  std::chrono::milliseconds spreadPerPeer{6};
  std::chrono::milliseconds maxWindow{4000};
  std::chrono::milliseconds heardWithin{30000};
  // About as long as a peer's ping may take to reach us while a whole office starts: its own
  // window, its wait for a place in flight and our listener's wait for a slot.
  std::chrono::milliseconds heardFirstGrace{10000};
  // The wait of one answer within a window of `windowMs`: uniform over it by default, so that
  // the peers that answer one hello come one after the other. Tests set their own.
  std::function<int64_t(int64_t windowMs)> pick;

 private:
  struct flight {
    QString address;
    const XJconn* id = nullptr;
    std::weak_ptr<XJconn> conn;
  };

  int64_t nowMs() const;
  void forgetOldHellos(int64_t now);
  bool isFlying(const QString& address) const;
  void dropLanded();
  void arm();

  pingSender send;
  const tickClock& clock;
  QHash<QString, int64_t> due;            // address -> ms of its answer
  QHash<QString, int64_t> heard;          // address -> ms of its last hello
  int64_t lastForgotten = INT64_MIN / 2;  // ms when old hellos were last forgotten
  bool helloGone = false;                 // our own hello has gone out since the start
  int64_t windowFor(qsizetype peers) const;
  std::vector<flight> flying;
  QTimer timer;
  std::minstd_rand random;
};

}  // namespace quillet
