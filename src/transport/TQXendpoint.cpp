#include "transport/TQXendpoint.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/randomGetter.h"
#include "core/stringUtilities.h"
#include "transport/XJstuff.h"
#include "transport/listenerClient.h"

namespace quillet {

namespace {

// Labels only tell one connection's log lines from another's; they are not identifiers.
QString drawLabel() {
  static randomGetter labels;
  return stringUtilities::doubleToString(labels.getRandom(1000, 0));
}

int32_t clampToInt32(qint64 n) { return static_cast<int32_t>(std::clamp<qint64>(n, 0, INT32_MAX)); }

}  // namespace

int32_t TQXendpoint::errorCodeFor(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
      return peerClosedCode;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::SocketAddressNotAvailableError:
      return unreachableCode;
    case QAbstractSocket::AddressInUseError:
      return addressInUseCode;
    default:
      return socketFaultCode;
  }
}

std::shared_ptr<TQXendpoint> TQXendpoint::make(endpointClient* client, const QString& address,
                                               int32_t port) {
  std::shared_ptr<TQXendpoint> e(new TQXendpoint(client, nullptr, std::make_unique<QTcpSocket>()));
  e->remoteAddress = address;
  e->remotePort = port;
  return e;
}

std::shared_ptr<TQXendpoint> TQXendpoint::makeAccepted(listenerClient* owner,
                                                       std::unique_ptr<QTcpSocket> socket,
                                                       std::chrono::milliseconds idleLimit,
                                                       std::chrono::milliseconds openerLimit) {
  socket->setParent(nullptr);
  std::shared_ptr<TQXendpoint> e(new TQXendpoint(nullptr, owner, std::move(socket)));
  e->acceptedAt = std::chrono::steady_clock::now();
  e->idleLimit = std::max(idleLimit, std::chrono::milliseconds(1));
  e->countedAtTick = e->bytesArrived();
  e->progressTimer.setInterval(std::min(e->idleLimit, progressWindow));
  QObject::connect(&e->progressTimer, &QTimer::timeout,
                   betaStuff::guardedSlot([raw = e.get()] { raw->progressCheck(); }));
  e->progressTimer.start();
  e->openerTimer.setSingleShot(true);
  e->openerTimer.setInterval(openerLimit);
  QObject::connect(&e->openerTimer, &QTimer::timeout,
                   betaStuff::guardedSlot([raw = e.get()] { raw->openerExpired(); }));
  e->openerTimer.start();
  return e;
}

TQXendpoint::TQXendpoint(endpointClient* c, listenerClient* owner, std::unique_ptr<QTcpSocket> s)
    : label(drawLabel()), client(c), myListener(owner), socket(std::move(s)) {
  socket->setReadBufferSize(readBufferLimit);
  // Peers are on the office's own network: a proxy the desktop names for the web is never the
  // way to them, and asking the desktop for one costs each connection a look-up.
  socket->setProxy(QNetworkProxy::NoProxy);
  wire();
}

TQXendpoint::~TQXendpoint() {
  progressTimer.stop();
  openerTimer.stop();
  // The last holder may let go from inside one of this socket's own signals, so the socket is
  // silenced and closed now but deleted only once control is back in the event loop.
  socket->disconnect();
  if (socket->state() != QAbstractSocket::UnconnectedState) socket->abort();
  socket.release()->deleteLater();
}

void TQXendpoint::wire() {
  QTcpSocket* s = socket.get();
  QObject::connect(s, &QTcpSocket::connected, [this] { Event_Connected(); });
  QObject::connect(s, &QTcpSocket::readyRead, [this] { Event_DataAvailable(); });
  QObject::connect(s, &QTcpSocket::bytesWritten, [this](qint64 n) {
    auto keep = weak_from_this().lock();
    Event_SendProgress(n);
    if (!ended && socket->bytesToWrite() == 0) Event_SendComplete();
  });
  QObject::connect(s, &QTcpSocket::errorOccurred,
                   [this](QAbstractSocket::SocketError error) { Event_Error(error); });
  // An orderly end that this side asked for brings no error, only this signal; it may come
  // from inside closeConnection itself, so it is reported once control is back in the loop.
  QObject::connect(s, &QTcpSocket::disconnected, [this] {
    if (ended) return;
    QTimer::singleShot(0, socket.get(), [w = weak_from_this()] {
      if (auto self = w.lock()) self->reportEnd(peerClosedCode);
    });
  });
}

QString TQXendpoint::addressText(const QHostAddress& address) {
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4).toString() : address.toString();
}

QByteArray TQXendpoint::Read(int32_t count) {
  QByteArray bytes = socket->read(std::max<int32_t>(count, 0));
  bytesTaken += bytes.size();
  return bytes;
}

QByteArray TQXendpoint::ReadAll() {
  QByteArray bytes = socket->readAll();
  bytesTaken += bytes.size();
  return bytes;
}

int64_t TQXendpoint::readInto(char* data, int64_t count) {
  const qint64 got = std::max<qint64>(socket->read(data, std::max<int64_t>(count, 0)), 0);
  bytesTaken += got;
  return got;
}

void TQXendpoint::dowrite(const QByteArray& data) {
  if (!ended) socket->write(data);
}

void TQXendpoint::flushOutput() {
  if (!ended && socket->state() == QAbstractSocket::ConnectedState) socket->flush();
}

void TQXendpoint::open() {
  if (ended || myListener || socket->state() != QAbstractSocket::UnconnectedState) return;
  const QHostAddress address(remoteAddress);
  if (address.isNull() || remotePort < 1 || remotePort > 65535) {
    // Peers are known by address only; a name is never looked up, so it cannot reach a
    // resolver. The failure is reported as an unreachable peer, after open has returned.
    QTimer::singleShot(0, socket.get(), [w = weak_from_this()] {
      if (auto self = w.lock()) self->Event_Error(QAbstractSocket::HostNotFoundError);
    });
    return;
  }
  socket->connectToHost(address, static_cast<quint16>(remotePort));
}

QString TQXendpoint::getPrintableAddress() { return getAddress(); }

int32_t TQXendpoint::getSpaceInOutputBuffer() { return getMaxSendSize(); }

int32_t TQXendpoint::getAvailableDataLength() { return clampToInt32(socket->bytesAvailable()); }

void TQXendpoint::closeConnection() {
  if (ended || socket->state() != QAbstractSocket::ConnectedState) return;
  closing = true;
  socket->disconnectFromHost();
}

void TQXendpoint::setClient(endpointClient* newClient) { client = newClient; }

QString TQXendpoint::getAddress() {
  return betaStuff::guarded(
      betaStuff::failWith(QString()),
      [&]() -> QString {
        const QHostAddress peer = socket->peerAddress();
        if (!peer.isNull()) return addressText(peer);
        return remoteAddress;
      },
      label);
}

int32_t TQXendpoint::getMaxSendSize() { return maxSendSize; }

void TQXendpoint::abortConnection() {
  // The caller ends the exchange itself, so no event follows.
  ended = true;
  progressTimer.stop();
  openerTimer.stop();
  socket->abort();
}

void TQXendpoint::openerComplete() {
  openerDone = true;
  openerTimer.stop();
}

qint64 TQXendpoint::bytesArrived() const { return bytesTaken + socket->bytesAvailable(); }

TQXendpoint::standing TQXendpoint::progress() const {
  standing s;
  s.openerDone = openerDone;
  s.stalled = windowsWithoutProgress > 0;
  s.waitsOnUs = socket->bytesAvailable() > 0;
  s.answered = bytesSent > 0 || socket->bytesToWrite() > 0;
  s.recentBytesPerSecond = lastWindowRate;
  s.since = acceptedAt;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - acceptedAt).count();
  s.bytesPerSecond = double(bytesArrived() + bytesSent) / std::max(seconds, 0.001);
  return s;
}

void TQXendpoint::progressCheck() {
  if (ended) return;
  const qint64 counted = bytesArrived() + bytesSent;
  const qint64 moved = counted - countedAtTick;
  countedAtTick = counted;
  const qint64 windowMs = progressTimer.interval();
  lastWindowRate = double(moved) * 1000.0 / double(std::max<qint64>(windowMs, 1));
  if (moved >= std::max<qint64>(1, minimumBytesPerSecond * windowMs / 1000)) {
    windowsWithoutProgress = 0;
    return;
  }
  // Counted in whole windows, so that a timer a little early never cuts the limit short.
  const qint64 windows = std::max<qint64>(1, (qint64(idleLimit.count()) + windowMs - 1) / windowMs);
  if (++windowsWithoutProgress < windows) return;
  closeAtLimit("no progress from " + getAddress() + " for " +
               stringUtilities::integerToString(static_cast<int32_t>(idleLimit.count() / 1000)) +
               " s; closed");
}

void TQXendpoint::openerExpired() {
  if (ended || openerDone) return;
  auto keep = weak_from_this().lock();
  // Bytes the loop has not handed over yet are the program's delay, not the peer's: they are
  // read first.
  if (socket->bytesAvailable() > 0 && client) Event_DataAvailable();
  if (ended || openerDone) return;
  closeAtLimit(
      "no opener from " + getAddress() + " within " +
      stringUtilities::integerToString(static_cast<int32_t>(openerTimer.interval() / 1000)) +
      " s; closed");
}

void TQXendpoint::closeAtLimit(const QString& why) {
  if (ended) return;
  auto keep = weak_from_this().lock();
  XJstuff::XJNlog(5, label + " TQXendpoint:limit", why);
  reportEnd(errorCodeFor(QAbstractSocket::SocketTimeoutError));
  socket->abort();
}

void TQXendpoint::Event_SendProgress(qint64 written) {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        bytesSent += written;
        if (client)
          client->endpointSendProgress(clampToInt32(written), clampToInt32(socket->bytesToWrite()));
      },
      label);
}

void TQXendpoint::Event_SendComplete() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        if (client) client->endpointSendComplete(*this);
      },
      label);
}

void TQXendpoint::Event_Error(QAbstractSocket::SocketError error) {
  reportEnd(errorCodeFor(error));
}

void TQXendpoint::reportEnd(int32_t code) {
  if (ended) return;
  ended = true;
  progressTimer.stop();
  openerTimer.stop();
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        // The peer's last bytes (a reply, the end of a message) are offered before the end.
        if (socket->bytesAvailable() >= 1 && client) client->endpointDataAvailable(*this);
        if (code == peerClosedCode) {
          if (client)
            client->endpointDisconnected(*this);
          else
            XJstuff::XJNlog(6, label + " TQXendpoint:error",
                            "disconnected from " + getAddress() + " with nil client");
          return;
        }
        XJstuff::XJNlog(6, label + " TQXendpoint:error",
                        "lastErrorCode = " + stringUtilities::integerToString(code));
        if (client) client->endpointError(*this, code);
      },
      label);
}

void TQXendpoint::Event_DataAvailable() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        if (client)
          client->endpointDataAvailable(*this);
        else
          XJstuff::XJNlog(3, label + " TQXendpoint:dataAvailable",
                          "Data available with nil client!!!");
      },
      label);
}

void TQXendpoint::Event_Connected() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        const QString category = label + " TQXendpoint:connected";
        XJstuff::XJNlog(6, category, "connected to: " + getAddress());
        if (client)
          client->endpointConnected(*this);
        else
          XJstuff::XJNlog(3, category, "connected with nil client!!!");
      },
      label);
}

void TQXendpoint::announce() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        XJstuff::XJNlog(6, label + " TQXendpoint:connected",
                        "connection requested from: " + getAddress());
        if (myListener && keep) myListener->listenerNewConnection(keep);
        // A connection that waited for its slot may have brought its first bytes already; no new
        // signal tells of them.
        if (keep && socket->bytesAvailable() > 0)
          QTimer::singleShot(0, socket.get(), [w = weak_from_this()] {
            if (auto self = w.lock(); self && !self->ended) self->Event_DataAvailable();
          });
      },
      label);
}

}  // namespace quillet
