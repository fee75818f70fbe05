#pragma once
// One connection to one peer, as the peer protocol sees it. The protocol never touches a
// socket: it reads, writes and closes through this interface and hears of the connection's
// events through its `endpointClient`. Event-loop thread only.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace quillet {

class endpointClient;

class endpoint {
 public:
  virtual ~endpoint() = default;

  // Up to `count` bytes that have arrived, removed from the input; never blocks.
  virtual QByteArray Read(int32_t count) = 0;
  // Every byte that has arrived, removed from the input; may be empty.
  virtual QByteArray ReadAll() = 0;
  // Up to `count` bytes that have arrived, put at `data` and removed from the input, for a
  // reader that keeps its own buffer; how many (0 when none, never blocks).
  virtual int64_t readInto(char* data, int64_t count) = 0;
  // Queues `data` for sending; progress and completion reach the client.
  virtual void dowrite(const QByteArray& data) = 0;
  // Hands what is queued to the system now, as much as it takes without waiting, instead of at
  // the loop's next turn, where work queued meanwhile would run first.
  virtual void flushOutput() = 0;
  // Starts connecting; the outcome reaches the client (connected, or an error).
  virtual void open() = 0;
  // The peer's address for log lines.
  virtual QString getPrintableAddress() = 0;
  // How many bytes a writer may hand over at once.
  virtual int32_t getSpaceInOutputBuffer() = 0;
  // Bytes waiting to be read.
  virtual int32_t getAvailableDataLength() = 0;
  // Ends the connection in an orderly way; reported to the client as a close by the peer.
  virtual void closeConnection() = 0;
  // Sets the receiver of the events; null detaches it, after which events are only logged.
  virtual void setClient(endpointClient* client) = 0;
  // The peer's IP address.
  virtual QString getAddress() = 0;
  // The largest block a writer should hand over in one `dowrite`.
  virtual int32_t getMaxSendSize() = 0;
  // Ends the connection at once; unsent data is dropped.
  virtual void abortConnection() = 0;
  // The receiving side read the peer's opener (enciphered: its check block too); an accepted
  // connection that does not get that far in time is closed. Nothing by default.
  virtual void openerComplete() {}
};

}  // namespace quillet
