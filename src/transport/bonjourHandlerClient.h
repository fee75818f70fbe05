#pragma once
// What the DNS-SD handler needs of the local node and its destination list.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "transport/helloPacket.h"

namespace quillet {

class bonjourHandlerClient {
 public:
  virtual ~bonjourHandlerClient() = default;
  // The node's name (field `myname`), which names the service.
  virtual QString bonjourName() = 0;
  // The node's port (field `port`), on which the service is registered and peers are expected.
  virtual int32_t bonjourPort() = 0;
  // The hello packet text built from the node now (helloPacket::build).
  virtual QByteArray bonjourHelloPacket() = 0;
  // A peer answered well: the destination list's addTCPIP(packet, ip, available true), then the
  // list is saved.
  virtual void bonjourPeerFound(const helloPacket& packet, const QString& ip) = 0;
  // The service of `name` went away: the destination list's setUnavailable(name). `name`
  // follows the system's name rule.
  virtual void bonjourPeerGone(const QString& name) = 0;
  // Whether the destination list marks the peer `name` available now, at an address it was
  // heard from.
  virtual bool bonjourPeerAvailable(const QString& name) = 0;
  // How many peers the destination list marks available now.
  virtual int bonjourPeersAvailable() = 0;
};

}  // namespace quillet
