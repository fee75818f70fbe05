#pragma once
// One network scan: finds out which peers are on-line now by the three ways in turn, paced by a
// one-shot timer. First every known peer is marked unavailable and the own peer entered at its
// address; then
//   1. a service-discovery browse (when on), then 2000 ms;
//   2. a UDP hello (when on), then 2000 ms;
//   3. the addresses to ping: the given ones (the scanning ranges) in their order, then the
//      recorded addresses of peers still unavailable;
//   4. pings in batches of at most maxConnections (the local address is skipped but uses its
//      place), each batch polled once a second until its pings have finished or `timeout`
//      polls found some outstanding; those are aborted and the next batch starts a second
//      later;
// and at the end the destination list is saved and the client told. The scanner reads no
// answer itself: answers reach the destination list through the browse, the notifier and the
// pings' send connections.
//
// The scanner pings only the addresses it is given and those that the destination list records;
// anything that is not a dotted IPv4 address is passed over.
//
// One scanner makes one scan and is not reused. Event-loop thread only. The client hears
// XJnetworkScannerScanning first, from the constructor, and XJnetworkScannerFinished once, as
// the scanner's last act; a scan with nothing to wait for ends inside the constructor
// (isFinished tells). The client must not destroy the scanner from inside
// XJnetworkScannerFinished; it drops it afterwards (deleteLater or a queued call).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/Dictionary.h"
#include "core/tickClock.h"
#include "transport/XJnetworkScannerClient.h"
#include "transport/networkScannerHost.h"
#include "transport/scanStepTimer.h"

namespace quillet {

class XJnetworkScanner {
 public:
  // Starts the scan. `ipList` maps each address to scan to its place in the scan order (0, 1,
  // 2 ...), or is null when no ranges are scanned. `host` and `clock` must outlive the scanner;
  // `timer` defaults to a QTimer.
  XJnetworkScanner(networkScannerHost& host, XJnetworkScannerClient* client,
                   std::unique_ptr<Dictionary> ipList, int32_t timeout, int32_t maxConnections,
                   std::unique_ptr<scanStepTimer> timer = nullptr,
                   const tickClock& clock = tickClock::monotonic());
  ~XJnetworkScanner();
  XJnetworkScanner(const XJnetworkScanner&) = delete;
  XJnetworkScanner& operator=(const XJnetworkScanner&) = delete;

  // The timer's action.
  void Event_Action() { nextState(); }
  // Runs the next step or steps of the scan.
  void nextState();
  // Ends the scan now, through the same last step as a normal end: the batch out is aborted,
  // the list saved and the client told. Nothing once the scan has ended.
  void abortScan();

  bool isFinished() const { return finished; }
  // The pause before the next step, in milliseconds, while the timer waits.
  int32_t period() const { return myPeriod; }

 protected:
  void step();
  void sendBatch();
  void finish();
  void log(const QString& category, const QString& text);

  networkScannerHost& sender;  // the node, the server and the networking module
  const tickClock& clock;
  std::unique_ptr<scanStepTimer> timer;
  int32_t state = 0;
  int32_t timeout = 0;
  int32_t curSeconds = 0;
  int32_t batchID = 0;
  std::unique_ptr<Dictionary> ipList;
  XJnetworkScannerClient* client = nullptr;  // not owned
  QStringList ip;
  int32_t maxConnections = 0;
  int32_t myPeriod = 1000;
  bool finished = false;
};

}  // namespace quillet
