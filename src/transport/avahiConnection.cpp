#include "transport/avahiConnection.h"

#include <avahi-common/error.h>

#include "core/betaStuff.h"
#include "transport/XJbonjourBrowser.h"
#include "transport/XJbonjourLookup.h"
#include "transport/XJbonjourRegistrar.h"
#include "transport/bonjourLog.h"

namespace quillet {

namespace {
bool loggedUnavailable = false;
}

avahiConnection::avahiConnection() {
  int error = 0;
  // Without AVAHI_CLIENT_NO_FAIL: a missing daemon is known at once, and the server then leaves
  // discovery to UDP and scans instead of waiting for a daemon that may never come.
  theClient = avahi_client_new(poll.api(), AvahiClientFlags(0), clientCallback, this, &error);
  if (!theClient) unavailable(error);
}

avahiConnection::~avahiConnection() {
  if (theClient) avahi_client_free(theClient);
}

bool avahiConnection::available() { return theClient && state != AVAHI_CLIENT_FAILURE; }

std::unique_ptr<bonjourRegistrar> avahiConnection::makeRegistrar() {
  return std::make_unique<XJbonjourRegistrar>(*this);
}

std::unique_ptr<bonjourBrowser> avahiConnection::makeBrowser(XJbonjourHandler& handler) {
  return std::make_unique<XJbonjourBrowser>(*this, handler);
}

std::unique_ptr<bonjourLookup> avahiConnection::makeLookup(XJbonjourHandler& handler) {
  return std::make_unique<XJbonjourLookup>(*this, handler);
}

void avahiConnection::addRegistrar(XJbonjourRegistrar* r) { registrars.push_back(r); }

void avahiConnection::removeRegistrar(XJbonjourRegistrar* r) { std::erase(registrars, r); }

void avahiConnection::clientCallback(AvahiClient* c, AvahiClientState s, void* userdata) {
  betaStuff::guarded([&] { static_cast<avahiConnection*>(userdata)->stateChanged(c, s); });
}

void avahiConnection::stateChanged(AvahiClient* c, AvahiClientState s) {
  // The first call comes from inside avahi_client_new, before theClient is set.
  state = s;
  if (s == AVAHI_CLIENT_FAILURE) {
    unavailable(avahi_client_errno(c));
    return;
  }
  // A copy: a registrar may go away while it hears the news.
  const std::vector<XJbonjourRegistrar*> listeners = registrars;
  for (XJbonjourRegistrar* r : listeners)
    if (std::find(registrars.begin(), registrars.end(), r) != registrars.end())
      r->clientStateChanged(s);
}

void avahiConnection::unavailable(int error) {
  state = AVAHI_CLIENT_FAILURE;
  if (loggedUnavailable) return;
  loggedUnavailable = true;
  bonjourLog(3, QStringLiteral("DNS Service Discovery is unavailable (%1); peers are found by "
                               "UDP and scans")
                    .arg(QString::fromUtf8(avahi_strerror(error))));
}

}  // namespace quillet
