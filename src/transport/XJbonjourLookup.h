#pragma once
// The resolve of one service instance through the Avahi daemon, to an IPv4 address. The
// daemon resolves the instance's host name itself, so the answer carries the address; an
// instance that cannot be resolved counts as answered without an address. The resolve stops
// when the object is destroyed.
#include <avahi-client/lookup.h>

#include "transport/bonjourLookup.h"

namespace quillet {

class avahiConnection;
class XJbonjourHandler;

class XJbonjourLookup : public bonjourLookup {
 public:
  XJbonjourLookup(avahiConnection& connection, XJbonjourHandler& handler);
  ~XJbonjourLookup() override;
  XJbonjourLookup(const XJbonjourLookup&) = delete;
  XJbonjourLookup& operator=(const XJbonjourLookup&) = delete;

  bool getDone() override { return done; }
  void setName(const QString& n) override { name = n; }
  bool lookup(int32_t interfaceIndex, const QString& name, const QString& type,
              const QString& domain) override;
  QString getTheIP() override { return theIP; }
  int32_t getThePort() override { return thePort; }
  QByteArray getTheTxtRecord() override { return theTxtRecord; }
  QString getName() override { return name; }

  // An answer: the TXT record's wire form, the IPv4 address (empty when none) and the port.
  void Event_ServiceLookup(const QByteArray& txtRecordData, const QString& ip, int32_t port);

 private:
  static void callback(AvahiServiceResolver* r, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiResolverEvent event, const char* name, const char* type,
                       const char* domain, const char* hostName, const AvahiAddress* address,
                       uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags flags,
                       void* userdata);

  avahiConnection& connection;
  XJbonjourHandler& myHandler;
  AvahiServiceResolver* resolver = nullptr;  // owned
  bool done = false;
  QByteArray theTxtRecord;
  QString theIP;
  int32_t thePort = 0;
  QString name;
};

}  // namespace quillet
