#pragma once
// This machine's DNS-SD client: one connection to the Avahi daemon over the system bus, driven
// by the Qt event loop, and the factory of the Avahi registrar, browsers and lookups that use it.
//
// When no daemon can be reached, or the daemon goes away later, the fact is logged once per run
// (level 3, category "XJbonjour") and `available` answers false from then on; discovery goes on
// by UDP and scans. Everything the connection made must be destroyed before it.
#include <avahi-client/client.h>

#include <memory>
#include <vector>

#include "transport/avahiQtPoll.h"
#include "transport/bonjourFactory.h"

namespace quillet {

class XJbonjourRegistrar;

class avahiConnection : public bonjourFactory {
 public:
  avahiConnection();
  ~avahiConnection() override;
  avahiConnection(const avahiConnection&) = delete;
  avahiConnection& operator=(const avahiConnection&) = delete;

  bool available() override;
  std::unique_ptr<bonjourRegistrar> makeRegistrar() override;
  std::unique_ptr<bonjourBrowser> makeBrowser(XJbonjourHandler& handler) override;
  std::unique_ptr<bonjourLookup> makeLookup(XJbonjourHandler& handler) override;

  // The client, null when none could be made.
  AvahiClient* client() const { return theClient; }
  // True while the daemon runs its services (registrations can be committed).
  bool running() const { return state == AVAHI_CLIENT_S_RUNNING; }

  // Registrars hear of the daemon's state changes: they withdraw while the daemon re-registers
  // its host name and register again once it runs.
  void addRegistrar(XJbonjourRegistrar* r);
  void removeRegistrar(XJbonjourRegistrar* r);

 private:
  static void clientCallback(AvahiClient* c, AvahiClientState s, void* userdata);
  void stateChanged(AvahiClient* c, AvahiClientState s);
  void unavailable(int error);

  avahiQtPoll poll;
  AvahiClient* theClient = nullptr;  // owned; freed in the destructor
  AvahiClientState state = AVAHI_CLIENT_FAILURE;
  std::vector<XJbonjourRegistrar*> registrars;  // not owned
};

}  // namespace quillet
