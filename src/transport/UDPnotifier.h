#pragma once
// Announces the local peer to its network and hears the announcements of the others: a UDP
// socket on the node's port that broadcasts "hello" (once in every scan) and "bye" (at quit)
// datagrams and learns peers from the ones that arrive.
//
// Datagram: the type ("hello" or "bye"), CR LF, then the sender's hello packet (four CR LF-ended
// lines: name, platform, version, flags). Nothing else, no length, no escaping.
//
// What a datagram may do, since anyone on the network can send one:
// - one larger than maxDatagramBytes, or from a source that is not IPv4, is dropped;
// - its name must follow the system's name rule; our own name is ignored (we hear our own
//   broadcasts);
// - a "hello" learns or refreshes the peer as available at the datagram's source address and is
//   answered with a ping, unless it names a member that the node keeps at the address where it
//   answered a ping of ours (keepsProvenAddress: the node pings the new address instead, and the
//   entry moves only on that member's answer); one address gets at most one ping in
//   pingSpacingTicks, so a flood of hellos cannot become a flood of connections (the node's
//   retries of a ping that was turned away are not new answers and do not count); the node
//   sends the ping a moment later, so the log line of a hello carries no connection label;
// - a "bye" marks the peer unavailable only when it comes from the address recorded for that
//   name: nobody can sign another peer off from elsewhere. One from elsewhere naming a known peer
//   is handed to the node (byeFromElsewhere), which pings the peer at its recorded address and
//   takes it off-line only when it does not answer there.
// Names and addresses that reach a log line pass through logger::peerText.
//
// The socket binds to `bindAddress` and `port` (all interfaces in the program, a loopback
// address in tests) and sends to `broadcastAddress` on the same port; the owner chooses that
// address (localBroadcastAddress in the program, a loopback address in tests).
//
// Event-loop thread only. Socket errors are reported to the client queued, never from inside
// the constructor.
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <cstdint>

#include "core/tickClock.h"
#include "transport/UDPnotifierClient.h"
#include "transport/UDPnotifierNode.h"

namespace quillet {

class UDPnotifier : public QObject {
  Q_OBJECT

 public:
  // Binds at once; nothing is sent. A bind that fails is reported like any socket error.
  // `client` may be null; `sender` and `clock` must outlive the notifier.
  UDPnotifier(UDPnotifierClient* client, UDPnotifierNode& sender, const QHostAddress& bindAddress,
              quint16 port, const QHostAddress& broadcastAddress,
              const tickClock& clock = tickClock::monotonic());
  ~UDPnotifier() override;

  void sendHello() { sendPacket(QStringLiteral("hello")); }
  void sendGoodbye() { sendPacket(QStringLiteral("bye")); }
  // One datagram of `type` to the broadcast address, built now; the write's outcome is not
  // looked at (an error event reports a failing socket).
  void sendPacket(const QString& type);
  // `type`, CR LF, and the node's hello packet as it is now.
  QByteArray buildDataPacket(const QString& type);

  // Reads the waiting datagrams (at most maxDatagramsPerEvent; the socket calls again for more).
  void Event_DataAvailable();
  void readWaiting();
  // Logs the socket's error and tells the client.
  void Event_Error();
  // Handles one datagram from the IPv4 address `address`.
  void handleData(const QByteArray& data, const QString& address);

  void close();
  bool isBound() const;
  bool socketHasWaiting() { return socket.hasPendingDatagrams(); }
  quint16 port() const { return myPort; }

  // The broadcast address of the network of `address` with netmask `mask` (both dotted IPv4);
  // null when either is not one.
  static QHostAddress broadcastAddressOf(const QString& address, const QString& mask);
  // The broadcast address of the machine's network (destinationStuff::localIPv4), or
  // 255.255.255.255 when it has none. For the program only: tests never send there.
  static QHostAddress localBroadcastAddress();

  static constexpr qsizetype maxDatagramBytes = 1024;
  static constexpr int maxDatagramsPerEvent = 256;
  static constexpr int64_t pingSpacingTicks = 10 * tickClock::perSecond;
  // Addresses remembered for the ping spacing; past it, hellos from new addresses get no ping
  // until old entries expire.
  static constexpr qsizetype maxRememberedAddresses = 4096;

 private:
  bool mayPing(const QString& address);
  void learn(const helloFields& hello, const QString& address, bool available);

  UDPnotifierClient* client = nullptr;  // not owned
  UDPnotifierNode& sender;
  const tickClock& clock;
  QUdpSocket socket;
  quint16 myPort = 0;
  QHostAddress broadcast;
  QHash<QString, int64_t> lastPing;  // address -> ticks of its last ping
};

}  // namespace quillet
