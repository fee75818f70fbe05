/*
 * Passes a scan's calls straight on to the node or the server and keeps no state of its own.
 * Bonjour and UDP are optional: one call tells whether the channel can be used, and the matching
 * start call does nothing without its handler.
 */
#include "app/appScanHost.h"

#include "directory/XJdestinationList.h"
#include "transport/UDPnotifier.h"
#include "transport/XJbonjourHandler.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"
#include "transport/XJstuff.h"

namespace quillet {

XJdestinationList& appScanHost::destinations() { return *node.destinations; }
QString appScanHost::myname() { return node.myname; }
QString appScanHost::version() { return node.version; }
QString appScanHost::myFlags() { return node.myFlags; }

void appScanHost::sendPing(const QString& address, int32_t batch, QString& label) {
  node.sendPing(address, batch, label);
}

int32_t appScanHost::batchCount(int32_t batch) { return node.batchCount(batch); }
void appScanHost::clearSendQueue(int32_t batch) { node.clearSendQueue(batch); }
QString appScanHost::getLocalIPaddress() { return server.getLocalIPaddress(); }
// The setting alone is not enough: with no handler made, the answer is still false.
bool appScanHost::useBonjour() { return server.useBonjour && server.bonjourHandler; }

void appScanHost::startBrowse() {
  if (server.bonjourHandler) server.bonjourHandler->startBrowse();
}

bool appScanHost::useUDP() { return server.useUDP && server.notifier; }

void appScanHost::sendHello() {
  if (server.notifier) server.notifier->sendHello();
}

// Shared by the whole process, not held per host or per scan.
void appScanHost::setBadLocalIP(bool bad) { XJstuff::XJNbadLocalIP = bad; }

}  // namespace quillet
