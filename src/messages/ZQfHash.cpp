#include "messages/ZQfHash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "messages/storedTextRecord.h"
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
  message = head.message;
  if (textLeftOut) *textLeftOut = head.textLeftOut;
  if (message && head.textLeftOut && fd >= 0) {
    // The text stays where it is: whoever stores or sends the message takes it from there.
    auto file = std::make_shared<storedMessageBytes>();
    struct stat info;
    file->size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    file->fd.reset(fd);
    file->id = id;
    fd = -1;
    auto kept = std::make_shared<storedText>();
    kept->file = std::move(file);
    kept->begin = head.textBegin;
    kept->end = head.textEnd;
    message->textInStore = std::move(kept);
  }
  if (fd >= 0) ::close(fd);
  return true;
}

std::shared_ptr<const storedMessageBytes> ZQfHash::openStored(const QString& id) {
  return betaStuff::guarded(betaStuff::failWith(std::shared_ptr<const storedMessageBytes>()),
                            [&]() -> std::shared_ptr<const storedMessageBytes> {
                              int error = 0;
                              const int fd = openValue(id, error);
                              if (fd < 0) return nullptr;
                              auto file = std::make_shared<storedMessageBytes>();
                              file->fd.reset(fd);
                              file->id = id;
                              struct stat info;
                              if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
                              file->size = info.st_size;
                              return file;
                            });
}

void ZQfHash::set(const QString& key, const variant& value) { trySet(key, value); }

QString ZQfHash::trySet(const QString& key, const variant& value) {
  auto message = value.as<XJmessage>();
  if (message && message->textInStore) return setWithStoredText(key, message);
  return fHash::trySet(key, value);
}

QString ZQfHash::setWithStoredText(const QString& key, const std::shared_ptr<XJmessage>& message) {
  QString why = QStringLiteral("unexpected error");
  betaStuff::guarded(
      [&] {
        const storedText& kept = *message->textInStore;
        // The line around the text, made from a copy: marking the text's place in the message
        // itself would let go of where its text is kept.
        auto around = message->cloneMessage();
        around->textInStore.reset();
        storedTextRecord record;
        if (!kept.file || !record.make(around)) {
          why = QStringLiteral("its text could not be made");
          return;
        }
        auto writer = beginStreamedSet(key, why);
        if (!writer) return;
        QString before = kept.before;
        qint64 from = kept.begin;
        // A CR at the end of what goes before and an LF at the text's start are one line break,
        // escaped as one: the LF is taken into the piece before.
        if (before.endsWith(u'\r') && from < kept.end) {
          char first = 0;
          if (kept.file->fd.readFullAt(&first, 1, from) == 1 && first == '\n') {
            before += u'\n';
            ++from;
          }
        }
        why = writer->write(record.head);
        if (why.isEmpty() && !before.isEmpty())
          why = writer->write(storedTextRecord::piece(before));
        QByteArray buffer;
        for (qint64 at = from; why.isEmpty() && at < kept.end;) {
          const qint64 want = std::min<qint64>(qint64{1} << 20, kept.end - at);
          buffer.resize(want);
          const qint64 got = kept.file->fd.readFullAt(buffer.data(), want, at);
          if (got != want) {
            why = QStringLiteral("its text could not be read from message %1").arg(kept.file->id);
            break;
          }
          why = writer->write(buffer);
          at += got;
        }
        if (why.isEmpty()) why = writer->write(record.tail);
        if (!why.isEmpty()) {
          if (auto* log = theApp().theLog)
            log->log(
                3, QStringLiteral("ZQfHash"),
                QStringLiteral("Could not store message %1: %2").arg(logger::peerText(key), why));
          return;
        }
        why = finishStreamedSet(key, std::move(writer));
      },
      QStringLiteral("ZQfHash.set:key") + key);
  return why;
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
