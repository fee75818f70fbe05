#pragma once
// The listening TCP socket of the server, over QTcpServer. It listens from the moment it is made,
// on the address it is given (every interface in the program; a loopback address in tests) and
// the port set, and hands each accepted connection to its client as a TQXendpoint.
//
// It holds the limits on what peers can make us keep open: at most MaximumSocketsConnected
// accepted connections alive at once, and MaximumFromOneAddress from one address. A connection
// beyond either first waits, unread but for a few bytes, for a slot to free up: when a whole
// office starts at once, a peer's earlier connections have often been given up by the peer
// already while a busy program had not yet seen them end, and these slots free up within
// moments. At most MaximumWaiting connections wait, at most MaximumFromOneAddress of them from
// one address, each for `waitLimit` at most; slots go to them in the order they came.
//
// A connection that finds no room to wait, or waits in vain, is logged and refused with the
// reply "- too many connections", which every sender reads as a refusal like any other (the peer
// is busy, not gone): what the peer still sends is read and dropped until it closes (or
// refusalLinger passes), so that closing our end never resets the connection before the reply
// has reached it. At most MaximumRefusing linger so; beyond that a connection is closed at once.
//
// Anyone on the network can open connections and leave them idle, or keep them going at a
// steady pace. So accepted connections are closed when their opener is not read within
// `openerLimit`, and after `idleLimit` without progress (TQXendpoint says what counts); and when
// every slot is taken, each address has its share: a newcomer that has sent something, from an
// address that holds fewer slots than the address holding the most, takes the slot of that
// address's connection that made the least progress, whatever its rate: one whose opener is not
// read before one whose opener is, then the lowest rate of bytes, then the oldest. Never one
// younger than evictionGrace (it has not had the time to show anything), nor one whose bytes wait
// for us to read them (a busy program is not the peer's fault).
//
// A newcomer that finds every slot taken waits first: at an office's start the slots turn over
// within moments, and closing connections for newcomers then would only bring their senders back.
// It takes a slot only when its wait would otherwise end in a refusal, or at once from a
// connection that holds its slot idle: one whose opener has not come within heldUpAfter, or one
// that has held its slot longer than a whole wait without moving at a LAN's pace
// (lanBytesPerSecond, over its hold or its last window). Never at once from one moving at that
// pace, however long it has held its slot (a long transfer closed would be sent again whole), nor
// from one already answered (it ends within moments, and closing it could lose the answer its
// sender waits for). A host that takes every slot at once can so keep a newcomer waiting for a
// whole wait: at an office's start a busy sender's exchange is often as slow as a trickle for
// seconds, and closing slow ones sooner would close many of those.
// An address that has just had a connection closed for a newcomer has no such claim at once, so
// that a peer that comes straight back does not set off a chain of closures. As slots free up,
// the waiting connections that have sent something are served first, then by how few their
// address holds (accepted and waiting), then in the order they came; and a newcomer that finds the
// queue full takes the place of the last waiter of the address that holds the most, when that is
// more than its own address would then hold. So peers holding many connections cannot keep one that
// holds few out. Event-loop thread only.
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "core/starterClient.h"
#include "transport/TQXendpoint.h"
#include "transport/listener.h"

namespace quillet {

class listenerClient;

class TQXlistener : public listener, public starterClient {
 public:
  static constexpr int32_t MaximumSocketsConnected = 64;
  static constexpr int32_t MaximumFromOneAddress = 5;
  // A refused call closed at once comes back at once; one that lingers holds only a socket.
  // Room for as many as can hold a slot or wait for one, so that a host holding hundreds of
  // connections has them refused at the pace of refusalLinger rather than of its own.
  static constexpr int32_t MaximumRefusing = 256;
  // Room for the answers of a whole office of 250 to one hello beyond the connected ones: every
  // peer answers a new one within moments, while it is still busy starting, and a refusal would
  // only bring the call back later, together with the others refused. A waiting connection holds
  // no more than a socket and waitingReadBuffer.
  static constexpr int32_t MaximumWaiting = 192;
  // What a waiting connection may have read before it gets its slot.
  static constexpr qint64 waitingReadBuffer = 4 * 1024;
  // Nearly as long as a peer waits for the answer to a ping before it gives up (pingRetrier's
  // attemptLimit): a busy program at an office's start takes its waiting calls in order, while
  // a call refused sooner only comes back later, behind the others.
  static constexpr std::chrono::milliseconds defaultWaitLimit{9000};
  static constexpr std::chrono::milliseconds refusalLinger{5000};
  static constexpr std::chrono::milliseconds evictionGrace{500};
  // A peer on a LAN writes its opener as soon as it is connected: one that has sent none for so
  // long holds its slot idle, as a host holding connections open does.
  static constexpr std::chrono::milliseconds heldUpAfter{1000};
  // A transfer between two machines of an office moves megabytes a second; a quarter of one is
  // what a crowded wireless link still gives, while a host that trickles a recorded exchange to
  // hold its slots, as slowly as the idle limit lets it, moves a kilobyte or two. Reads of ours
  // that fall behind are not the peer's doing: a connection whose bytes wait for us is never
  // taken at all.
  static constexpr double lanBytesPerSecond = 256 * 1024;
  // The kernel's queue of connections not yet taken: a hundred peers may call at once while the
  // program is busy.
  static constexpr int listenBacklog = 256;
  static constexpr char tooManyConnections[] = "too many connections";

  // Starts listening at once; a failure reaches `client` (not owned) as listenerError once
  // control is back in the event loop.
  TQXlistener(listenerClient* client, const QHostAddress& listenAddress, int32_t port);
  ~TQXlistener() override = default;
  TQXlistener(const TQXlistener&) = delete;
  TQXlistener& operator=(const TQXlistener&) = delete;

  void stop() override;
  // Listens again on the port now set (listening already is ended first).
  void startListening() override;
  // The listen address when it is a particular one; for all interfaces, this machine's address
  // (the first interface that is up, not the loopback, with an IPv4 address). Empty while not
  // listening.
  QString getLocalIPaddress() override;
  // A restart after a listening error, from a one-shot starter.
  void starterGo() override;

  // The port used by the next startListening; 0 picks a free one.
  void setPort(int32_t newPort) { port = newPort; }
  // The port listened on, or the port set while not listening.
  int32_t getPort() const;
  bool isListening() const { return server.isListening(); }
  // How long an accepted connection may go without progress; applies to later connections.
  void setIdleLimit(std::chrono::milliseconds limit) { idleLimit = limit; }
  // How long an accepted connection may take to deliver its opener; applies to later ones.
  void setOpenerLimit(std::chrono::milliseconds limit) { openerLimit = limit; }
  // How long a connection beyond the limits may wait for a slot; applies from now on.
  void setWaitLimit(std::chrono::milliseconds limit) { waitLimit = limit; }
  // Accepted connections still alive.
  int32_t connectedCount();
  // Connections waiting for a slot.
  int32_t waitingCount() const { return static_cast<int32_t>(waiting.size()); }
  // Refused connections whose peer has not closed yet.
  int32_t refusingCount() const { return refusing; }

  // Event handlers.
  void Event_AddSocket();
  void Event_Error(int32_t code);

 private:
  struct waiter {
    std::unique_ptr<QTcpSocket> socket;
    QString from;
    std::chrono::steady_clock::time_point since;
  };

  void prune();
  // Whether one more connection from `from` stays within the limits.
  bool fits(const QString& from) const;
  qsizetype waitingFrom(const QString& from) const;
  // Whether a waiting connection would fit now.
  bool aWaiterFits() const;
  qsizetype acceptedFrom(const QString& from) const;
  // How many connections each address holds, accepted and waiting.
  QHash<QString, qsizetype> heldByAddress() const;
  // Frees a slot for a newcomer from `from` when every slot is taken and `from` holds fewer than
  // the address holding the most, by closing that address's connection that made the least
  // progress: any past evictionGrace once the newcomer's wait is over, before that only one that
  // holds its slot idle (no opener after heldUpAfter, or unanswered and slower than a LAN's pace
  // after a whole wait). True when a slot is free.
  bool takeSlotFor(const QString& from, bool waitOver);
  // Whether a connection from `from` was closed for a newcomer within the last wait.
  bool recentlyTakenFrom(const QString& from);
  // When the queue is full: refuses the last waiter of the address holding the most, when that
  // is more than `from` would hold with one more waiter; true when a place was freed.
  bool takePlaceFor(const QString& from);
  void admit(std::unique_ptr<QTcpSocket> socket);
  // Gives the slots now free to the waiting connections that fit, in order, and refuses those
  // that have waited too long.
  void admitWaiting();
  // Answers `socket` with the refusal and lets it go.
  void refuse(std::unique_ptr<QTcpSocket> socket, const QString& from);

  listenerClient* client = nullptr;  // not owned
  QHostAddress listenAddress;
  int32_t port = 0;
  std::chrono::milliseconds idleLimit = TQXendpoint::defaultIdleLimit;
  std::chrono::milliseconds openerLimit = TQXendpoint::defaultOpenerLimit;
  std::chrono::milliseconds waitLimit = defaultWaitLimit;
  struct slot {
    std::weak_ptr<TQXendpoint> endpoint;
    QString from;  // its peer's address, read once: it is asked for often under a flood
  };
  std::vector<slot> accepted;
  std::deque<waiter> waiting;
  // The addresses whose connections were closed for newcomers, and when; kept for a wait.
  QHash<QString, std::chrono::steady_clock::time_point> takenFrom;
  QTimer waitTimer;  // runs while connections wait
  int32_t refusing = 0;
  QTcpServer server;
};

}  // namespace quillet
