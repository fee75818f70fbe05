#pragma once
// The network scan's way to the node, the server and the networking module of the running
// program. The application object makes one over its node and server and gives it to the
// messenger; the scan reaches nothing else.
#include "transport/networkScannerHost.h"

namespace quillet {

class XJnode;
class XJserver;

class appScanHost : public networkScannerHost {
 public:
  // Neither is owned; both must outlive every scan.
  appScanHost(XJnode& node, XJserver& server) : node(node), server(server) {}

  XJdestinationList& destinations() override;
  QString myname() override;
  QString version() override;
  QString myFlags() override;
  void sendPing(const QString& address, int32_t batch, QString& label) override;
  int32_t batchCount(int32_t batch) override;
  void clearSendQueue(int32_t batch) override;
  QString getLocalIPaddress() override;
  bool useBonjour() override;
  void startBrowse() override;
  bool useUDP() override;
  void sendHello() override;
  void setBadLocalIP(bool bad) override;

 private:
  XJnode& node;
  XJserver& server;
};

}  // namespace quillet
