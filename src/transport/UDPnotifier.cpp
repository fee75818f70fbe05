/*
 * Sends the local peer's "hello" and "bye" datagrams and turns the ones that arrive into changes
 * of the destination list. A socket event or an own hello about to go out leads to readWaiting,
 * which filters by source and size and passes the rest to handleData. That checks the packet, then
 * updates the list through learn and tells the node what to ping or sign off. The ping spacing
 * kept in lastPing is the state carried from one hello to the next.
 */
#include "transport/UDPnotifier.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

#include "core/IPutilities.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "directory/XJdestinationList.h"
#include "directory/destinationStuff.h"

namespace quillet {

namespace {

// The tag is spelled so in every peer's log; keep it.
const QString kTag = QStringLiteral("UDPnotifer");
// Two bytes before the terminating zero: the 2 that handleData skips after the type.
constexpr char kCRLF[] = "\r\n";

void log(int level, const QString& category, const QString& text) {
  if (auto* l = theApp().theLog) l->log(level, category, text);
}

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString fromWhom(const QString& type, const QString& name, const QString& address) {
  return logger::peerText(type) + " from " + logger::peerText(name) + "(" + address + ")";
}

std::optional<quint32> ipv4Number(const QString& address) {
  const auto parts = IPutilities::parseIPAddress(address);
  if (!parts) return std::nullopt;
  quint32 n = 0;
  for (int32_t part : *parts) n = (n << 8) | static_cast<quint32>(part);
  return n;
}

}  // namespace

// Both signals are connected before the bind, so a bind that fails inside this constructor still
// has its error queued for the client.
UDPnotifier::UDPnotifier(UDPnotifierClient* client, UDPnotifierNode& sender,
                         const QHostAddress& bindAddress, quint16 port,
                         const QHostAddress& broadcastAddress, const tickClock& clock)
    : client(client), sender(sender), clock(clock), myPort(port), broadcast(broadcastAddress) {
  connect(&socket, &QUdpSocket::readyRead, this,
          betaStuff::guardedSlot([this] { Event_DataAvailable(); }));
  // Queued, so that an error (a refused bind above all) reaches the client only once the
  // notifier exists in its owner's hands.
  connect(&socket, &QUdpSocket::errorOccurred, this,
          betaStuff::guardedSlot([this] { Event_Error(); }), Qt::QueuedConnection);
  // Hellos go straight onto the office's network, never through a proxy of the desktop's.
  socket.setProxy(QNetworkProxy::NoProxy);
  // With port 0 the system picks the port, and myPort must then hold the real one, because
  // sendPacket also uses it as the destination port. After a failed bind the requested number
  // stays.
  if (socket.bind(bindAddress, port)) myPort = socket.localPort();
}

UDPnotifier::~UDPnotifier() = default;

void UDPnotifier::sendPacket(const QString& type) {
  const bool hello = sameText(type, QStringLiteral("hello"));
  // The hellos that reached us before ours goes out are handled first: their senders hear ours.
  if (hello) readWaiting();
  socket.writeDatagram(buildDataPacket(type), broadcast, myPort);
  log(6, kTag, "sending " + type + " to  " + broadcast.toString());
  // Told after the write, whatever its outcome, and for a hello only; a bye leaves the node
  // uninformed.
  if (hello) sender.ownHelloSent();
}

QByteArray UDPnotifier::buildDataPacket(const QString& type) {
  return type.toUtf8() + kCRLF + sender.helloPacketText();
}

void UDPnotifier::Event_DataAvailable() { readWaiting(); }

void UDPnotifier::readWaiting() {
  // The cap keeps a flood from holding the event loop: after 256 datagrams control goes back, and
  // the rest wait in the socket.
  for (int i = 0; i < maxDatagramsPerEvent && socket.hasPendingDatagrams(); ++i) {
    // One byte more than the limit tells an over-long datagram from one that fits exactly.
    const QNetworkDatagram datagram = socket.receiveDatagram(maxDatagramBytes + 1);
    bool isIPv4 = false;
    // An IPv4-mapped IPv6 source converts too. Rebuilding the text from the number gives plain
    // dotted form, so the comparison with recorded addresses and the keys of lastPing see one
    // spelling per address.
    const quint32 source = datagram.senderAddress().toIPv4Address(&isIPv4);
    if (!isIPv4) continue;
    const QString address = QHostAddress(source).toString();
    if (datagram.data().size() > maxDatagramBytes) {
      log(6, kTag, "datagram from " + address + " dropped: too long");
      continue;
    }
    handleData(datagram.data(), address);
  }
}

void UDPnotifier::Event_Error() {
  // Read when the queued call runs, not when the error was raised.
  const int32_t code = static_cast<int32_t>(socket.error());
  log(3, kTag, "error: " + QString::number(code));
  // Last: the client may close this notifier.
  if (client) client->UDPerror(code);
}

void UDPnotifier::handleData(const QByteArray& data, const QString& address) {
  // The first CR LF ends the type: in "hello\r\nAlice\r\n..." split is 5 and the hello packet
  // starts at byte 7. A datagram that starts with CR LF has an empty type and matches neither
  // branch below.
  const qsizetype split = data.indexOf(kCRLF);
  if (split < 0) return;
  const QString type = QString::fromUtf8(data.left(split));
  const helloFields hello = sender.parseHello(data.mid(split + 2));
  if (!hello.isValid || !nameRules::isValidUserName(hello.name)) {
    log(6, kTag, "dropped a datagram from " + address + ": not a valid hello packet");
    return;
  }
  if (sameText(hello.name, sender.myname())) return;

  if (sameText(type, QStringLiteral("hello"))) {
    // Asked before learn, which would otherwise move the entry to the new address. Returning here
    // also leaves the ping spacing of that address unused.
    if (sender.keepsProvenAddress(hello.name, address)) {
      log(5, kTag,
          fromWhom(type, hello.name, address) +
              " moves nothing until that address answers a ping of ours");
      return;
    }
    learn(hello, address, true);
    QString label;
    // mayPing records the ping as it allows it, so it is called only where the ping follows at
    // once. When it refuses, label stays empty and the line is logged under the bare tag.
    if (mayPing(address)) sender.answerHello(address, hello.name, label);
    log(6, label.isEmpty() ? kTag : label + " " + kTag, fromWhom(type, hello.name, address));
  } else if (sameText(type, QStringLiteral("bye"))) {
    const auto known = sender.destinations().getDestination(hello.name);
    if (!known) {
      log(6, kTag, fromWhom(type, hello.name, address) + " ignored: not known");
      return;
    }
    // Compared before learn, since learn would record the sender's address and make a bye from
    // elsewhere look genuine.
    if (known->TCPIPdest.ipAddr != address) {
      log(6, kTag,
          fromWhom(type, hello.name, address) + " not from its recorded address: looked into");
      sender.byeFromElsewhere(known->name, address);
      return;
    }
    learn(hello, address, false);
    sender.peerSaidBye(address);
    log(6, kTag, fromWhom(type, hello.name, address));
  }
}

void UDPnotifier::learn(const helloFields& hello, const QString& address, bool available) {
  XJdestinationList& list = sender.destinations();
  list.addTCPIP(hello, address, available);
  // Peer traffic: one write a second however many datagrams come.
  list.saveSoon();
}

// A yes is also a reservation: the time is stored before returning. A ping at tick 1000 blocks the
// address until 1000 + pingSpacingTicks, and that tick itself is allowed again.
bool UDPnotifier::mayPing(const QString& address) {
  const int64_t now = clock.ticks();
  const auto found = lastPing.constFind(address);
  if (found != lastPing.cend() && now - *found < pingSpacingTicks) return false;
  // Only a new address can make the table grow, so only then are expired entries swept out. If all
  // 4096 are still fresh the new address is refused, which bounds the memory that made-up
  // addresses can take.
  if (found == lastPing.cend() && lastPing.size() >= maxRememberedAddresses) {
    lastPing.removeIf([&](const auto& entry) { return now - entry.value() >= pingSpacingTicks; });
    if (lastPing.size() >= maxRememberedAddresses) return false;
  }
  lastPing.insert(address, now);
  return true;
}

void UDPnotifier::close() { socket.close(); }

bool UDPnotifier::isBound() const { return socket.state() == QAbstractSocket::BoundState; }

QHostAddress UDPnotifier::broadcastAddressOf(const QString& address, const QString& mask) {
  const auto a = ipv4Number(address);
  const auto m = ipv4Number(mask);
  if (!a || !m) return {};
  return QHostAddress((*a & *m) | ~*m);
}

QHostAddress UDPnotifier::localBroadcastAddress() {
  const auto local = destinationStuff::localIPv4();
  const QHostAddress result = broadcastAddressOf(local.address, local.mask);
  return result.isNull() ? QHostAddress(QHostAddress::Broadcast) : result;
}

}  // namespace quillet
