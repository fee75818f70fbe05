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
// Event-loop thread only. Every answer is peer input: an answer is used only when its TXT record
// is a valid hello packet naming the service's own name and its port is the node's port.
#include <QTimer>
#include <memory>
#include <vector>

#include "transport/bonjourFactory.h"
#include "transport/bonjourHandlerClient.h"

namespace quillet {

class XJbonjourHandler {
 public:
  static constexpr char serviceType[] = "_vqx-xj5._tcp.";
  static constexpr int clearLookupsPeriod = 300000;  // ms

  // Over this machine's DNS-SD client (avahiConnection).
  explicit XJbonjourHandler(bonjourHandlerClient& node);
  // Over `factory`; `clearPeriod` is the period of the timer that releases every lookup.
  XJbonjourHandler(bonjourHandlerClient& node, std::unique_ptr<bonjourFactory> factory,
                   int clearPeriod = clearLookupsPeriod);
  ~XJbonjourHandler();
  XJbonjourHandler(const XJbonjourHandler&) = delete;
  XJbonjourHandler& operator=(const XJbonjourHandler&) = delete;

  // Resolves one instance that a browse reported.
  void startLookup(const QString& name, const QString& type, const QString& domain);
  // Releases the lookups that have answered, or all of them.
  void clearLookups(bool all);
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
  // The lookups started and not yet released, in the order of starting.
  const std::vector<std::unique_ptr<bonjourLookup>>& lookups() const { return lookup; }
  bool registered = false;  // the result of the last registration

 private:
  void startBrowse(const QString& type, const QString& domain);

  bonjourHandlerClient& sender;
  QString domain;  // always empty: the default domains
  // Declared first so that it outlives everything it made.
  std::unique_ptr<bonjourFactory> factory;
  std::unique_ptr<bonjourRegistrar> registrar;
  std::unique_ptr<bonjourBrowser> theBrowser;
  std::vector<std::unique_ptr<bonjourLookup>> lookup;
  QTimer myTimerClearLookups;
};

}  // namespace quillet
