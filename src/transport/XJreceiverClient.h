#pragma once
// Who takes the received messages of one type from the node (the messenger takes "msg").
#include <QString>
#include <memory>

#include "transport/receiveReply.h"

namespace quillet {

class XJmessage;

class XJreceiverClient {
 public:
  virtual ~XJreceiverClient() = default;

  // A message of the registered `type`; `local` is true for a copy the node delivers to itself.
  // The answer is the reply to the sender: taken (with an empty result for an ordinary
  // delivery), or refused when the message could not be kept, so that its sender keeps it for
  // a later try. It is discarded for a local delivery.
  virtual receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> message,
                                                      const QString& type, bool local) = 0;
  // Whether a complete `message` that arrived was taken before: sent again because our answer
  // was lost, or played back by a host that recorded the exchange. Asked before the message is
  // handed over, so that a repeat changes nothing here, not even where its sender is thought to
  // be. A client that keeps no record of what it took knows none.
  virtual bool XJreceiverClientTakenBefore(XJmessage&) { return false; }
};

}  // namespace quillet
