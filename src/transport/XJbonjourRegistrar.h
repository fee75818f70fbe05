#pragma once
// The registration of the local peer's service through the Avahi daemon: one entry group
// holding one service whose TXT record is one string, the hello packet.
//
// Registering again replaces the service in the same group. While the daemon re-registers its
// own host name the group is emptied, and the service is added again once the daemon runs; a
// registration asked for before then waits for it. A name already taken by another service on
// the network is logged and not renamed: peers know a service by its user's name alone.
#include <avahi-client/publish.h>

#include <QByteArray>
#include <QString>

#include "transport/bonjourRegistrar.h"

namespace quillet {

class avahiConnection;

class XJbonjourRegistrar : public bonjourRegistrar {
 public:
  // A TXT record string holds at most this many bytes.
  static constexpr qsizetype maxTxtString = 255;

  explicit XJbonjourRegistrar(avahiConnection& connection);
  ~XJbonjourRegistrar() override;
  XJbonjourRegistrar(const XJbonjourRegistrar&) = delete;
  XJbonjourRegistrar& operator=(const XJbonjourRegistrar&) = delete;

  bool register_(const QString& name, const QString& domain, int32_t port,
                 const QByteArray& text) override;
  void Close() override;

  // From the connection.
  void clientStateChanged(AvahiClientState state);

 private:
  static void groupCallback(AvahiEntryGroup* g, AvahiEntryGroupState s, void* userdata);
  bool commit();
  void freeGroup();

  avahiConnection& connection;
  AvahiEntryGroup* group = nullptr;  // owned; freed by freeGroup
  bool wanted = false;               // a registration is asked for and not closed
  QString name;
  QString domain;
  uint16_t port = 0;
  QByteArray text;
};

}  // namespace quillet
