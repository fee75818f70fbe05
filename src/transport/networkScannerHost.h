#pragma once
// What a network scan uses of the node, the server and the networking module. The application
// implements it over those three; tests use a fake. The scanner calls nothing else, so it can
// reach no address but the ones it is given and the ones the destination list records.
#include <QString>
#include <cstdint>

namespace quillet {

class XJdestinationList;

class networkScannerHost {
 public:
  virtual ~networkScannerHost() = default;

  // --- the node ---
  // Not owned; never null while a scan runs.
  virtual XJdestinationList& destinations() = 0;
  virtual QString myname() = 0;
  virtual QString version() = 0;
  virtual QString myFlags() = 0;
  // Pings `address` on the node's port as part of batch `batch` and gives back the label of the
  // ping's send connection.
  virtual void sendPing(const QString& address, int32_t batch, QString& label) = 0;
  // The connections of batch `batch` still in the send queue.
  virtual int32_t batchCount(int32_t batch) = 0;
  // Aborts the connections of batch `batch` still in the send queue.
  virtual void clearSendQueue(int32_t batch) = 0;

  // --- the server ---
  // The machine's own IPv4 address, or the empty text when it knows none.
  virtual QString getLocalIPaddress() = 0;
  // Service discovery is on and the server has its handler.
  virtual bool useBonjour() = 0;
  // Restarts the service-discovery browse.
  virtual void startBrowse() = 0;
  // UDP discovery is on and the server has its notifier.
  virtual bool useUDP() = 0;
  // Broadcasts the UDP hello.
  virtual void sendHello() = 0;

  // --- the networking module ---
  // Whether the last scan found no local address (the server then waits longer to restart).
  virtual void setBadLocalIP(bool bad) = 0;
};

}  // namespace quillet
