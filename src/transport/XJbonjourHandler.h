#pragma once
// DNS Service Discovery of the peers. The handler registers the local peer's service (type
// "_vqx-xj5._tcp.", named after the user, on the listening port, with the hello packet as its
// TXT record), browses for the services of the others, resolves each instance that appears and
// hands a good answer to the destination list as an available peer; an instance that goes
// away makes its peer unavailable.
//
// The server makes the handler after the first scan (whatever the setting "useBonjour" says) and
// closes it when it stops listening or the setting is turned off; from construction to `close`
// the handler is registered and browsing.
// When this machine's DNS-SD client cannot be used (no daemon reachable) the client logs that
// once and the handler does nothing at all: it neither registers nor browses, `browser` stays
// null (which tells the server to turn DNS-SD off) and later calls are quiet.
//
// Resolving is the costly part of DNS-SD: every resolve makes this machine's daemon query the
// network, and every daemon on the network reads each query. In an office that starts at once a
// browse reports every peer within moments, so resolves are paced: at most maxResolving run at a
// time and the others wait their turn, first come first served; a name already waiting or being
// resolved is not queued twice, and a name that goes away leaves the queue. When its turn comes,
// a name that the node already lists as available (it was heard from by a hello, a ping or a
// message) is not resolved, because the resolve could tell nothing new. A lookup is released as
// soon as it has answered or failed, so that the daemon stops watching its records, or when it
// has run for resolveTimeLimit without an answer.
//
// Browsing has a cost of the same kind: every browse query carries the services its querier
// already knows, and every daemon on the network reads each of those, so browses that start
// together in a large office load every daemon at once. The browse therefore starts after a
// random wait within browseDelayPerPeer for each peer already listed as available (at most
// maxBrowseDelay): at once where none is known, and spread out where hellos have found many. A
// browse query costs each daemon some 45 microseconds for every service it names, and a browse
// sends half a dozen in its first minute: in an office of 100 that is some 30 ms of every
// daemon's time for each browse that starts. Spread over five minutes rather than two, the
// browses of such an office leave the daemons a small share of each machine.
//
// Event-loop thread only. Every answer is peer input: an answer is used only when its TXT record
// is a valid hello packet naming the service's own name and its port is the node's port.
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "transport/bonjourFactory.h"
#include "transport/bonjourHandlerClient.h"

namespace quillet {

class XJbonjourHandler {
 public:
  static constexpr char serviceType[] = "_vqx-xj5._tcp.";
  static constexpr int clearLookupsPeriod = 300000;  // ms
  static constexpr size_t maxResolving = 4;
  static constexpr int defaultResolveTimeLimit = 20000;  // ms; the daemon gives up after 5 s
  static constexpr int browseDelayPerPeer = 3000;        // ms
  static constexpr int maxBrowseDelay = 300000;          // ms

  // Over this machine's DNS-SD client (avahiConnection).
  explicit XJbonjourHandler(bonjourHandlerClient& node);
  // Over `factory`; `clearPeriod` is the period of the timer that releases every lookup.
  XJbonjourHandler(bonjourHandlerClient& node, std::unique_ptr<bonjourFactory> factory,
                   int clearPeriod = clearLookupsPeriod);
  ~XJbonjourHandler();
  XJbonjourHandler(const XJbonjourHandler&) = delete;
  XJbonjourHandler& operator=(const XJbonjourHandler&) = delete;

  // Resolves one instance that a browse reported, in its turn.
  void startLookup(const QString& name, const QString& type, const QString& domain);
  // Releases the lookups that have answered, or all of them.
  void clearLookups(bool all);
  // A lookup has answered or failed: it is released, and the next one started, once the event
  // that told it is over.
  void lookupEnded();
  // Browses for our type afresh: each new browse reports again every instance present, so each
  // scan resolves every peer again. A browse that fails to start leaves the running one.
  void startBrowse();
  // Registers, or registers again with the node's current name, port and hello packet.
  void register_();
  // Tests an answer and hands a good one to the destination list.
  void checkLookup(bonjourLookup& answer);
  // The service `name` went away.
  void setUnavailable(const QString& name);
  // Stops the browse, releases every lookup and withdraws the registration.
  void close();

  // The browse now running, or null.
  bonjourBrowser* browser() const { return theBrowser.get(); }
  // Whether DNS-SD serves here: a daemon was reached, and the browse runs or waits to start.
  bool usable() const;
  // The browse waits to start (browseLater).
  bool browseWaiting() const { return browseTimer.isActive(); }
  // The lookups started and not yet released, in the order of starting.
  std::vector<bonjourLookup*> lookups() const;
  // The names waiting for their turn to be resolved, first the next.
  QStringList waiting() const;
  bool registered = false;                         // the result of the last registration
  int resolveTimeLimit = defaultResolveTimeLimit;  // ms

 private:
  struct pending {
    QString name, type, domain;
  };
  struct running {
    std::unique_ptr<bonjourLookup> lookup;
    QDeadlineTimer deadline;
  };

  void startBrowse(const QString& type, const QString& domain);
  // Starts the first browse now or after the wait described above.
  void browseLater();
  // Releases what has ended, starts waiting lookups while there is room, and sets the timer for
  // the next deadline.
  void pace();
  bool isQueued(const QString& name) const;

  bonjourHandlerClient& sender;
  QString domain;  // always empty: the default domains
  // Declared first so that it outlives everything it made.
  std::unique_ptr<bonjourFactory> factory;
  std::unique_ptr<bonjourRegistrar> registrar;
  std::unique_ptr<bonjourBrowser> theBrowser;
  std::vector<running> lookup;
  std::deque<pending> queue;
  QTimer myTimerClearLookups;
  QTimer paceTimer;    // single shot
  QTimer browseTimer;  // single shot
};

}  // namespace quillet
