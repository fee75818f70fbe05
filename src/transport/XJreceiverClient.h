#pragma once
// Who takes the received messages of one type from the node (the messenger takes "msg").
#include <QString>
#include <memory>

namespace quillet {

class XJmessage;

class XJreceiverClient {
 public:
  virtual ~XJreceiverClient() = default;

  // A message of the registered `type`; `local` is true for a copy the node delivers to itself.
  // The text returned becomes the result of the "+" reply (empty for an ordinary delivery); it
  // is discarded for a local delivery.
  virtual QString XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> message,
                                                 const QString& type, bool local) = 0;
};

}  // namespace quillet
