/*
 * Runs one resolve and keeps its answer for the handler to read. lookup() starts the resolver, the
 * daemon's reply arrives later in callback, and Event_ServiceLookup stores the answer before it
 * calls checkLookup, which reads it back through the getters. A failure skips checkLookup, but
 * both ways end in lookupEnded, so that the handler can release the object and start the next.
 */
#include "transport/XJbonjourLookup.h"

#include "core/betaStuff.h"
#include "transport/XJbonjourHandler.h"
#include "transport/avahiConnection.h"
#include "transport/avahiNames.h"

namespace quillet {

namespace {

// The TXT record as it stands on the wire: each string behind its length byte.
QByteArray wireForm(AvahiStringList* txt) {
  // The first call, without a buffer, only yields the size needed; the second writes the bytes and
  // returns how many it used.
  const size_t size = avahi_string_list_serialize(txt, nullptr, 0);
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  data.resize(qsizetype(avahi_string_list_serialize(txt, data.data(), size)));
  return data;
}

}  // namespace

XJbonjourLookup::XJbonjourLookup(avahiConnection& connection, XJbonjourHandler& handler)
    : connection(connection), myHandler(handler) {}

XJbonjourLookup::~XJbonjourLookup() {
  if (resolver) avahi_service_resolver_free(resolver);
}

bool XJbonjourLookup::lookup(int32_t interfaceIndex, const QString& name, const QString& type,
                             const QString& domain) {
  // An object serves for one resolve: `resolver` stays set after the answer, so a second call
  // fails.
  if (resolver || !connection.available()) return false;
  resolver = avahi_service_resolver_new(
      connection.client(), interfaceIndex > 0 ? AvahiIfIndex(interfaceIndex) : AVAHI_IF_UNSPEC,
      AVAHI_PROTO_INET, name.toUtf8().constData(), avahiNames::type(type).constData(),
      avahiNames::domain(domain), AVAHI_PROTO_INET, AvahiLookupFlags(0), callback, this);
  return resolver != nullptr;
}

void XJbonjourLookup::Event_ServiceLookup(const QByteArray& txtRecordData, const QString& ip,
                                          int32_t port) {
  // The TXT record holds the hello packet as its one string: drop that string's length byte.
  theTxtRecord = txtRecordData.mid(1);
  theIP = ip;
  thePort = port;
  // Must be set before lookupEnded, because the pace() that follows picks the lookups to release
  // by this flag.
  done = true;
  if (!theIP.isEmpty()) myHandler.checkLookup(*this);
  myHandler.lookupEnded();
}

void XJbonjourLookup::callback(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol,
                               AvahiResolverEvent event, const char*, const char*, const char*,
                               const char*, const AvahiAddress* address, uint16_t port,
                               AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
  betaStuff::guarded([&] {
    auto* self = static_cast<XJbonjourLookup*>(userdata);
    if (event != AVAHI_RESOLVER_FOUND) {
      self->done = true;
      self->myHandler.lookupEnded();
      return;
    }
    QString ip;
    // For any other kind of address `ip` stays empty, and the answer then ends the lookup without
    // being checked.
    if (address && address->proto == AVAHI_PROTO_INET) {
      char text[AVAHI_ADDRESS_STR_MAX];
      if (avahi_address_snprint(text, sizeof text, address)) ip = QString::fromLatin1(text);
    }
    // The last use of `self`: the handler may release this lookup while it reacts.
    self->Event_ServiceLookup(wireForm(txt), ip, port);
  });
}

}  // namespace quillet
