/*
 * Watches the network for services of one type through Avahi and passes what appears or goes away
 * to a handler. browse starts the watch; from then on Avahi calls the static callback, which finds
 * its object again through the user data and forwards to Event_ServiceBrowse. The object must
 * therefore stay at one address while the watch runs, and destroying it ends the watch.
 */
#include "transport/XJbonjourBrowser.h"

#include <avahi-common/error.h>

#include "core/betaStuff.h"
#include "transport/XJbonjourHandler.h"
#include "transport/avahiConnection.h"
#include "transport/avahiNames.h"
#include "transport/bonjourLog.h"

namespace quillet {

XJbonjourBrowser::XJbonjourBrowser(avahiConnection& connection, XJbonjourHandler& handler)
    : connection(connection), myHandler(handler) {}

XJbonjourBrowser::~XJbonjourBrowser() {
  // Ends the callbacks, which hold a plain pointer to this object. The Avahi client that the
  // browser was made on must still exist here.
  if (browser) avahi_service_browser_free(browser);
}

bool XJbonjourBrowser::browse(const QString& type, const QString& domain) {
  // One watch per object: a second call is refused and leaves the running one alone.
  if (browser || !connection.available()) return false;
  // IPv4 only: peers are reached at IPv4 addresses, and browsing both families would report
  // every instance twice.
  browser = avahi_service_browser_new(
      connection.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, avahiNames::type(type).constData(),
      avahiNames::domain(domain), AvahiLookupFlags(0), callback, this);
  // True means only that the watch was set up; services, and later failures, arrive through the
  // callback.
  return browser != nullptr;
}

bool XJbonjourBrowser::Available() { return connection.available(); }

void XJbonjourBrowser::Event_ServiceBrowse(bool added, const QString& name, const QString& type,
                                           const QString& domain) {
  // A new service is known only by name here, so it has to be looked up before it can be reached;
  // one that went away needs no more than its name.
  if (added)
    myHandler.startLookup(name, type, domain);
  else
    myHandler.setUnavailable(name);
}

void XJbonjourBrowser::callback(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol,
                                AvahiBrowserEvent event, const char* name, const char* type,
                                const char* domain, AvahiLookupResultFlags, void* userdata) {
  betaStuff::guarded([&] {
    auto* self = static_cast<XJbonjourBrowser*>(userdata);
    switch (event) {
      case AVAHI_BROWSER_NEW:
      case AVAHI_BROWSER_REMOVE:
        // The last use of `self`: the handler may release this browser while it reacts.
        self->Event_ServiceBrowse(event == AVAHI_BROWSER_NEW, QString::fromUtf8(name),
                                  QString::fromUtf8(type), QString::fromUtf8(domain));
        break;
      case AVAHI_BROWSER_FAILURE:
        bonjourLog(3, "browse failed: " + QString::fromUtf8(avahi_strerror(
                                              avahi_client_errno(self->connection.client()))));
        break;
      // The remaining events only report on the progress of the browsing and name no service.
      default:
        break;
    }
  });
}

}  // namespace quillet
