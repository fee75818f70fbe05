#include "transport/XJsendConn.h"

#include <fcntl.h>

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "core/XJtransferProgress.h"
#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/stringUtilities.h"
#include "directory/XJaddress.h"
#include "directory/XJdestinationList.h"
#include "transport/TQXendpoint.h"
#include "transport/XJencryption.h"
#include "transport/XJnode.h"
#include "transport/XJsenderClient.h"
#include "transport/XJstuff.h"
#include "transport/cipherFraming.h"
#include "transport/helloPacket.h"

namespace quillet {

namespace {

const QByteArray replyEnd = QByteArrayLiteral("\r\n.\r\n");

QString microsecondsText() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return stringUtilities::doubleToString(
      static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

// The receiver wrote "+" only once it had taken the message, so a reply that begins with it
// means delivered, whatever became of the rest.
bool accepted(const QByteArray& reply) { return reply.startsWith("+\r\n"); }

const QString cannotRead = QStringLiteral("unable to read the attachments file");
const QString cannotEncipher = QStringLiteral("unable to encipher the message");

// A sealer's job: the `length` bytes of `file` from `offset` on, read block by block and each
// block enciphered and framed with `encipher`. Any thread.
XJsendConn::sealedBlocks sealPart(const XJencryption::blockFunction& encipher,
                                  const fileDescriptor& file, int64_t offset, int64_t length,
                                  int64_t blockSize) {
  XJsendConn::sealedBlocks out;
  QByteArray plain(blockSize, Qt::Uninitialized);
  for (int64_t done = 0; done < length;) {
    const int64_t n = std::min(blockSize, length - done);
    // The file was the announced size when it was opened; a file that shrank since cannot give
    // the bytes the receiver waits for.
    if (file.readFullAt(plain.data(), n, offset + done) != n) return {{}, cannotRead};
    std::optional<QByteArray> sealed = encipher(QByteArray::fromRawData(plain.constData(), n));
    if (!sealed) return {{}, cannotEncipher};
    out.blocks.push_back(std::move(*sealed));
    done += n;
  }
  return out;
}

}  // namespace

XJsendConn::XJsendConn(const tickClock& theClock) : XJconn(QString()), clock(theClock) {
  queued = false;
}

XJsendConn::~XJsendConn() {
  betaStuff::guarded([&] { message.reset(); });
}

std::shared_ptr<XJsendConn> XJsendConn::make(XJmessage& msg, XJaddress& address,
                                             const QString& platform, XJnode& theNode,
                                             XJtransferProgress* progress, XJsenderClient* client,
                                             const tickClock& clock,
                                             std::shared_ptr<const storedMessageBytes> stored) {
  std::shared_ptr<XJsendConn> c(new XJsendConn(clock));
  c->senderClient = client;
  c->startedAt = clock.ticks();
  betaStuff::guarded([&] {
    c->node = &theNode;
    if (stored) {
      msg.lastEncodeError = msg.whyUnsendable();
      if (msg.lastEncodeError.isEmpty()) {
        c->stream = std::make_unique<storedWireSource>(stored);
        // What the progress shows: the stored line is about as long as its wire form.
        msg.encodedMessageSize = stored->size;
        for (const char* key : {"encs", "encsMac"})
          if (auto bundle = msg.get(QLatin1String(key)).as<fileItem>())
            msg.encodedMessageSize += bundle->length();
      }
    } else {
      c->message = msg.buildEncodedMessage(platform, false);
    }
    c->destName = address.name;
    c->answerer = address.name;
    if (msg.defined(QStringLiteral("id"))) c->msgID = msg.get(QStringLiteral("id")).toString();
    if (progress) {
      c->transferProgress = progress;
      c->progressID = microsecondsText();
      c->delay = msg.hasAttachments() ? 0 : 2000;
      progress->addItem(c->progressID, msg.encodedMessageSize, c->delay);
      progress->setCaption(QStringLiteral("Sending..."));
    }
    c->ZQtype = msg.get(QStringLiteral("ZQtype")).toString();
    int32_t firstSize = 1024;
    int32_t secondSize = XJstuff::XJNbufferSendSize;
    if (msg.get(QStringLiteral("type"))
            .toString()
            .compare(QLatin1String("ping"), Qt::CaseInsensitive) == 0) {
      c->isPing = true;
      firstSize = secondSize = 2048;
    }
    c->crypter = theNode.crypter;
    c->conn = address.makeEndpoint(c.get(), firstSize, secondSize);
    if (auto* tqx = dynamic_cast<TQXendpoint*>(c->conn.get())) c->label = tqx->label;
    if (c->conn) c->peerAddress = c->conn->getAddress();
    c->nodeType = c->label;
    c->queued = true;
    theNode.sendQ.push_back(c);
    if (c->conn && (c->message || c->stream)) c->conn->open();
  });
  if (client) client->XJsenderClientStarting(c.get(), c->msgID, c->destName);
  if ((c->message || c->stream) && c->conn) return c;
  // What cannot go out ends on a later turn, with its outcome reported like any other: a report
  // from inside this call would reach a sender that starts the same send again from it, and
  // again, for as long as the stack lasts. Until then the send holds its place in the queue, so
  // that no second one of the message starts.
  c->unsendable = !c->message && !c->stream;
  QString why;
  if (c->unsendable)
    why = msg.lastEncodeError.isEmpty() ? QStringLiteral("unable to encode the message")
                                        : msg.lastEncodeError;
  QTimer::singleShot(0, betaStuff::guardedSlot([weak = std::weak_ptr<XJsendConn>(c), why] {
                       auto self = weak.lock();
                       if (!self || !self->queued) return;
                       if (self->unsendable)
                         self->fail(why);
                       else
                         self->deQueue();  // no endpoint: the peer cannot be reached
                     }));
  return c;
}

void XJsendConn::leaveQueue() {
  if (!node) return;
  auto& q = node->sendQ;
  q.erase(std::remove_if(q.begin(), q.end(), [this](const auto& c) { return c.get() == this; }),
          q.end());
}

void XJsendConn::endpointConnected(endpoint& e) {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        XJconn::endpointConnected(e);
        mySendProgressTimer = std::make_unique<sendProgressTimer>(*this, label, clock);
        paceSamples.emplace_back(clock.ticks(), bytesSent);
        lastProgressAt = clock.ticks();
        if (crypter) {
          if (!conn) {
            abort();
            return;
          }
          const auto opener = cipherFraming::opener(*crypter);
          if (!opener) {
            fail(cannotEncipher);
            return;
          }
          sentOpener = *opener;
          conn->dowrite(*opener);
        }
        writeMessage();
      },
      label);
}

void XJsendConn::endpointSendComplete(endpoint&) {
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    sending = false;
    writeMessage();
  });
}

void XJsendConn::endpointSendProgress(int32_t sent, int32_t) {
  if (transferProgress) transferProgress->increaseSent(progressID, sent);
  if (mySendProgressTimer) mySendProgressTimer->sendProgressFired();
  bytesSent += std::max(sent, 0);
  const int64_t now = clock.ticks();
  lastProgressAt = now;
  if (paceSamples.empty() || now - paceSamples.back().first >= tickClock::perSecond)
    paceSamples.emplace_back(now, bytesSent);
  // One sample at or before the window's start is all that is needed of the older ones.
  while (paceSamples.size() > 2 && paceSamples[1].first <= now - movingWindowTicks)
    paceSamples.pop_front();
}

bool XJsendConn::stillMoving(double leastPerSecond) const {
  if (!queued || done) return false;
  const int64_t now = clock.ticks();
  // Not connected yet: a send begun a moment ago has had no time to move.
  if (paceSamples.empty()) return now - startedAt <= movingWindowTicks;
  if (wroteAll) return now - wroteAllAt <= movingWindowTicks;
  // Nothing at all left in the window: however fast it went before, it has stopped.
  if (now - lastProgressAt > movingWindowTicks) return false;
  // The last bytes sent, against the sample where the window (or the connection) starts.
  const auto& [since, sentThen] = paceSamples.front();
  const int64_t ticks = now - since;
  if (ticks < tickClock::perSecond) return true;  // too short a time to tell
  const double perSecond =
      double(bytesSent - sentThen) * tickClock::perSecond / double(std::max<int64_t>(ticks, 1));
  return perSecond >= leastPerSecond;
}

std::optional<QByteArray> XJsendConn::prepare(const QByteArray& data) {
  if (!crypter) return data;
  return crypter->encryptForSend(data);
}

void XJsendConn::writeMessage() {
  betaStuff::guarded([&] {
    if (done || !queued) return;
    if (!pendingWriteData.isEmpty()) {
      const QByteArray data = std::exchange(pendingWriteData, QByteArray());
      write(data);
      return;
    }
    if (sealer) {
      writeSealedBlock();
      return;
    }
    if (curFile) {
      writeFileBlock();
      return;
    }
    if (stream) {
      writeStreamed();
      return;
    }
    while (message && messageIndex < message->size()) {
      const encodedChunk& chunk = (*message)[messageIndex++];
      if (!chunk.isFile()) {
        const auto data = prepare(chunk.text);
        if (!data) {
          fail(cannotEncipher);
          return;
        }
        write(*data);
        return;
      }
      if (chunk.fileLength < 1) continue;  // an empty bundle: its count said 0
      if (!openFile(chunk)) return;
      if (sealer)
        writeSealedBlock();
      else
        writeFileBlock();
      return;
    }
    if (message && !wroteAll) {
      wroteAll = true;
      wroteAllAt = clock.ticks();
    }
  });
}

void XJsendConn::writeStreamed() {
  if (!conn) {
    abort();
    return;
  }
  storedWireSource::piece next;
  // A piece fills about what the endpoint takes at once, so that the file is read no faster than
  // the peer reads.
  if (!stream->next(fileBlockSize(), next)) {
    XJstuff::XJNlog(3, label + " XJsendConn", stream->failure());
    fail(stream->failure());
    return;
  }
  if (next.end) {
    stream.reset();
    wroteAll = true;
    wroteAllAt = clock.ticks();
    return;
  }
  if (next.file) {
    if (!openFile(encodedChunk{QByteArray(), next.file, next.fileLength})) return;
    if (sealer)
      writeSealedBlock();
    else
      writeFileBlock();
    return;
  }
  const auto data = prepare(next.text);
  if (!data) {
    fail(cannotEncipher);
    return;
  }
  write(*data);
}

bool XJsendConn::openFile(const encodedChunk& chunk) {
  // The text before announced the bundle's length; a file that cannot give exactly that many
  // bytes would leave the receiver waiting for the rest, so the send ends here instead.
  auto file = std::make_unique<QFile>(chunk.file->absolutePath());
  if (!file->open(QIODevice::ReadOnly) || file->size() != chunk.fileLength) {
    XJstuff::XJNlog(3, label + " XJsendConn",
                    "attachments file " + chunk.file->absolutePath() + " does not hold " +
                        stringUtilities::doubleToString(static_cast<double>(chunk.fileLength)) +
                        " bytes");
    fail(cannotRead);
    return false;
  }
  remainingFileLen = chunk.fileLength;
  using pipeline = cipherPipeline<sealedBlocks>;
  if (crypter && chunk.fileLength >= pipeline::inlineBelow && pipeline::available())
    encipher = crypter->concurrentEncryptorForSend();
  // The workers read through a descriptor of their own, which stays open for as long as a job
  // holds it, whatever becomes of this connection.
  auto source =
      std::make_shared<fileDescriptor>(encipher ? ::fcntl(file->handle(), F_DUPFD_CLOEXEC, 0) : -1);
  if (!source->valid()) {
    curFile = std::move(file);
    return true;
  }
  sealerSource = std::move(source);
  sealerOffset = 0;
  sealer = std::make_unique<pipeline>(pipeline::defaultDepth(), [this] {
    auto keep = weak_from_this().lock();
    betaStuff::guarded([&] {
      if (!sending) writeMessage();
    });
  });
  return true;
}

int64_t XJsendConn::fileBlockSize() {
  int64_t n = conn->getMaxSendSize();
  // Room for the cipher's own bytes and the block header, so that a block goes out whole.
  if (crypter)
    n -= (cipherFraming::maxDataBlock - cipherFraming::maxValue) + cipherFraming::maxBlockHeader;
  return std::max<int64_t>(n, 1);
}

int64_t XJsendConn::nextFileBlockSize() {
  return std::min<int64_t>(fileBlockSize(), remainingFileLen);
}

void XJsendConn::writeSealedBlock() {
  if (!conn) return;
  // The oldest block goes out once the endpoint has sent the one before...
  if (!sending) {
    if (sealedBlocksWaiting.isEmpty() && sealer->hasResult()) {
      std::optional<sealedBlocks> sealed = sealer->take();
      if (!sealed || !sealed->error.isEmpty()) {
        fail(sealed ? sealed->error : cannotEncipher);
        return;
      }
      sealedBlocksWaiting = std::move(sealed->blocks);
    }
    if (!sealedBlocksWaiting.isEmpty()) {
      write(sealedBlocksWaiting.takeFirst());
      if (done || !sealer) return;
      if (remainingFileLen < 1 && sealer->empty() && sealedBlocksWaiting.isEmpty()) {
        sealer.reset();  // the bundle's last block
        sealerSource.reset();
        return;
      }
    }
  }
  feedSealer();
}

void XJsendConn::feedSealer() {
  // ...and the workers get the next parts of the file.
  const int64_t blockSize = fileBlockSize();
  while (remainingFileLen > 0 && !sealer->full()) {
    const int64_t n =
        std::min(remainingFileLen, blockSize * cipherPipeline<sealedBlocks>::blocksPerJob);
    sealer->submit([fn = encipher, file = sealerSource, offset = sealerOffset, n, blockSize] {
      return std::optional<sealedBlocks>(sealPart(fn, *file, offset, n, blockSize));
    });
    sealerOffset += n;
    remainingFileLen -= n;
  }
}

void XJsendConn::writeFileBlock() {
  if (!curFile || !conn) return;
  const int64_t n = nextFileBlockSize();
  const QByteArray bytes = curFile->read(n);
  if (bytes.size() != n) {
    fail(cannotRead);
    return;
  }
  remainingFileLen -= n;
  if (remainingFileLen < 1) curFile.reset();
  if (bytes.isEmpty()) return;
  const auto data = prepare(bytes);
  if (!data) {
    fail(cannotEncipher);
    return;
  }
  write(*data);
}

void XJsendConn::write(const QByteArray& data) {
  if (!conn) {
    abort();
    return;
  }
  const int32_t space = conn->getSpaceInOutputBuffer();
  sending = true;
  if (data.size() > space) {
    if (space > 0) conn->dowrite(data.left(space));
    pendingWriteData = data.mid(std::max(space, 0));
  } else {
    conn->dowrite(data);
  }
}

void XJsendConn::endpointDataAvailable(endpoint& e) {
  auto keep = weak_from_this().lock();
  QString missing;
  if (!conn) missing = ".conn" + missing;
  if (!node)
    missing = ".node" + missing;
  else if (!node->destinations)
    missing = ".node.destinations" + missing;
  betaStuff::guarded(
      [&] {
        const QByteArray data = e.ReadAll();
        XJstuff::XJNlog(6, label + " XJsendConn",
                        "reply from " + e.getPrintableAddress() + " : " +
                            logger::peerText(QString::fromUtf8(data)));
        if (done) return;
        reply += data;
        // A sealed answer ends only after its seal: a result line of its own may end in "."
        // (a name), and the bytes after it may come later.
        const bool complete = reply.contains(replyEnd) ||
                              (!crypter && accepted(reply) && reply.endsWith(".\r\n")) ||
                              reply.size() > maxReply;
        if (!complete) return;
        replyComplete();
      },
      label + missing);
}

void XJsendConn::replyComplete() {
  done = true;
  const QString address = conn ? conn->getPrintableAddress() : QString();
  how = ending::refused;
  if (reply.size() > maxReply && !accepted(reply)) {
    error = QStringLiteral("reply too long");
  } else if (reply.startsWith('+')) {
    const QString meant = sealExpectedFrom();
    const cipherFraming::sealCheck seal =
        crypter ? cipherFraming::answerSealed(*crypter, sentOpener, meant, reply.left(maxReply))
                : cipherFraming::sealCheck::unsealed;
    sealChecked = seal == cipherFraming::sealCheck::sealed;
    if (crypter && !sealChecked) {
      const bool byAnother = seal == cipherFraming::sealCheck::byAnother;
      XJstuff::XJNlog(3, label + " XJsendConn",
                      QString(byAnother ? "Answer for %1 from %2 sealed by another member"
                                        : "Unsealed answer to an enciphered message for %1 "
                                          "from %2")
                          .arg(logger::peerText(meant), address));
      // Whoever answers there is not the member: nothing goes there again until the member is
      // heard from, and its mail waits for that.
      if (!msgID.isEmpty() && node && node->destinations)
        node->destinations->setUnavailable(destName);
      fail(QString::fromLatin1(byAnother ? sealedByAnother : unsealedAnswer), ending::notThere);
      return;
    }
    how = ending::taken;
    if (isPing && accepted(reply)) {
      const helloPacket hello(reply.mid(3));
      if (hello.isValid && !hello.name.isEmpty() && node && node->destinations && conn) {
        node->destinations->addPingAnswer(hello, conn->getAddress());
        node->destinations->saveSoon();
      }
    }
  } else if (reply.startsWith('-')) {
    const qsizetype end = reply.indexOf("\r\n");
    error = QString::fromUtf8(reply.mid(1, end - 1)).trimmed();
    // An empty error would read as delivered.
    if (error.isEmpty()) error = QStringLiteral("no reason given");
    // The user we meant is not who sits at that address now: his mail waits until he is heard
    // from elsewhere, and is not offered there again meanwhile.
    if (saysNotHere(error)) {
      how = ending::notThere;
      if (!msgID.isEmpty() && node && node->destinations)
        node->destinations->setUnavailable(destName);
    }
  } else {
    error = QString::fromUtf8(reply);
  }
  if (!error.isEmpty()) {
    XJstuff::XJNlog(5, label + " XJsendConn",
                    "Bad reply from " + address + " : " + logger::peerText(error));
    error = "recipient did not accept the message and gave the error message: " + error;
  }
  Close();
}

void XJsendConn::deQueue() {
  if (!queued) return;
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        XJconn::deQueue();
        if (transferProgress) transferProgress->removeItem(progressID);
        if (mySendProgressTimer) mySendProgressTimer->stop();
        curFile.reset();
        sealer.reset();
        sealerSource.reset();
        sealedBlocksWaiting.clear();
        if (isPing && node) node->pingEnded(peerAddress, *this, pingOutcome());
        if (msgID.isEmpty()) return;
        QString outcome = error;
        if (!done && !taken()) {
          if (node && node->destinations) node->destinations->setUnavailable(destName);
          outcome = lastErr == 0
                        ? QStringLiteral("unable to establish TCP/IP connection")
                        : "TCP/IP connection error: " + stringUtilities::integerToString(lastErr);
        }
        if (senderClient) senderClient->XJsenderClientFinished(this, msgID, destName, outcome);
      },
      label);
}

pingRetrier::outcome XJsendConn::pingOutcome() const {
  using outcome = pingRetrier::outcome;
  if (taken()) return outcome::answered;
  if (reply.startsWith('-')) return outcome::busy;
  if (!reply.isEmpty()) return outcome::other;
  // Ended here without a reply (aborted, or the message could not go) or by the network.
  return done ? outcome::aborted : outcome::unreachable;
}

void XJsendConn::abort() {
  auto keep = weak_from_this().lock();
  betaStuff::guarded([&] {
    if (!done) {
      done = true;
      if (!taken()) error = QStringLiteral("sending was aborted");
    }
    XJconn::abort();
  });
}

bool XJsendConn::taken() const { return accepted(reply) && (!crypter || sealChecked); }

QString XJsendConn::sealExpectedFrom() const {
  if (!answerer.isEmpty() || !isPing) return answerer;
  // A ping to an address where nobody in particular is expected: the hello it answers with
  // says who answers, and the seal must say the same.
  return helloPacket(reply.mid(3)).name;
}

XJsendConn::ending XJsendConn::outcome() const { return taken() ? ending::taken : how; }

bool XJsendConn::saysNotHere(const QString& text) {
  return text.simplified().compare(QLatin1String(XJnode::notAddressedHere), Qt::CaseInsensitive) ==
         0;
}

void XJsendConn::fail(const QString& why, ending kind) {
  done = true;
  error = why;
  how = kind;
  XJconn::abort();
}

}  // namespace quillet
