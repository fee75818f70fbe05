#pragma once
// One message a person or the program writes, as its writer hands it over to be sent: the main
// window's send and hang-up, an alert window's answer, an automatic reply. The message road adds
// the application's headers from it and gives it to the messenger.
#include <QString>
#include <memory>

#include "core/list.h"

class QImage;

namespace quillet {

class XJattacher;
class XJtransferProgress;

struct outgoingMessage {
  QString type{};  // "alert" or "hang"
  QString text{};
  // The recipients' user names, in order.
  list recipients{};
  // Null for none.
  std::shared_ptr<XJattacher> attacher{};
  // The identifier of the message this answers; empty for none.
  QString inReplyTo{};
  // The writer's progress display, or null; it must outlive the send.
  XJtransferProgress* progress = nullptr;
  // Null for none; read before the send returns.
  const QImage* icon = nullptr;
  // The reminder moment in total seconds; 0 for none.
  double delay = 0;
  bool isAutoReply = false;
};

}  // namespace quillet
