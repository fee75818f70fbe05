// One peer of the network-scan lab test, run inside a lab namespace:
//   scannerLabPeer serve NAME ADDRESS PORT SECONDS
//     a node and server listening on ADDRESS:PORT for SECONDS, answering pings;
//   scannerLabPeer scan NAME ADDRESS PORT PREFIX SECONDS
//     a node and server on ADDRESS:PORT that scan PREFIX.1 to PREFIX.254 once, then print
//     "found NAME" for every peer other than itself that the scan found available.
// Exits 0 on success, 1 when the scan did not end in time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/Dictionary.h"
#include "core/list.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "transport/XJnetworkScanner.h"
#include "transport/XJnetworkScannerClient.h"
#include "transport/XJnode.h"
#include "transport/XJnodeClient.h"
#include "transport/XJnodeParameters.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"
#include "transport/lab/labToolUsage.h"
#include "transport/networkScannerHost.h"
#include "transport/nodeFolderSupport.h"

using namespace quillet;

namespace {

// The scanner's view of a node and its server.
struct scanHost : networkScannerHost, XJnetworkScannerClient {
  scanHost(XJnode& n, XJserver& s) : node(n), server(s) {}
  XJdestinationList& destinations() override { return *node.destinations; }
  QString myname() override { return node.myname; }
  QString version() override { return node.version; }
  QString myFlags() override { return node.myFlags; }
  void sendPing(const QString& address, int32_t batch, QString& label) override {
    node.sendPing(address, batch, label);
  }
  int32_t batchCount(int32_t batch) override { return node.batchCount(batch); }
  void clearSendQueue(int32_t batch) override { node.clearSendQueue(batch); }
  QString getLocalIPaddress() override { return server.getLocalIPaddress(); }
  bool useBonjour() override { return false; }
  void startBrowse() override {}
  bool useUDP() override { return false; }
  void sendHello() override {}
  void setBadLocalIP(bool) override {}
  void XJnetworkScannerFinished() override { finished = true; }
  void XJnetworkScannerScanning() override {}
  XJnode& node;
  XJserver& server;
  bool finished = false;
};

void spinFor(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  constexpr const char* usage =
      "usage: scannerLabPeer serve NAME ADDRESS PORT SECONDS | scan NAME ADDRESS PORT PREFIX "
      "SECONDS\n";
  if (auto status = labToolUsage::check(argc, argv, usage)) return *status;
  const bool scan = args.size() == 7 && args[1] == "scan";
  if (!scan && !(args.size() == 6 && args[1] == "serve")) return labToolUsage::refuse("", usage);
  const QString name = args[2], address = args[3];
  const int32_t port = args[4].toInt();
  const int seconds = args.last().toInt();
  QTemporaryDir dir;
  XJstuff::XJNinitializeNetworking(nullptr);
  noCipherClient client;
  XJnode node(nodeParametersIn(name, dir.path(), port), &client);
  XJserver server(port, node, false, false, serverAddresses::loopback(address));
  server.startIPlistener();
  spinFor(2000, [&] { return server.listenerIP != nullptr; });
  std::printf("listening on %s:%d\n", qPrintable(address), port);
  std::fflush(stdout);
  int status = 0;
  if (!scan) {
    spinFor(seconds * 1000, [] { return false; });
  } else {
    scanHost host(node, server);
    auto ips = std::make_unique<Dictionary>();
    for (int i = 1; i <= 254; ++i) ips->set(args[5] + "." + QString::number(i), int32_t(i - 1));
    XJnetworkScanner scanner(host, &host, std::move(ips), 4, 300);
    spinFor(seconds * 1000, [&] { return host.finished; });
    if (!host.finished) {
      std::printf("scan did not finish in %d s\n", seconds);
      scanner.abortScan();
      status = 1;
    }
    list available;
    node.destinations->getAvailableList(available);
    for (int32_t i = 0; i < available.len(); ++i) {
      auto dest = available.get(i).as<XJdestination>();
      if (dest && dest->name != name) std::printf("found %s\n", qPrintable(dest->name));
    }
  }
  server.stopListening();
  node.close();
  return status;
}
