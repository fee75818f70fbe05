/*
 * Publishes one service through an Avahi entry group and keeps it published while the daemon comes
 * and goes. register_ stores the values and sets `wanted`; commit() sends them, at once if the
 * daemon runs, or later when the connection reports the running state through clientStateChanged.
 * The final outcome arrives in groupCallback, which only logs it.
 */
#include "transport/XJbonjourRegistrar.h"

#include <avahi-common/error.h>

#include "core/betaStuff.h"
#include "transport/XJbonjourHandler.h"
#include "transport/avahiConnection.h"
#include "transport/avahiNames.h"
#include "transport/bonjourLog.h"

namespace quillet {

XJbonjourRegistrar::XJbonjourRegistrar(avahiConnection& connection) : connection(connection) {
  // The connection holds this pointer until the destructor removes it, so it must outlive the
  // registrar.
  connection.addRegistrar(this);
}

XJbonjourRegistrar::~XJbonjourRegistrar() {
  freeGroup();
  connection.removeRegistrar(this);
}

bool XJbonjourRegistrar::register_(const QString& name, const QString& domain, int32_t port,
                                   const QByteArray& text) {
  // Refused values return before anything is stored, so an earlier registration stands unchanged.
  if (port < 1 || port > 65535 || text.size() > maxTxtString) {
    bonjourLog(3, QStringLiteral("cannot register %1 on port %2 with a TXT record of %3 bytes")
                      .arg(name)
                      .arg(port)
                      .arg(text.size()));
    return false;
  }
  this->name = name;
  this->domain = domain;
  this->port = uint16_t(port);
  this->text = text;
  wanted = true;
  if (!connection.available()) return false;
  // Until the daemon runs, the registration waits for clientStateChanged.
  return !connection.running() || commit();
}

void XJbonjourRegistrar::Close() {
  // With this cleared, a daemon that starts again later does not bring the service back.
  wanted = false;
  freeGroup();
}

void XJbonjourRegistrar::clientStateChanged(AvahiClientState state) {
  if (state == AVAHI_CLIENT_S_RUNNING) {
    if (wanted) commit();
  } else if (group) {
    // The entries are withdrawn but the group and `wanted` stay, so the next running state commits
    // the stored values again.
    avahi_entry_group_reset(group);
  }
}

bool XJbonjourRegistrar::commit() {
  AvahiClient* client = connection.client();
  if (!group) {
    group = avahi_entry_group_new(client, groupCallback, this);
    if (!group) {
      bonjourLog(
          3, "cannot register: " + QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
      return false;
    }
  } else {
    // Empties the group first, so that a changed name, port or text replaces the old entry instead
    // of joining it.
    avahi_entry_group_reset(group);
  }
  AvahiStringList* txt = avahi_string_list_add_arbitrary(
      nullptr, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
  int error = avahi_entry_group_add_service_strlst(
      group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.toUtf8().constData(),
      avahiNames::type(QString::fromLatin1(XJbonjourHandler::serviceType)).constData(),
      avahiNames::domain(domain), nullptr, port, txt);
  // Freed before the error is looked at, so the list is released on both paths.
  avahi_string_list_free(txt);
  if (error >= 0) error = avahi_entry_group_commit(group);
  if (error < 0) {
    bonjourLog(3, "cannot register " + name + ": " + QString::fromUtf8(avahi_strerror(error)));
    return false;
  }
  return true;
}

void XJbonjourRegistrar::groupCallback(AvahiEntryGroup* g, AvahiEntryGroupState s, void* userdata) {
  betaStuff::guarded([&] {
    auto* self = static_cast<XJbonjourRegistrar*>(userdata);
    switch (s) {
      case AVAHI_ENTRY_GROUP_ESTABLISHED:
        bonjourLog(6, "registered " + self->name);
        break;
      case AVAHI_ENTRY_GROUP_COLLISION:
        bonjourLog(3, "the service name " + self->name + " is taken by another service");
        break;
      case AVAHI_ENTRY_GROUP_FAILURE:
        // The error is read through `g`, so this does not depend on `self->group` being set.
        bonjourLog(3, "registration of " + self->name + " failed: " +
                          QString::fromUtf8(
                              avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g)))));
        break;
      default:
        break;
    }
  });
}

void XJbonjourRegistrar::freeGroup() {
  if (!group) return;
  avahi_entry_group_free(group);
  // Null makes a second call harmless and tells commit() to create a new group.
  group = nullptr;
}

}  // namespace quillet
