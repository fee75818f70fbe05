/*
 * Holds the arguments of one send from construction until Event_Run hands them to the messenger.
 */
#include "messaging/XJsenderThread.h"

#include "messages/XJattacher.h"
#include "messaging/XJmessenger.h"

namespace quillet {

// Shares ownership of `attacher` and `extras`, so they outlive the caller's own pointers;
// `messenger` and a non-null `progress` are only referred to and must still exist when Event_Run
// is called.
XJsenderThread::XJsenderThread(XJmessenger& messenger, const QString& messageID,
                               const QString& text, const list& destinations,
                               XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
                               std::shared_ptr<Dictionary> extras, int32_t folderAfterSend)
    : messageID(messageID),
      text(text),
      destinations(destinations),
      progress(progress),
      attacher(std::move(attacher)),
      messenger(messenger),
      extras(std::move(extras)),
      folderAfterSend(folderAfterSend) {}

void XJsenderThread::Event_Run() {
  messenger.send(messageID, text, destinations, progress, attacher, extras, folderAfterSend);
}

}  // namespace quillet
