/*
 * Runs a scan as a numbered state machine: each timer firing adds one to the state, and the tests
 * in step then fall through from one stage to the next until one has something to wait for. States
 * 1 to 3 run at most once; 4 and 5 alternate, sending a batch and polling it, until no address is
 * left. From 6 on the scan finishes. The constructor makes the first step itself, before any timer
 * runs.
 */
#include "transport/XJnetworkScanner.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/IPutilities.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "directory/XJdestinationList.h"
#include "directory/destinationStuff.h"

namespace quillet {

namespace {
const QString kCategory = QStringLiteral("XJnetworkScanner");
}

XJnetworkScanner::XJnetworkScanner(networkScannerHost& host, XJnetworkScannerClient* client,
                                   std::unique_ptr<Dictionary> ipList, int32_t timeout,
                                   int32_t maxConnections, std::unique_ptr<scanStepTimer> timer,
                                   const tickClock& clock)
    : sender(host),
      clock(clock),
      timer(timer ? std::move(timer) : std::make_unique<scanStepQTimer>()),
      timeout(timeout),
      ipList(std::move(ipList)),
      client(client),
      // A batch of none would never empty the list and the scan would never end.
      maxConnections(std::max(maxConnections, 1)) {
  betaStuff::guarded([&] {
    if (client) client->XJnetworkScannerScanning();
    XJdestinationList& list = sender.destinations();
    // The reset comes before the own peer is entered; the other way round it would clear that
    // peer's mark too.
    list.reset();
    QString local = sender.getLocalIPaddress();
    sender.setBadLocalIP(local.isEmpty());
    if (local.isEmpty()) local = QStringLiteral("127.0.0.1");
    list.addTCPIP(sender.myname(), local, true, destinationStuff::XJNplatform(), sender.version(),
                  sender.myFlags(), true);
  });
  nextState();
}

XJnetworkScanner::~XJnetworkScanner() = default;

void XJnetworkScanner::nextState() {
  if (finished) return;
  betaStuff::guarded([&] { step(); });
}

void XJnetworkScanner::abortScan() {
  if (finished) return;
  // step adds one, and 7 matches no stage, so the call goes straight to finish.
  state = 6;
  nextState();
}

void XJnetworkScanner::step() {
  ++state;
  if (state == 1) {
    if (sender.useBonjour()) {
      log(kCategory, QStringLiteral("Starting Bonjour scan"));
      sender.startBrowse();
      myPeriod = 2000;
    } else {
      // Setting the number of a stage that is off lets the next test match in this same call, so
      // nothing is waited for.
      state = 2;
    }
  }
  if (state == 2) {
    if (sender.useUDP()) {
      log(kCategory, QStringLiteral("sending UDP hello"));
      sender.sendHello();
      myPeriod = 2000;
    } else {
      state = 3;
    }
  }
  if (state == 3) {
    if (!ipList) ipList = std::make_unique<Dictionary>();
    sender.destinations().getRecentIPList(*ipList);
    // In the order of the positions: the ranges first, then the unavailable peers.
    std::vector<std::pair<int32_t, QString>> order;
    for (qsizetype i = 0; i < ipList->Count(); ++i)
      order.emplace_back(ipList->ValueAt(i).toInt(), ipList->Key(i));
    // Stable, so that addresses with equal positions keep the order the dictionary gave them.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ip.clear();
    for (const auto& entry : order)
      if (IPutilities::parseIPAddress(entry.second)) ip << entry.second;
    myPeriod = 1000;
    // Falls into the next test: the first batch goes out without a pause.
    state = 4;
  }
  if (state == 4) {
    if (!ip.isEmpty()) {
      sendBatch();
    } else {
      state = 6;
    }
  }
  // With a timeout of 2 and silent peers, the polls 1 s and 2 s after a batch count up and set 4,
  // so that the next step polls again; the one at 3 s aborts it and sets 3, so that the next step
  // sends. With no address left the state stays 5, and the step after that finishes.
  if (state == 5) {
    const int32_t n = sender.batchCount(batchID);
    if (n > 0 && curSeconds < timeout) {
      ++curSeconds;
      state = 4;
    } else if (!ip.isEmpty()) {
      sender.clearSendQueue(batchID);
      curSeconds = 0;
      state = 3;
    }
  }
  if (state < 6) {
    timer->start(myPeriod, [this] { Event_Action(); });
  } else {
    finish();
  }
}

void XJnetworkScanner::sendBatch() {
  log(kCategory, QStringLiteral("starting IP scan batch"));
  const QString local = sender.getLocalIPaddress();
  // Batch numbers are never 0, which stands for sends outside any scan batch.
  batchID = std::max<int32_t>(1, static_cast<int32_t>(clock.ticks() & 0x7fffffff));
  for (int32_t count = maxConnections; !ip.isEmpty() && count > 0; --count) {
    const QString address = ip.takeFirst();
    if (address == local) continue;
    QString label;
    sender.sendPing(address, batchID, label);
    log(label + " " + kCategory, "scan " + address);
  }
}

void XJnetworkScanner::finish() {
  // Set before the client is told, so that nextState or abortScan called from its callback returns
  // at once.
  finished = true;
  log(kCategory, QStringLiteral("scan finished"));
  timer->stop();
  sender.destinations().saveSoon();
  // For the node, batch 0 means every send in its queue, so a scan that sent no batch must not
  // pass it on.
  if (batchID != 0) sender.clearSendQueue(batchID);
  if (client) client->XJnetworkScannerFinished();
}

void XJnetworkScanner::log(const QString& category, const QString& text) {
  if (auto* l = theApp().theLog) l->log(6, category, text);
}

}  // namespace quillet
