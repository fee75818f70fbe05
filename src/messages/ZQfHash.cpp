#include "messages/ZQfHash.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/storedTextSource.h"

namespace quillet {

// A fault here goes to the caller's guard: an empty answer would read as a message that is
// simply gone, and a caller walking the store would go on as if it had seen all there is.
std::shared_ptr<XJmessage> ZQfHash::getM(const QString& id) {
  std::shared_ptr<XJmessage> message;
  tryGetM(id, message);
  return message;
}

bool ZQfHash::tryGetM(const QString& id, std::shared_ptr<XJmessage>& message) {
  variant value;
  const bool read = tryGet(id, value);  // a read that fails is logged by the store
  message = value.as<XJmessage>();
  if (!message && read && defined(id))
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Unreadable message: ") + logger::peerText(id));
  return read;
}

std::shared_ptr<XJmessage> ZQfHash::getMHead(const QString& id, bool* textLeftOut) {
  std::shared_ptr<XJmessage> message;
  tryGetMHead(id, message, textLeftOut);
  return message;
}

bool ZQfHash::tryGetMHead(const QString& id, std::shared_ptr<XJmessage>& message,
                          bool* textLeftOut) {
  message.reset();
  if (textLeftOut) *textLeftOut = false;
  storedMessageFile::head head;
  int fd = -1;
  if (!openMessage(id, head, fd)) return false;
  if (fd >= 0) ::close(fd);
  message = head.message;
  if (textLeftOut) *textLeftOut = head.textLeftOut;
  return true;
}

std::unique_ptr<textSource> ZQfHash::textReader(const QString& id, QString* why) {
  storedMessageFile::head head;
  int fd = -1;
  if (!openMessage(id, head, fd) || !head.message) {
    if (fd >= 0) ::close(fd);
    if (why) *why = QStringLiteral("the message could not be read");
    return nullptr;
  }
  if (head.textLeftOut && head.textEnd > head.textBegin)
    return std::make_unique<storedTextSource>(fd, head.textBegin, head.textEnd, id);
  if (fd >= 0) ::close(fd);
  if (!head.textLeftOut)
    return std::make_unique<stringSource>(head.message->get(QStringLiteral("text")).toString());
  // A long text of a file small enough to be read whole: read whole, as its size allows.
  std::shared_ptr<XJmessage> whole;
  if (!tryGetM(id, whole) || !whole) {
    if (why) *why = QStringLiteral("the message could not be read");
    return nullptr;
  }
  return std::make_unique<stringSource>(whole->get(QStringLiteral("text")).toString());
}

bool ZQfHash::openMessage(const QString& id, storedMessageFile::head& head, int& fd) {
  fd = -1;
  return betaStuff::guarded(betaStuff::failWith(false), [&] {
    int error = 0;
    fd = openValue(id, error);
    // A file that something else removed is simply gone, as for getM.
    if (fd < 0 && error == ENOENT) return true;
    QString why;
    if (fd < 0) {
      why = QString::fromLocal8Bit(std::strerror(error));
    } else if (storedMessageFile::read(fd, head, why)) {
      if (!head.message && defined(id))
        if (auto* log = theApp().theLog)
          log->log(3, QStringLiteral("ZQfHash"),
                   QStringLiteral("Unreadable message: ") + logger::peerText(id));
      return true;
    }
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("ZQfHash"),
               QStringLiteral("Could not read message %1: %2").arg(logger::peerText(id), why));
    return false;
  });
}

}  // namespace quillet
