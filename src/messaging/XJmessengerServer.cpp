// The server role's class: construction, peer status reactions, the network scan and renames.
#include "messaging/XJmessengerServer.h"

#include <QTimer>

#include "core/ZQnetworking.h"
#include "core/betaStuff.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJroutingTable.h"
#include "transport/XJnetworkScanner.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"

namespace quillet {

using betaStuff::guarded;

// --- settingsDictionary ------------------------------------------------------------------

void XJmessengerServer::settingsDictionary::set(const QString& key, hash* store) {
  for (auto& entry : entries)
    if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
      entry.second = store;
      return;
    }
  entries.emplace_back(key, store);
}

bool XJmessengerServer::settingsDictionary::defined(const QString& key) const {
  for (const auto& entry : entries)
    if (entry.first.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

hash* XJmessengerServer::settingsDictionary::get(const QString& key) const {
  for (const auto& entry : entries)
    if (entry.first.compare(key, Qt::CaseInsensitive) == 0) return entry.second;
  return nullptr;
}

void XJmessengerServer::settingsDictionary::remove(const QString& key) {
  std::erase_if(entries, [&](const auto& entry) {
    return entry.first.compare(key, Qt::CaseInsensitive) == 0;
  });
}

// --- construction ------------------------------------------------------------------------

XJmessengerServer::XJmessengerServer(const QString& dataFolder, XJnode* node,
                                     XJmessengerClient* client, bool rebuild, const QString& folder,
                                     std::function<double()> now,
                                     std::function<void(int32_t)> rebuildProgress)
    : XJmessenger(dataFolder, node, client, rebuild, folder, std::move(now),
                  std::move(rebuildProgress)) {
  guarded([&] {
    maxHopCount = 5;
    myServerSettingsPushTimer = std::make_unique<serverSettingsPushTimer>(*this);
  });
}

XJmessengerServer::~XJmessengerServer() {
  // A scan still running goes with its timer and calls nobody back.
  scanner.reset();
  myServerSettingsPushTimer.reset();
}

bool XJmessengerServer::amServer() {
  return guarded(betaStuff::failWith(false),
                 [&] { return node && XJstuff::XJNhasNodeFlag(node->myFlags, u"s"); });
}

// --- peer status -------------------------------------------------------------------------

void XJmessengerServer::destinationStatusChanged(const QString& name, const QString& status) {
  guarded([&] {
    XJmessenger::destinationStatusChanged(name, status);
    XJdestinationList* directory = node ? node->destinations.get() : nullptr;
    if (!directory) return;
    auto dest = directory->getDestination(name);
    // Only a server that answered a ping of ours routes anything: what anyone else says of
    // itself changes no route.
    const bool isServer = dest && dest->isProvenServer();
    bool handled = false;
    if (name.compare(node->myname, Qt::CaseInsensitive) != 0 && isServer) {
      if (status == "2") {
        setServerDestStatusOff(name);
        directory->refreshStatusClients(QString());
      }
      reQueueSoon();
      handled = true;
    }
    if (status == "1" && !handled) queuePendingSoon(name);
    if (!amScanning && amServer()) sendEntireNameList(false, QString());
  });
}

void XJmessengerServer::destinationStatusRefresh(XJdestinationList& list, const QString& name) {
  guarded([&] {
    if (name.isEmpty()) return;
    auto dest = list.getDestination(name);
    const bool own = name.compare(node->myname, Qt::CaseInsensitive) == 0;
    // A server is asked for its list once it has answered a ping (it is then refreshed again):
    // a hello that only claims the flag brings no control mail.
    if (dest && dest->isProvenServer() && dest->isAvailable() && !own) {
      quillet::list one;
      one.append(name);
      sendControlMailReqSettings("ZQnameList+", one, QString());
      // It may now carry what waits for the peers it serves.
      reQueueSoon();
    }
    // A peer new to the directory comes with no change of status: mail written to it before it
    // was known would otherwise wait until it went off-line and came back.
    if (dest && dest->isAvailable() && !own) queuePendingSoon(name);
    if (!amScanning && amServer() && node && !node->changingName) sendEntireNameList(false, name);
  });
}

void XJmessengerServer::setServerDestStatusOff(const QString& serverName) {
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (!directory) return;
  for (int32_t i = 0; i < directory->len(); ++i) {
    auto dest = directory->nthValue(i).as<XJdestination>();
    if (dest && dest->getData("s").compare(serverName, Qt::CaseInsensitive) == 0)
      dest->TCPIPdest.available = false;
  }
}

// --- network scan ------------------------------------------------------------------------

void XJmessengerServer::scanNetwork() {
  guarded([&] {
    if (scanner || !scanHost) return;
    if (client) client->XJmessengerClientNetworkScanStarting();
    // Only the ranges the user configured are scanned, and only while scanning them is on.
    std::unique_ptr<Dictionary> addresses;
    int32_t timeout = 2;
    int32_t maxConnections = 50;
    if (networking) {
      if (networking->get("IPscanningActive").toBool())
        addresses = networking->getScanningRangesIPlist();
      timeout = networking->get("IPscanningTimeout").toInt();
      maxConnections = networking->get("IPscanningMaxConnections").toInt();
    }
    auto scan = std::make_shared<XJnetworkScanner>(*scanHost, this, std::move(addresses), timeout,
                                                   maxConnections);
    // A scan with nothing to wait for has already ended (and told us) inside its constructor.
    if (!scan->isFinished()) scanner = std::move(scan);
  });
}

void XJmessengerServer::XJnetworkScannerScanning() { amScanning = true; }

void XJmessengerServer::XJnetworkScannerFinished() {
  XJmessenger::XJnetworkScannerFinished();
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (directory) {
    const bool server = amServer();
    // A client asks only the servers it has itself seen; a server asks every server that is on.
    const list servers = directory->getProvenServers(true, node->myname);
    if (servers.len() > 0) sendControlMailReqSettings("ZQnameList+", servers, QString());
    if (server) sendEntireNameList(false, QString());
  }
  amScanning = false;
}

// --- renames -----------------------------------------------------------------------------

void XJmessengerServer::handleNameChange(const QString& oldName, const QString& newName,
                                         double date) {
  guarded([&] {
    if (date == 0) date = now();
    if (node) node->doChangeName(oldName, newName, date);
    // Held here: rewriting "routing" makes the application install a new table.
    if (std::shared_ptr<XJroutingTable> table = routingTable;
        table && table->serverNameChange(oldName, newName) && networking) {
      networking->set("routing", table->serialize());
      networking->save();
    }
    changeNameBasedSettings(oldName, newName);
    if (server) server->registerBonjour();
  });
}

void XJmessengerServer::changeNameBasedSettings(const QString&, const QString&) {}

void XJmessengerServer::sendSettings(const QString&, bool, bool, const list&) {}

}  // namespace quillet
