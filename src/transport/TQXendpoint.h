#pragma once
// One TCP connection over QTcpSocket, outgoing (made for a send connection) or accepted (made
// by TQXlistener for an incoming peer). It forwards every socket event to its client and adds
// nothing of the protocol. Always held by std::shared_ptr (use the `make` functions); the
// socket is closed when the last holder lets it go. Event-loop thread only.
//
// Safety at this level: the read buffer is bounded (readBufferLimit), so a peer that sends
// faster than we read is held back by TCP instead of filling memory; an accepted connection
// that makes no progress (no byte read or written) for its idle limit is aborted and reported
// as an error; addresses are never looked up by name.
#include <QAbstractSocket>
#include <QHostAddress>
#include <QTimer>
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

  // An outgoing endpoint to `address` (a literal IP address) and `port`; not connected yet.
  static std::shared_ptr<TQXendpoint> make(endpointClient* client, const QString& address,
                                           int32_t port);
  // An accepted endpoint over `socket` (taken over), made by TQXlistener; no client yet.
  static std::shared_ptr<TQXendpoint> makeAccepted(listenerClient* owner,
                                                   std::unique_ptr<QTcpSocket> socket,
                                                   std::chrono::milliseconds idleLimit);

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

  // True once the connection has ended (closed, failed or aborted).
  bool hasEnded() const { return ended; }
  // The peer's address in IPv4 form when it is one (an IPv4-mapped IPv6 address is unwrapped).
  static QString addressText(const QHostAddress& address);

  // Event handlers of the socket's signals.
  void Event_SendProgress(qint64 bytesSent);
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
  void progressMade();
  void idleExpired();

  endpointClient* client = nullptr;      // not owned
  listenerClient* myListener = nullptr;  // not owned; set only on an accepted endpoint
  std::unique_ptr<QTcpSocket> socket;
  QString remoteAddress;  // the address given for an outgoing endpoint
  int32_t remotePort = 0;
  bool ended = false;
  bool closing = false;  // closeConnection asked for the orderly end
  QTimer idleTimer;      // accepted endpoints only
};

}  // namespace quillet
