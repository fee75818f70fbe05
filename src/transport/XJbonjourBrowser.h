#pragma once
// A browse through the Avahi daemon for IPv4 instances of one service type on every interface.
// Each instance that appears goes to the handler's startLookup and each that goes away to its
// setUnavailable; the browse stops when the object is destroyed.
#include <avahi-client/lookup.h>

#include "transport/bonjourBrowser.h"

namespace quillet {

class avahiConnection;
class XJbonjourHandler;

class XJbonjourBrowser : public bonjourBrowser {
 public:
  XJbonjourBrowser(avahiConnection& connection, XJbonjourHandler& handler);
  ~XJbonjourBrowser() override;
  XJbonjourBrowser(const XJbonjourBrowser&) = delete;
  XJbonjourBrowser& operator=(const XJbonjourBrowser&) = delete;

  bool browse(const QString& type, const QString& domain) override;
  bool Available() override;

  // The daemon reported an instance (`added`) or its departure.
  void Event_ServiceBrowse(bool added, const QString& name, const QString& type,
                           const QString& domain);

 private:
  static void callback(AvahiServiceBrowser* b, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type,
                       const char* domain, AvahiLookupResultFlags flags, void* userdata);

  avahiConnection& connection;
  XJbonjourHandler& myHandler;
  AvahiServiceBrowser* browser = nullptr;  // owned
};

}  // namespace quillet
