/*
 * Turns the instances a browse reports into paced resolves and hands the good answers to `sender`.
 * A name enters `queue` through startLookup, pace() moves it into `lookup` with a deadline, and
 * its answer comes back through checkLookup. The ended lookup is still on the call stack at that
 * moment, so lookupEnded only arms paceTimer and a later pace() destroys it from the event loop.
 * The registrar and the browser come from `factory`, and close() ends both, whether called
 * directly or by the destructor.
 */
#include "transport/XJbonjourHandler.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "transport/avahiConnection.h"
#include "transport/bonjourLog.h"

namespace quillet {

namespace {
// Service names, like user names, compare without regard to letter case.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

XJbonjourHandler::XJbonjourHandler(bonjourHandlerClient& node)
    : XJbonjourHandler(node, std::make_unique<avahiConnection>()) {}

XJbonjourHandler::XJbonjourHandler(bonjourHandlerClient& node,
                                   std::unique_ptr<bonjourFactory> factory, int clearPeriod)
    : sender(node), factory(std::move(factory)) {
  paceTimer.setSingleShot(true);
  QObject::connect(&paceTimer, &QTimer::timeout, betaStuff::guardedSlot([this] { pace(); }));
  // Without a daemon `registrar` stays null, which register_ and close test for, and no timer is
  // started.
  if (!this->factory->available()) return;
  registrar = this->factory->makeRegistrar();
  register_();
  browseLater();
  QObject::connect(&myTimerClearLookups, &QTimer::timeout,
                   betaStuff::guardedSlot([this] { clearLookups(true); }));
  myTimerClearLookups.start(clearPeriod);
}

XJbonjourHandler::~XJbonjourHandler() { close(); }

void XJbonjourHandler::startLookup(const QString& name, const QString& type,
                                   const QString& domain) {
  if (isQueued(name)) return;
  queue.push_back({name, type, domain});
  pace();
}

bool XJbonjourHandler::isQueued(const QString& name) const {
  // A lookup that has ended but is not yet released still counts, so its name cannot be queued
  // again until it has left `lookup`.
  return std::any_of(queue.begin(), queue.end(),
                     [&](const pending& p) { return sameName(p.name, name); }) ||
         std::any_of(lookup.begin(), lookup.end(),
                     [&](const running& r) { return sameName(r.lookup->getName(), name); });
}

void XJbonjourHandler::clearLookups(bool all) {
  if (all)
    lookup.clear();
  else
    std::erase_if(lookup, [](const running& r) { return r.lookup->getDone(); });
  // Room was made: the next ones may start, outside whatever event called.
  if (!queue.empty()) paceTimer.start(0);
}

void XJbonjourHandler::lookupEnded() { paceTimer.start(0); }

void XJbonjourHandler::pace() {
  std::erase_if(lookup,
                [](const running& r) { return r.lookup->getDone() || r.deadline.hasExpired(); });
  while (lookup.size() < maxResolving && !queue.empty() && factory->available()) {
    const pending next = queue.front();
    queue.pop_front();
    if (sender.bonjourPeerAvailable(next.name)) continue;
    std::unique_ptr<bonjourLookup> l = factory->makeLookup(*this);
    // A resolve that does not start is dropped without a retry and takes up no place, so the loop
    // goes on to the next name.
    if (!l->lookup(0, next.name, next.type, next.domain)) continue;
    l->setName(next.name);
    lookup.push_back({std::move(l), QDeadlineTimer(resolveTimeLimit)});
  }
  if (lookup.empty()) return;
  // The timer wakes at the nearest deadline: with 12000 and 300 ms left it runs for 300 ms, and
  // that pace() gives the silent lookup's place to a waiting name.
  qint64 soonest = lookup.front().deadline.remainingTime();
  for (const running& r : lookup) soonest = std::min(soonest, r.deadline.remainingTime());
  paceTimer.start(int(std::max<qint64>(soonest, 0)));
}

std::vector<bonjourLookup*> XJbonjourHandler::lookups() const {
  std::vector<bonjourLookup*> result;
  for (const running& r : lookup) result.push_back(r.lookup.get());
  return result;
}

QStringList XJbonjourHandler::waiting() const {
  QStringList names;
  for (const pending& p : queue) names << p.name;
  return names;
}

void XJbonjourHandler::startBrowse() { startBrowse(QString::fromLatin1(serviceType), domain); }

void XJbonjourHandler::browseLater() {
  // With no peer known the spread is 0, with one it is 3000 ms, and from 100 on it stays at 300000
  // ms. The product is taken in 64 bits because an int would overflow beyond some 715000 peers.
  const int spread = int(std::min<int64_t>(
      maxBrowseDelay, int64_t{browseDelayPerPeer} * std::max(0, sender.bonjourPeersAvailable())));
  if (spread <= 0) {
    startBrowse();
    return;
  }
  browseTimer.setSingleShot(true);
  // A scan may have browsed meanwhile; that browse stands.
  QObject::connect(&browseTimer, &QTimer::timeout, betaStuff::guardedSlot([this] {
    if (!theBrowser) startBrowse();
  }));
  // bounded() leaves out its upper end, so the + 1 makes the full spread a possible wait.
  browseTimer.start(QRandomGenerator::global()->bounded(spread + 1));
}

bool XJbonjourHandler::usable() const {
  return factory->available() && (theBrowser || browseTimer.isActive());
}

void XJbonjourHandler::startBrowse(const QString& type, const QString& domain) {
  if (!factory->available()) return;
  std::unique_ptr<bonjourBrowser> b = factory->makeBrowser(*this);
  if (!b->browse(type, domain)) {
    bonjourLog(3, "Failed to init browser for " + type);
    return;
  }
  // The assignment destroys the old browse only now that the new one has started, so there is no
  // gap between them.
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
  if (!sameName(answer.getName(), packet.name)) {
    bonjourLog(3, "name mismatch: " + logger::peerText(answer.getName()) + " and " + packet.name +
                      " from: " + logger::peerText(ip));
    return;
  }
  // A service on another port is ignored without a log line.
  if (answer.getThePort() != sender.bonjourPort()) return;
  sender.bonjourPeerFound(packet, ip);
}

void XJbonjourHandler::setUnavailable(const QString& name) {
  // A service name is peer input like any other name.
  if (!nameRules::isValidUserName(name)) return;
  // What a resolve of a service that is gone would tell is out of date.
  std::erase_if(queue, [&](const pending& p) { return sameName(p.name, name); });
  // Destroying the running lookup keeps a late answer from reporting the peer as found after
  // bonjourPeerGone.
  std::erase_if(lookup, [&](const running& r) { return sameName(r.lookup->getName(), name); });
  sender.bonjourPeerGone(name);
}

void XJbonjourHandler::close() {
  myTimerClearLookups.stop();
  paceTimer.stop();
  browseTimer.stop();
  // The browse ends before the queue is cleared, so that it can add no more names. The registrar
  // object is kept, so a second close(), such as the destructor's, just calls its Close again.
  theBrowser.reset();
  queue.clear();
  lookup.clear();
  if (registrar) registrar->Close();
  registered = false;
}

}  // namespace quillet
