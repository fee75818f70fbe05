/*
 * Runs the listening side of a node and passes events between the transport classes and the node.
 * Accepted endpoints become receive connections, held in a queue until they report back through
 * receiveDeQueue. Listener errors and UDP errors each schedule a delayed restart through a starter
 * of their own. The callbacks in the second half mostly forward to the node, so the notifier, the
 * DNS-SD handler and the receive connections deal with this class alone.
 */
#include "transport/XJserver.h"

#include "core/betaStuff.h"
#include "core/logger.h"
#include "directory/XJdestinationList.h"
#include "transport/TQXlistener.h"
#include "transport/UDPnotifier.h"
#include "transport/XJbonjourHandler.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"
#include "transport/helloPacket.h"

namespace quillet {

serverAddresses serverAddresses::program() {
  return {QHostAddress(QHostAddress::AnyIPv4), QHostAddress(QHostAddress::AnyIPv4),
          UDPnotifier::localBroadcastAddress(),
          [](bonjourHandlerClient& client) { return std::make_unique<XJbonjourHandler>(client); }};
}

serverAddresses serverAddresses::loopback(const QString& address) {
  const QHostAddress a(address);
  // The null maker makes startBonjour return before it creates a handler.
  return {a, a, a, nullptr};
}

XJserver::XJserver(int32_t p, XJnode& n, bool udp, bool bonjour, serverAddresses a,
                   receiveConnMaker receiveConns)
    : port(p),
      useUDP(udp),
      node(n),
      useBonjour(bonjour),
      addresses(std::move(a)),
      makeReceiveConn(std::move(receiveConns)),
      makeBonjourHandler(addresses.bonjour) {}

// Destroys the notifier at once, unlike stopUDPnotifier, which defers the deletion. The goodbye
// datagram is sent by close, not here.
XJserver::~XJserver() {
  // The receive connections report to this server: they go first.
  receiveQ.clear();
  released.clear();
  bonjourHandler.reset();
  notifier.reset();
  listenerIP.reset();
}

int32_t XJserver::currentRestartDelay() const {
  return XJstuff::XJNbadLocalIP ? badLocalIPRestartDelay : restartDelay;
}

// --- listening ------------------------------------------------------------------------------

void XJserver::startListening() {
  startIPlistener();
  if (useUDP) startUDPnotifier();
}

void XJserver::stopListening() {
  stopIPlistener();
  stopUDPnotifier();
  stopBonjour();
}

// The notifier and the DNS-SD registration take their port from node.port, not from `port`, so a
// changed port must be in the node before this runs. The notifier has to be stopped first because
// startUDPnotifier keeps an existing one.
void XJserver::restartIPListener() {
  stopIPlistener();
  startIPlistener();
  if (useUDP) {
    stopUDPnotifier();
    startUDPnotifier();
  }
  registerBonjour();
}

void XJserver::startIPlistener() {
  // The first start makes the listener, which begins listening on construction. Later starts reuse
  // the object and pass on only the port, so a change to addresses.listen does not reach an
  // existing listener.
  if (!listenerIP) {
    listenerIP = std::make_unique<TQXlistener>(this, addresses.listen, port);
  } else {
    listenerIP->setPort(port);
    listenerIP->startListening();
  }
}

void XJserver::stopIPlistener() {
  if (listenerIP) listenerIP->stop();
}

void XJserver::setPort(int32_t p) {
  port = p;
  restartIPListener();
}

QString XJserver::getLocalIPaddress() {
  return betaStuff::guarded(betaStuff::failWith(QString()), [&] {
    return listenerIP ? listenerIP->getLocalIPaddress() : QString();
  });
}

void XJserver::close() {
  betaStuff::guarded([&] {
    // The goodbye must come first, since stopListening closes the notifier and gives it up.
    if (notifier) notifier->sendGoodbye();
    stopListening();
  });
}

void XJserver::stopReceives() {
  betaStuff::guarded([&] {
    // Clearing the queue alone would drop the server's references while exchanges still run.
    // Appending keeps connections parked by an earlier call as well.
    released.insert(released.end(), receiveQ.begin(), receiveQ.end());
    receiveQ.clear();
  });
}

void XJserver::listenerNewConnection(std::shared_ptr<endpoint> e) {
  if (!makeReceiveConn) {
    XJstuff::XJNlog(3, "XJserver", "no receive connections can be made");
    return;
  }
  // The connection enters the queue here and leaves it through receiveDeQueue.
  if (auto conn = makeReceiveConn(std::move(e), *this)) receiveQ.push_back(std::move(conn));
}

void XJserver::listenerError(int32_t, listener& source) {
  if (!listenerIP || &source != static_cast<listener*>(listenerIP.get())) return;
  const int32_t delay = currentRestartDelay();
  // The division drops fractions: 10000 ms is logged as 10 seconds, 50 ms as 0.
  XJstuff::XJNlog(
      6, "XJserver",
      "listening error, restarting listener in " + QString::number(delay / 1000) + " seconds...");
  if (!IPListenerRestarter) IPListenerRestarter = std::make_unique<starter>();
  // The starter is given the listener itself, while starterGo of this class serves only the UDP
  // restart.
  IPListenerRestarter->start(delay, listenerIP.get());
}

// --- the UDP notifier -----------------------------------------------------------------------

void XJserver::startUDPnotifier() {
  if (notifier) return;
  notifier = std::make_unique<UDPnotifier>(this, *this, addresses.udpBind,
                                           static_cast<quint16>(node.port), addresses.udpBroadcast);
}

void XJserver::stopUDPnotifier() {
  if (!notifier) return;
  // Closed now although deleted later. Releasing the pointer empties `notifier` at once, so
  // startUDPnotifier can make a new one before the old object is gone.
  notifier->close();
  // This can run inside the notifier's own error report: it goes once that has returned.
  notifier.release()->deleteLater();
}

void XJserver::setUseUDP(bool on) {
  if (on == useUDP) return;
  if (on)
    startUDPnotifier();
  else
    stopUDPnotifier();
  useUDP = on;
}

void XJserver::UDPerror(int32_t) {
  const int32_t delay = currentRestartDelay();
  // Errors without a local IP address leave the count as it is, so they never reach the limit by
  // themselves.
  if (!XJstuff::XJNbadLocalIP) ++errorCount;
  // After this many restarts in a row, one error is left alone: a socket that keeps failing
  // costs one restart per delay at most, with a pause now and then.
  if (errorCount > maxUDPRestarts) {
    errorCount = -1;
    return;
  }
  stopUDPnotifier();
  XJstuff::XJNlog(6, "XJServer",
                  "restarting UDPnotifier in " + QString::number(delay / 1000) + " seconds");
  if (!UDPrestarter) UDPrestarter = std::make_unique<starter>();
  // When the delay ends, starterGo makes the new notifier; if one was started meanwhile,
  // startUDPnotifier returns without a second.
  UDPrestarter->start(delay, this);
}

void XJserver::starterGo() { startUDPnotifier(); }

// --- DNS-SD ---------------------------------------------------------------------------------

void XJserver::startBonjour(bool onlyIfEnabled) {
  if ((onlyIfEnabled && !useBonjour) || bonjourHandler || !makeBonjourHandler) return;
  bonjourHandler = makeBonjourHandler(*this);
  // The browse may wait a moment to start; the handler tells whether it serves.
  noBonjour = !bonjourHandler || !bonjourHandler->usable();
  // An unusable handler is closed and removed as well, because one left in place would make every
  // later startBonjour return early.
  if (noBonjour) {
    useBonjour = false;
    stopBonjour();
  }
}

void XJserver::stopBonjour() {
  if (!bonjourHandler) return;
  bonjourHandler->close();
  bonjourHandler.reset();
}

void XJserver::registerBonjour() {
  if (bonjourHandler) bonjourHandler->register_();
}

void XJserver::setUseBonjour(bool on) {
  if (on == useBonjour) return;
  // startBonjour can clear this flag when DNS-SD is missing, hence the second assignment at the
  // end.
  useBonjour = on;
  if (on)
    startBonjour(false);
  else
    stopBonjour();
  // The setting stands even when this machine has no DNS-SD now: the next start tries again.
  useBonjour = on;
}

// --- what the notifier and the DNS-SD handler need of the node -------------------------------

QString XJserver::myname() { return node.myname; }

QByteArray XJserver::helloPacketText() { return node.helloPacketText(); }

helloFields XJserver::parseHello(const QByteArray& text) {
  // Text that fails to parse still yields a result, with isValid false, so callers must test that
  // before using the other fields.
  const helloPacket packet(text);
  return {packet.isValid, packet.name, packet.platform, packet.version, packet.flags};
}

// Needs the node's destination list to exist, as a reference cannot stand for none.
XJdestinationList& XJserver::destinations() { return *node.destinations; }

void XJserver::answerHello(const QString& address, const QString& name, QString& label) {
  // The node takes the label before the name, the reverse of this method's order.
  node.sendAnsweringPing(address, label, name);
}

void XJserver::peerSaidBye(const QString& address) { node.peerSaidBye(address); }

void XJserver::byeFromElsewhere(const QString& name, const QString& address) {
  node.byeFromElsewhere(name, address);
}

void XJserver::ownHelloSent() { node.ownHelloSent(); }

bool XJserver::keepsProvenAddress(const QString& name, const QString& address) {
  return node.keepsProvenAddress(name, address);
}

void XJserver::pingAnswered(const QString& address) { node.peerPinged(address); }

QString XJserver::bonjourName() { return node.myname; }

int32_t XJserver::bonjourPort() { return node.port; }

QByteArray XJserver::bonjourHelloPacket() { return node.helloPacketText(); }

void XJserver::bonjourPeerFound(const helloPacket& packet, const QString& ip) {
  if (!node.destinations) return;
  node.destinations->addTCPIP(packet, ip, true);
  node.destinations->saveSoon();
}

void XJserver::bonjourPeerGone(const QString& name) {
  if (node.destinations) node.destinations->setUnavailable(name);
}

bool XJserver::bonjourPeerAvailable(const QString& name) {
  return node.destinations && node.destinations->isAvailable(name);
}

int XJserver::bonjourPeersAvailable() {
  if (!node.destinations) return 0;
  list available;
  node.destinations->getAvailableList(available);
  int others = 0;
  for (int32_t i = 0; i < available.len(); ++i) {
    auto dest = available.get(i).as<XJdestination>();
    // The list can include this node, which is left out whatever the letter case: with Ann as this
    // node, Ann and Bob available gives 1.
    if (dest && dest->name.compare(node.myname, Qt::CaseInsensitive) != 0) ++others;
  }
  return others;
}

// --- what the receive connections need --------------------------------------------------------

receiveReply XJserver::handleMessage(std::shared_ptr<XJmessage> message) {
  return node.handleMessage(std::move(message));
}

bool XJserver::refreshesSender(std::shared_ptr<XJmessage> message) {
  return node.refreshesSender(std::move(message));
}

XJdestinationList* XJserver::receiveDestinations() { return node.destinations.get(); }

QString XJserver::receiveSealName(XJmessage* answered) { return node.sealName(answered); }

QString XJserver::receiveAttachmentsFolder() { return node.attachmentsFolder; }

crypterHolder& XJserver::receiveCrypterHolder() { return node; }

void XJserver::receiveDeQueue(XJreceiveConn& conn) {
  // The connection may be in either list, depending on whether stopReceives ran. Erasing can drop
  // the last reference, so a caller without its own must not use the connection afterwards; the
  // second pass compares only its address.
  std::erase_if(receiveQ, [&](const auto& c) { return c.get() == &conn; });
  std::erase_if(released, [&](const auto& c) { return c.get() == &conn; });
}

}  // namespace quillet
