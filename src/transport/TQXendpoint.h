#pragma once
// One TCP connection over QTcpSocket, outgoing (made for a send connection) or accepted (made
// by TQXlistener for an incoming peer). It forwards every socket event to its client and adds
// nothing of the protocol. Always held by std::shared_ptr (use the `make` functions); the
// socket is closed when the last holder lets it go. Event-loop thread only.
//
// Safety at this level: the read buffer is bounded (readBufferLimit), so a peer that sends
// faster than we read is held back by TCP instead of filling memory; addresses are never looked
// up by name. An accepted connection is aborted, and reported as an error, when its opener is
// not complete (openerComplete) within its opener limit, and when it makes no progress for its
// idle limit. Progress is a rate, not a byte: a window of progressWindow (or the idle limit,
// when shorter) counts when the bytes that arrived and left in it come to minimumBytesPerSecond,
// which any peer on a LAN exceeds by far, so a peer trickling a byte now and then holds no slot.
// The listener reads standing() to pick the connection whose slot a newcomer takes when all are
// taken.
#include <QAbstractSocket>
#include <QHostAddress>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>

#include "transport/endpoint.h"
#include "transport/endpointClient.h"

class QTcpSocket;

namespace quillet {

class listenerClient;

class TQXendpoint : public endpoint, public std::enable_shared_from_this<TQXendpoint> {
 public:
  // The codes that reach endpointClient::endpointError and listenerClient::listenerError.
  static constexpr int32_t peerClosedCode = 102;   // the peer closed (or we closed)
  static constexpr int32_t unreachableCode = 103;  // refused, no route, bad address, no answer
  static constexpr int32_t addressInUseCode = 105;
  static constexpr int32_t socketFaultCode = 100;  // anything else the socket layer reports
  // The one table from the socket layer's errors to those codes.
  static int32_t errorCodeFor(QAbstractSocket::SocketError error);

  static constexpr int32_t maxSendSize = 128000;
  static constexpr qint64 readBufferLimit = 1024 * 1024;
  static constexpr std::chrono::milliseconds defaultIdleLimit{120000};
  static constexpr std::chrono::milliseconds defaultOpenerLimit{5000};
  static constexpr std::chrono::milliseconds progressWindow{5000};
  static constexpr qint64 minimumBytesPerSecond = 1024;

  // How far an accepted connection has come, for the choice of one to close.
  struct standing {
    bool openerDone = false;
    bool stalled = false;    // its last window made no progress
    bool waitsOnUs = false;  // bytes have arrived that the client has not read yet
    // Bytes have gone, or wait to go, to the peer: an accepted connection writes only its
    // answer, so its exchange is over and it ends within moments.
    bool answered = false;
    double bytesPerSecond = 0;        // arrived and sent, over its whole life
    double recentBytesPerSecond = 0;  // arrived and sent, over its last whole window (or 0)
    std::chrono::steady_clock::time_point since;  // accepted

    // The better of the two: a quick transfer that paused a moment, or that started slowly,
    // still shows its pace.
    double pace() const { return std::max(bytesPerSecond, recentBytesPerSecond); }
  };

  // An outgoing endpoint to `address` (a literal IP address) and `port`; not connected yet.
  static std::shared_ptr<TQXendpoint> make(endpointClient* client, const QString& address,
                                           int32_t port);
  // An accepted endpoint over `socket` (taken over), made by TQXlistener; no client yet.
  static std::shared_ptr<TQXendpoint> makeAccepted(listenerClient* owner,
                                                   std::unique_ptr<QTcpSocket> socket,
                                                   std::chrono::milliseconds idleLimit,
                                                   std::chrono::milliseconds openerLimit);

  ~TQXendpoint() override;
  TQXendpoint(const TQXendpoint&) = delete;
  TQXendpoint& operator=(const TQXendpoint&) = delete;

  QByteArray Read(int32_t count) override;
  QByteArray ReadAll() override;
  int64_t readInto(char* data, int64_t count) override;
  void dowrite(const QByteArray& data) override;
  void flushOutput() override;
  void open() override;
  QString getPrintableAddress() override;
  int32_t getSpaceInOutputBuffer() override;
  int32_t getAvailableDataLength() override;
  void closeConnection() override;
  void setClient(endpointClient* newClient) override;
  QString getAddress() override;
  int32_t getMaxSendSize() override;
  void abortConnection() override;
  void openerComplete() override;

  standing progress() const;
  // Closes the connection as the idle limit does, logging `why` (a level 5 line naming the
  // peer): reported to the client as an error, unsent data dropped.
  void closeAtLimit(const QString& why);

  // True once the connection has ended (closed, failed or aborted).
  bool hasEnded() const { return ended; }
  // The peer's address in IPv4 form when it is one (an IPv4-mapped IPv6 address is unwrapped).
  static QString addressText(const QHostAddress& address);

  // Event handlers of the socket's signals.
  void Event_SendProgress(qint64 written);
  void Event_SendComplete();
  void Event_Error(QAbstractSocket::SocketError error);
  void Event_DataAvailable();
  void Event_Connected();
  // The accepted endpoint's announcement to its listener's client.
  void announce();

  const QString label;

 private:
  TQXendpoint(endpointClient* client, listenerClient* owner, std::unique_ptr<QTcpSocket> socket);
  void wire();
  void reportEnd(int32_t code);
  void progressCheck();
  void openerExpired();
  qint64 bytesArrived() const;

  endpointClient* client = nullptr;      // not owned
  listenerClient* myListener = nullptr;  // not owned; set only on an accepted endpoint
  std::unique_ptr<QTcpSocket> socket;
  QString remoteAddress;  // the address given for an outgoing endpoint
  int32_t remotePort = 0;
  bool ended = false;
  bool closing = false;  // closeConnection asked for the orderly end
  // Accepted endpoints only.
  QTimer progressTimer;  // a tick each window
  QTimer openerTimer;
  std::chrono::milliseconds idleLimit{0};
  int32_t windowsWithoutProgress = 0;
  bool openerDone = false;
  std::chrono::steady_clock::time_point acceptedAt;
  qint64 bytesTaken = 0;      // read by the client
  qint64 bytesSent = 0;       // written to the peer
  qint64 countedAtTick = 0;   // arrived and sent, at the last tick
  double lastWindowRate = 0;  // bytes a second between the last two ticks
};

}  // namespace quillet
