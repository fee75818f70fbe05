#pragma once
// One asynchronous send: made by XJmessenger::sendAsync, it runs the messenger's send with what
// it was given on a later turn of the event loop, once, and is then dropped. A send whose
// messenger has gone is dropped unrun.
#include <QString>
#include <cstdint>
#include <memory>

#include "core/Dictionary.h"
#include "core/list.h"

namespace quillet {

class XJattacher;
class XJmessenger;
class XJtransferProgress;

class XJsenderThread {
 public:
  XJsenderThread(XJmessenger& messenger, const QString& messageID, const QString& text,
                 const list& destinations, XJtransferProgress* progress,
                 std::shared_ptr<XJattacher> attacher, std::shared_ptr<Dictionary> extras,
                 int32_t folderAfterSend);

  // Calls the messenger's send with the stored fields.
  void Event_Run();

 protected:
  QString messageID;
  QString text;
  list destinations;
  XJtransferProgress* progress = nullptr;  // not owned; may be null
  std::shared_ptr<XJattacher> attacher;    // may be null
  XJmessenger& messenger;
  std::shared_ptr<Dictionary> extras;  // may be null
  int32_t folderAfterSend = 0;
};

}  // namespace quillet
