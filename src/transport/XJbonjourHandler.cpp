#include "transport/XJbonjourHandler.h"

#include "core/logger.h"
#include "core/nameRules.h"
#include "transport/avahiConnection.h"
#include "transport/bonjourLog.h"

namespace quillet {

XJbonjourHandler::XJbonjourHandler(bonjourHandlerClient& node)
    : XJbonjourHandler(node, std::make_unique<avahiConnection>()) {}

XJbonjourHandler::XJbonjourHandler(bonjourHandlerClient& node,
                                   std::unique_ptr<bonjourFactory> factory, int clearPeriod)
    : sender(node), factory(std::move(factory)) {
  if (!this->factory->available()) return;
  registrar = this->factory->makeRegistrar();
  register_();
  startBrowse();
  QObject::connect(&myTimerClearLookups, &QTimer::timeout, [this] { clearLookups(true); });
  myTimerClearLookups.start(clearPeriod);
}

XJbonjourHandler::~XJbonjourHandler() { close(); }

void XJbonjourHandler::startLookup(const QString& name, const QString& type,
                                   const QString& domain) {
  clearLookups(false);
  std::unique_ptr<bonjourLookup> l = factory->makeLookup(*this);
  if (!l->lookup(0, name, type, domain)) return;
  l->setName(name);
  lookup.push_back(std::move(l));
}

void XJbonjourHandler::clearLookups(bool all) {
  if (all) {
    lookup.clear();
    return;
  }
  std::erase_if(lookup, [](const std::unique_ptr<bonjourLookup>& l) { return l->getDone(); });
}

void XJbonjourHandler::startBrowse() { startBrowse(QString::fromLatin1(serviceType), domain); }

void XJbonjourHandler::startBrowse(const QString& type, const QString& domain) {
  if (!factory->available()) return;
  std::unique_ptr<bonjourBrowser> b = factory->makeBrowser(*this);
  if (!b->browse(type, domain)) {
    bonjourLog(3, "Failed to init browser for " + type);
    return;
  }
  theBrowser = std::move(b);
}

void XJbonjourHandler::register_() {
  if (!registrar || !factory->available()) return;
  registered = registrar->register_(sender.bonjourName(), domain, sender.bonjourPort(),
                                    sender.bonjourHelloPacket());
}

void XJbonjourHandler::checkLookup(bonjourLookup& answer) {
  const QString ip = answer.getTheIP();
  const helloPacket packet(answer.getTheTxtRecord());
  if (!packet.isValid) {
    bonjourLog(6, "invalid hello packet from " + logger::peerText(ip));
    return;
  }
  if (answer.getName().compare(packet.name, Qt::CaseInsensitive) != 0) {
    bonjourLog(3, "name mismatch: " + logger::peerText(answer.getName()) + " and " + packet.name +
                      " from: " + logger::peerText(ip));
    return;
  }
  if (answer.getThePort() != sender.bonjourPort()) return;
  sender.bonjourPeerFound(packet, ip);
}

void XJbonjourHandler::setUnavailable(const QString& name) {
  // A service name is peer input like any other name.
  if (!nameRules::isValidUserName(name)) return;
  sender.bonjourPeerGone(name);
}

void XJbonjourHandler::close() {
  myTimerClearLookups.stop();
  theBrowser.reset();
  lookup.clear();
  if (registrar) registrar->Close();
  registered = false;
}

}  // namespace quillet
