#include "transport/TQXlistener.h"

#include <QHash>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <tuple>
#include <utility>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "transport/XJstuff.h"
#include "transport/listenerClient.h"

namespace quillet {

TQXlistener::TQXlistener(listenerClient* c, const QHostAddress& address, int32_t portNumber)
    : client(c), listenAddress(address), port(portNumber) {
  server.setListenBacklogSize(listenBacklog);
  // Peers call us straight, never through a proxy of the desktop's (see TQXendpoint).
  server.setProxy(QNetworkProxy::NoProxy);
  waitTimer.setInterval(std::chrono::milliseconds(25));
  QObject::connect(&waitTimer, &QTimer::timeout,
                   betaStuff::guardedSlot([this] { admitWaiting(); }));
  QObject::connect(&server, &QTcpServer::newConnection,
                   betaStuff::guardedSlot([this] { Event_AddSocket(); }));
  QObject::connect(&server, &QTcpServer::acceptError, [this](QAbstractSocket::SocketError e) {
    Event_Error(TQXendpoint::errorCodeFor(e));
  });
  startListening();
}

void TQXlistener::stop() {
  server.close();
  waitTimer.stop();
  waiting.clear();
}

void TQXlistener::startListening() {
  if (server.isListening()) server.close();
  const bool portOK = port >= 0 && port <= 65535;
  if (portOK && server.listen(listenAddress, static_cast<quint16>(port))) return;
  const int32_t code =
      portOK ? TQXendpoint::errorCodeFor(server.serverError()) : TQXendpoint::socketFaultCode;
  // Reported from the loop, so that the owner already holds the listener when it hears.
  QTimer::singleShot(0, &server, [this, code] { Event_Error(code); });
}

QString TQXlistener::getLocalIPaddress() {
  if (!server.isListening()) return {};
  const QHostAddress bound = server.serverAddress();
  if (bound == QHostAddress::Any || bound == QHostAddress::AnyIPv4 ||
      bound == QHostAddress::AnyIPv6)
    return destinationStuff::localIPv4().address;
  return TQXendpoint::addressText(bound);
}

void TQXlistener::starterGo() { startListening(); }

int32_t TQXlistener::getPort() const {
  return server.isListening() ? static_cast<int32_t>(server.serverPort()) : port;
}

void TQXlistener::prune() {
  std::erase_if(accepted, [](const slot& s) {
    auto e = s.endpoint.lock();
    return !e || e->hasEnded();
  });
}

int32_t TQXlistener::connectedCount() {
  prune();
  return static_cast<int32_t>(accepted.size());
}

bool TQXlistener::fits(const QString& from) const {
  if (static_cast<int32_t>(accepted.size()) >= MaximumSocketsConnected) return false;
  return acceptedFrom(from) < MaximumFromOneAddress;
}

qsizetype TQXlistener::waitingFrom(const QString& from) const {
  return std::count_if(waiting.begin(), waiting.end(),
                       [&](const waiter& w) { return w.from == from; });
}

bool TQXlistener::aWaiterFits() const {
  return std::any_of(waiting.begin(), waiting.end(), [&](const waiter& w) { return fits(w.from); });
}

qsizetype TQXlistener::acceptedFrom(const QString& from) const {
  return std::count_if(accepted.begin(), accepted.end(), [&](const slot& s) {
    auto e = s.endpoint.lock();
    return e && !e->hasEnded() && s.from == from;
  });
}

QHash<QString, qsizetype> TQXlistener::heldByAddress() const {
  QHash<QString, qsizetype> held;
  for (const waiter& w : waiting) ++held[w.from];
  for (const slot& s : accepted)
    if (auto e = s.endpoint.lock(); e && !e->hasEnded()) ++held[s.from];
  return held;
}

bool TQXlistener::recentlyTakenFrom(const QString& from) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = takenFrom.begin(); it != takenFrom.end();)
    it = now - it.value() >= waitLimit ? takenFrom.erase(it) : std::next(it);
  return takenFrom.contains(from);
}

bool TQXlistener::takeSlotFor(const QString& from, bool waitOver) {
  prune();
  if (static_cast<int32_t>(accepted.size()) < MaximumSocketsConnected) return false;
  QHash<QString, qsizetype> holding;
  for (const slot& s : accepted) ++holding[s.from];
  const qsizetype mine = holding.value(from);
  qsizetype most = 0;
  for (qsizetype n : holding) most = std::max(most, n);
  // Each address has its share: only one that holds fewer than the address holding the most
  // takes a slot, and it is one of that address's, however steady its rate.
  if (mine >= MaximumFromOneAddress || mine >= most) return false;
  const auto now = std::chrono::steady_clock::now();
  std::shared_ptr<TQXendpoint> victim;
  QString victimFrom;
  TQXendpoint::standing least;
  for (const slot& slot : accepted) {
    if (holding.value(slot.from) != most) continue;
    auto e = slot.endpoint.lock();
    if (!e || e->hasEnded()) continue;
    const TQXendpoint::standing s = e->progress();
    // Never one whose bytes wait for us (a busy program is not the peer's fault), nor one that
    // has not had the time to show anything; and before the newcomer's wait is over, only one
    // that holds its slot idle: its peer has sent no opener for heldUpAfter, or has not moved at
    // a LAN's pace over a whole wait and has no answer yet. One going at that pace keeps its slot
    // until the end of a newcomer's wait, however long it has held it.
    const auto held = now - s.since;
    if (held < evictionGrace || s.waitsOnUs) continue;
    const bool noOpener = !s.openerDone && held >= heldUpAfter;
    const bool slow =
        s.openerDone && !s.answered && held >= waitLimit && s.pace() < lanBytesPerSecond;
    if (!waitOver && !noOpener && !slow) continue;
    const bool less =
        !victim || std::tuple(s.openerDone, s.bytesPerSecond, s.since) <
                       std::tuple(least.openerDone, least.bytesPerSecond, least.since);
    if (less) {
      victim = e;
      victimFrom = slot.from;
      least = s;
    }
  }
  if (!victim) return false;
  takenFrom.insert(victimFrom, now);
  // How long it held its slot and at what pace, to tell a host's from a busy peer's.
  const double heldFor = std::chrono::duration<double>(now - least.since).count();
  victim->closeAtLimit("too many connections; closed the one from " + victim->getAddress() +
                       ", which made the least progress, for one from " + logger::peerText(from) +
                       " (held " + QString::number(heldFor, 'f', 1) + " s, " +
                       QString::number(qint64(least.pace())) + " bytes a second" +
                       (least.openerDone ? "" : ", no opener") + (waitOver ? ", wait over" : "") +
                       ")");
  prune();
  return static_cast<int32_t>(accepted.size()) < MaximumSocketsConnected;
}

bool TQXlistener::takePlaceFor(const QString& from) {
  const QHash<QString, qsizetype> held = heldByAddress();
  const qsizetype mine = held.value(from) + 1;
  // Among the addresses that have a waiter to give up.
  QString most;
  qsizetype mostHeld = 0;
  for (const waiter& w : waiting)
    if (held.value(w.from) > mostHeld) {
      most = w.from;
      mostHeld = held.value(w.from);
    }
  if (mostHeld <= mine) return false;
  auto last = std::find_if(waiting.rbegin(), waiting.rend(),
                           [&](const waiter& w) { return w.from == most; });
  std::unique_ptr<QTcpSocket> socket = std::move(last->socket);
  waiting.erase(std::next(last).base());
  refuse(std::move(socket), most);
  return true;
}

void TQXlistener::Event_AddSocket() {
  while (server.hasPendingConnections()) {
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    if (!socket) break;
    // Waiting connections are ours alone, so that they never outlive the listener's own ending.
    socket->setParent(nullptr);
    const QString from = TQXendpoint::addressText(socket->peerAddress());
    prune();
    // A free slot is taken at once, unless a waiting call could have it: the queue is served
    // first (under a flood of calls a slot that frees up would otherwise go to whoever calls
    // next). A slot that must be freed goes to whom the queue serves first, and only to a call
    // that has sent something, which a call just taken from the listener has not had the time to
    // show: it waits its turn.
    if (waitingFrom(from) == 0 && fits(from) && !aWaiterFits()) {
      admit(std::move(socket));
      continue;
    }
    if (waitingFrom(from) >= MaximumFromOneAddress ||
        (static_cast<int32_t>(waiting.size()) >= MaximumWaiting && !takePlaceFor(from))) {
      refuse(std::move(socket), from);
      continue;
    }
    socket->setReadBufferSize(waitingReadBuffer);
    waiting.push_back({std::move(socket), from, std::chrono::steady_clock::now()});
    if (!waitTimer.isActive()) waitTimer.start();
  }
  if (!waiting.empty()) admitWaiting();
}

void TQXlistener::admit(std::unique_ptr<QTcpSocket> socket) {
  auto e = TQXendpoint::makeAccepted(client, std::move(socket), idleLimit, openerLimit);
  accepted.push_back({e, e->getAddress()});
  e->announce();
}

void TQXlistener::admitWaiting() {
  // Waiters given up by their peers go first.
  for (auto it = waiting.begin(); it != waiting.end();) {
    if (it->socket->state() != QAbstractSocket::ConnectedState) {
      it->socket.release()->deleteLater();
      it = waiting.erase(it);
    } else {
      ++it;
    }
  }
  // Then one at a time, looked for afresh each time: admitting reaches the client, which may
  // call back in. Each round takes one waiter off the queue or ends the walk, so this ends.
  for (qsizetype round = 0, most = static_cast<qsizetype>(waiting.size()); round < most; ++round) {
    prune();
    const QHash<QString, qsizetype> held = heldByAddress();
    // Those that have sent something first (one that shows nothing would only hold its slot
    // idle), then those whose addresses hold the fewest, each address's in the order they came.
    const auto rank = [&](qsizetype i) {
      return std::pair(waiting[i].socket->bytesAvailable() == 0, held.value(waiting[i].from));
    };
    std::vector<qsizetype> order(waiting.size());
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return rank(a) < rank(b); });
    qsizetype chosen = -1;
    for (qsizetype i : order) {
      const QString& from = waiting[i].from;
      if (acceptedFrom(from) >= MaximumFromOneAddress) continue;
      if (fits(from)) {
        chosen = i;
        break;
      }
      // Every slot is taken: only a call that has sent something has a claim on one another
      // address holds. (Closing one for a call that shows nothing would only trade an idle
      // connection for another.) A call from an address that has just had one closed for a
      // newcomer waits its turn, so that one closure does not set off a chain of them. When the
      // first with a claim finds none to take, nobody else does either.
      if (waiting[i].socket->bytesAvailable() == 0 || recentlyTakenFrom(from)) continue;
      if (takeSlotFor(from, false)) chosen = i;
      break;
    }
    if (chosen < 0) break;
    waiter w = std::move(waiting[chosen]);
    waiting.erase(waiting.begin() + chosen);
    admit(std::move(w.socket));
  }
  // Then those that waited their time for a slot: one that has sent something takes the slot of
  // another address's connection rather than be refused, when its address holds fewer. One at a
  // time, looked for afresh, as above.
  const auto now = std::chrono::steady_clock::now();
  for (;;) {
    auto over = std::find_if(waiting.begin(), waiting.end(),
                             [&](const waiter& w) { return now - w.since >= waitLimit; });
    if (over == waiting.end()) break;
    waiter w = std::move(*over);
    waiting.erase(over);
    if (fits(w.from) || (w.socket->bytesAvailable() > 0 && takeSlotFor(w.from, true)))
      admit(std::move(w.socket));
    else
      refuse(std::move(w.socket), w.from);
  }
  if (waiting.empty()) waitTimer.stop();
}

void TQXlistener::refuse(std::unique_ptr<QTcpSocket> owned, const QString& from) {
  XJstuff::XJNlog(5, "TQXlistener",
                  "too many connections; closed the one from " + logger::peerText(from));
  // From here on the socket is let go through deleteLater; the server, its parent, takes it at
  // the latest.
  QTcpSocket* socket = owned.release();
  socket->setParent(&server);
  socket->write(QByteArray("- ") + tooManyConnections + "\r\n.\r\n");
  if (refusing >= MaximumRefusing) {
    socket->flush();
    socket->abort();
    socket->deleteLater();
    return;
  }
  ++refusing;
  socket->setReadBufferSize(64 * 1024);
  // The socket is the server's child: it goes with the listener at the latest, and then this
  // connection (whose context is the server) is already gone.
  QObject::connect(socket, &QObject::destroyed, &server, [this] { --refusing; });
  QObject::connect(socket, &QTcpSocket::readyRead, socket,
                   [socket] { socket->skip(socket->bytesAvailable()); });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
  QTimer::singleShot(refusalLinger, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
}

void TQXlistener::Event_Error(int32_t code) {
  betaStuff::guarded([&] {
    XJstuff::XJNlog(3, "TQXlistener", "error: " + stringUtilities::integerToString(code));
    if (client) client->listenerError(code, *this);
  });
}

}  // namespace quillet
