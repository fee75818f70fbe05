#pragma once
// What a receive connection needs of the node and of the server that owns it. The server
// implements it (handing the node's parts on); tests use a fake. Every call comes from inside
// the connection's endpoint event, on the event-loop thread.
#include <QString>
#include <memory>

#include "transport/receiveReply.h"

namespace quillet {

class XJdestinationList;
class XJmessage;
class XJreceiveConn;
class crypterHolder;
class receiveMemoryBudget;

class XJreceiveHost {
 public:
  virtual ~XJreceiveHost() = default;

  // The node's dispatch of a complete message (called once per connection): "ping" answers
  // with the hello packet, "bye" and "delname" with an empty result, any other type with what
  // its receiver client answers; no "type" is refused with "no type!", a type nobody takes with
  // "unknown message type", and a message whose handling failed with an internal error, as is
  // every message once a bug has been caught (betaStuff::bugCaught), whatever its type. The
  // connection writes the reply as soon as this returns and hands it to the system at once, so work
  // that a host defers to the event loop (as it must anything that can take long, or wait on a
  // person) runs after the reply has gone out.
  virtual receiveReply handleMessage(std::shared_ptr<XJmessage> message) = 0;

  // Whether the complete `message`, about to be handled, may refresh its sender's entry (to the
  // address it came from): not when it was taken before, since a repeat or a host's play-back
  // of a recorded exchange changes nothing, and not for a "bye", which says the sender leaves
  // rather than where it is.
  virtual bool refreshesSender(std::shared_ptr<XJmessage> message) = 0;

  // The node's destination list, refreshed with the sender of a complete message that may
  // refresh it (and saved); null while the node has none.
  virtual XJdestinationList* receiveDestinations() = 0;

  // The user name that seals our "+" answer to an enciphered exchange of `answered` (null: of
  // no message in particular), asked before the message is handled: the name under which it is
  // meant for us, which may be a name the user had until lately (XJnode::sealName).
  virtual QString receiveSealName(XJmessage* answered) = 0;

  // The node's attachments folder, where received bundles are written; empty when it has none
  // (a bundle is then refused).
  virtual QString receiveAttachmentsFolder() = 0;

  // The node's cipher holder: checks openers, adopts a peer's cipher after a good check block,
  // and says whether plain exchanges are refused ("useEncryption").
  virtual crypterHolder& receiveCrypterHolder() = 0;

  // What all the host's receive connections together may hold in memory; each connection
  // takes it when it is made and keeps it until it is gone.
  virtual std::shared_ptr<receiveMemoryBudget> receiveMemory() = 0;

  // The connection has ended (the peer left, or the socket failed): the server removes it from
  // its receive queue. The host may let go of its last reference here; the connection keeps
  // itself alive until the call that led here returns and touches nothing of the host after.
  virtual void receiveDeQueue(XJreceiveConn& conn) = 0;

  // A "ping" from `address` was answered: that peer knows us now (our answer names us) and we
  // know it, so whatever ping of ours to it still waits (an answer to its hello, a retry) has
  // nothing left to tell. Called after the reply went out.
  virtual void pingAnswered(const QString& address) = 0;
};

}  // namespace quillet
