#pragma once
// For tests only: a peer elsewhere that sends one message's wire form from a thread of its own,
// so that it reads its answer whatever the receiving program's loop is doing (a window's nested
// loop included), and keeps the answer.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>
#include <atomic>
#include <thread>

#include "messages/XJmessage.h"

namespace quillet {

class threadPeer {
 public:
  threadPeer(const QString& ip, int32_t port, const QByteArray& wire) {
    thread = std::thread([this, ip, port, wire] {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress(ip), quint16(port));
      if (!socket.waitForConnected(5000)) return;
      socket.write(wire);
      socket.waitForBytesWritten(5000);
      QByteArray got;
      QDeadlineTimer deadline(10000);
      while (!got.endsWith(".\r\n") && !deadline.hasExpired() &&
             socket.waitForReadyRead(int(deadline.remainingTime())))
        got += socket.readAll();
      reply = got;
      answered = true;
    });
  }
  ~threadPeer() { thread.join(); }
  threadPeer(const threadPeer&) = delete;
  threadPeer& operator=(const threadPeer&) = delete;

  std::atomic<bool> answered{false};
  QByteArray reply;  // read once `answered`

 private:
  std::thread thread;
};

// What a peer sends for `message`, plain.
inline QByteArray wireOf(XJmessage& message) {
  QByteArray bytes;
  const auto chunks = message.buildEncodedMessage("linux", false);
  for (const encodedChunk& chunk : *chunks) bytes += chunk.text;
  return bytes;
}

}  // namespace quillet
