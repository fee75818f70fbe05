#include "transport/XJreceiveConn.h"

#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "core/randomGetter.h"
#include "core/stringUtilities.h"
#include "directory/XJdestinationList.h"
#include "transport/XJreceiveHost.h"
#include "transport/XJstuff.h"
#include "transport/cipherFraming.h"

namespace quillet {

namespace {

QString drawReceiveLabel() {
  static randomGetter labels;
  return stringUtilities::doubleToString(labels.getRandom(1000, 0));
}

}  // namespace

XJreceiveConn::XJreceiveConn(std::shared_ptr<endpoint> e, XJreceiveHost& theHost)
    : XJconn(QStringLiteral("XJreceiveConn")),
      label(drawReceiveLabel()),
      host(theHost),
      crypt(theHost.receiveCrypterHolder()),
      sink(theHost.receiveAttachmentsFolder()),
      reader(&sink),
      memory(theHost.receiveMemory()) {
  conn = std::move(e);
  crypt.handOverBlocks();
  reader.pairComplete = [this](int32_t number, const QString& key, const QString& value) {
    pairArrived(number, key, value);
  };
}

std::shared_ptr<XJreceiveConn> XJreceiveConn::make(std::shared_ptr<endpoint> e,
                                                   XJreceiveHost& host) {
  std::shared_ptr<XJreceiveConn> c(new XJreceiveConn(e, host));
  betaStuff::guarded(
      [&] {
        if (c->conn) c->conn->setClient(c.get());
      },
      c->label);
  return c;
}

XJreceiveConn::~XJreceiveConn() {
  // The reader deletes a bundle still being written; nothing else is left to do.
  betaStuff::guarded(
      [&] {
        if (conn) conn->setClient(nullptr);
        if (memory) memory->release(memoryHeld);
      },
      label);
}

void XJreceiveConn::leaveQueue() {
  unsealer.reset();
  gathered.clear();
  unsealJobs.clear();
  plainInFlight = 0;
  valuesInFlight = 0;
  if (!done) reader.abandon();
  if (memory) memory->release(memoryHeld);
  host.receiveDeQueue(*this);
}

void XJreceiveConn::endpointDataAvailable(endpoint& e) {
  auto keep = weak_from_this().lock();
  betaStuff::guarded(
      [&] {
        if (done) {
          // After the end line later bytes stay unread. A refused peer's are dropped as they
          // come: its connection then shows as held up by the peer, which the listener closes
          // first when the slots run short.
          if (refused)
            while (e.getAvailableDataLength() > 0 && !e.Read(64 * 1024).isEmpty()) {
            }
          return;
        }
        // A full pipeline reads on once its results have made room.
        if (unsealer && unsealer->full()) return;
        turnLeft = turnBytes;
        readFrom(e);
        handleData();
        readOnLaterTurn();
      },
      label);
}

void XJreceiveConn::endpointDisconnected(endpoint& e) {
  auto keep = weak_from_this().lock();
  lastBytes = true;
  endpointDataAvailable(e);
  XJconn::endpointDisconnected(e);
}

void XJreceiveConn::endpointError(endpoint& e, int32_t code) {
  auto keep = weak_from_this().lock();
  lastBytes = true;
  endpointDataAvailable(e);
  XJconn::endpointError(e, code);
}

void XJreceiveConn::readFrom(endpoint& e) {
  int64_t count = e.getAvailableDataLength();
  if (!lastBytes) count = std::min(count, turnLeft);
  if (count < 1) return;
  // Straight into the cipher reader's buffer: a bundle's bytes are copied once less.
  const int64_t got = e.readInto(crypt.appendSpace(count), count);
  crypt.appended(got);
  turnLeft -= got;
}

void XJreceiveConn::readOnLaterTurn() {
  // The endpoint tells of bytes only as more arrive: those it holds already are fetched here.
  if (done || laterTurnQueued || lastBytes || !conn || conn->getAvailableDataLength() < 1) return;
  // A full pipeline reads on once its results have made room.
  if (unsealer && unsealer->full()) return;
  laterTurnQueued = true;
  if (reader.bundleLeft() == 0) readsAtHand.emplace();
  QTimer::singleShot(0, [w = weak_from_this()] {
    auto self = std::static_pointer_cast<XJreceiveConn>(w.lock());
    if (!self) return;
    self->laterTurnQueued = false;
    self->readsAtHand.reset();
    if (self->conn) self->endpointDataAvailable(*self->conn);
  });
}

void XJreceiveConn::handleData() {
  betaStuff::guarded(
      [&] {
        using pipeline = cipherPipeline<openedBlocks>;
        // What each turn took in is weighed before the next, and what the last one took at the end.
        const auto weighLast = qScopeGuard([this] { keepWithinMemory(); });
        while (!done) {
          if (!keepWithinMemory()) return;
          if (!takeOpened()) return;
          if (unsealer && unsealer->full()) return;
          // The gathered blocks go to a worker together once they are enough for a job, or once
          // no more are at hand and the workers have nothing else to do: a pipeline full of jobs
          // of one block each would hold back the reading with little in flight.
          if (gathered.size() >= size_t(pipeline::blocksPerJob)) {
            submitGathered();
            continue;
          }
          const bool inFlight = (unsealer && !unsealer->empty()) || !gathered.empty();
          if (!laterRefusal.isEmpty()) {
            if (!gathered.empty())
              submitGathered();
            else if (!inFlight)
              returnError(laterRefusal);
            else
              return;
            continue;
          }
          cipherReader::event next = crypt.next();
          if (crypt.crypter()) openerRead();
          switch (next.what) {
            case cipherReader::kind::wait:
              // Bytes the endpoint held back while the pipeline was full, within the turn's share.
              if (conn && conn->getAvailableDataLength() > 0 && (turnLeft > 0 || lastBytes))
                readFrom(*conn);
              else if (!gathered.empty() && (!unsealer || unsealer->empty()))
                submitGathered();
              else
                return;
              break;
            case cipherReader::kind::refused:
              if (inFlight)
                laterRefusal = next.refusal;
              else
                returnError(next.refusal);
              break;
            case cipherReader::kind::plain:
              readPlain(next.plain);
              break;
            case cipherReader::kind::sealed:
              takeSealed(next);
              break;
          }
        }
      },
      label);
}

int64_t XJreceiveConn::heldBytes() const {
  int64_t held = crypt.heldBytes() + buffer.size() + reader.valueBytes() + valuesInFlight;
  for (const sealedBlock& b : gathered) held += b.plainLength;
  return held;
}

bool XJreceiveConn::keepWithinMemory() {
  if (done) return false;
  if (!memory || memory->resize(memoryHeld, heldBytes())) return true;
  returnError(QString::fromLatin1(tooMuchHeld));
  return false;
}

bool XJreceiveConn::takeSealed(const cipherReader::event& block) {
  if (!decipher && crypt.crypter()) decipher = crypt.crypter()->concurrentDecryptor();
  const bool inFlight = (unsealer && !unsealer->empty()) || !gathered.empty();
  using pipeline = cipherPipeline<openedBlocks>;
  if (!inFlight &&
      (block.sealedLength < pipeline::inlineBelow || !decipher || !pipeline::available())) {
    const QByteArray text =
        QByteArray::fromRawData(block.sealed.constData() + block.sealedFrom, block.sealedLength);
    const std::optional<QByteArray> plain =
        decipher ? decipher(text)
                 : (crypt.crypter() ? crypt.crypter()->decryptBlock(text) : std::nullopt);
    if (!plain) {
      returnError(QString::fromLatin1(cipherFraming::badBlock));
      return false;
    }
    return readPlain(*plain);
  }
  gathered.push_back({block.sealed, block.sealedFrom, block.sealedLength,
                      crypt.crypter()->plainLength(block.sealedLength)});
  return true;
}

void XJreceiveConn::submitGathered() {
  using pipeline = cipherPipeline<openedBlocks>;
  if (!unsealer)
    unsealer = std::make_unique<pipeline>(pipeline::defaultDepth(), [this] {
      auto keep = weak_from_this().lock();
      turnLeft = turnBytes;
      handleData();
      readOnLaterTurn();
    });
  int64_t length = 0;
  for (const sealedBlock& b : gathered) length += b.plainLength;
  // Blocks whose bytes all belong to the bundle, after those of the jobs ahead, go straight
  // into the bundle file at their place. (While the bundle is being read, the wire reader has
  // taken every plain byte it was given.)
  bundlePlace place;
  if (length > 0 && buffer.isEmpty() && reader.bundleLeft() - plainInFlight >= length &&
      (place.file = sink.bundleFile())) {
    if (!bundleTurn) bundleTurn = std::make_shared<std::mutex>();
    place.turn = bundleTurn;
    place.offset = reader.bundleTaken() + plainInFlight;
  }
  unsealJobs.push_back({length, place.file != nullptr});
  plainInFlight += length;
  if (!place.file) valuesInFlight += length;
  unsealer->submit([fn = decipher, blocks = std::exchange(gathered, {}), place = std::move(place)] {
    return openBlocks(fn, blocks, place);
  });
}

std::optional<XJreceiveConn::openedBlocks> XJreceiveConn::openBlocks(
    const XJencryption::blockFunction& decipher, const std::vector<sealedBlock>& blocks,
    const bundlePlace& place) {
  openedBlocks out;
  out.plain.reserve(blocks.size());
  for (const sealedBlock& b : blocks) {
    std::optional<QByteArray> plain =
        decipher(QByteArray::fromRawData(b.bytes.constData() + b.from, b.length));
    // A block of another length than its cipher promised would put later blocks in the wrong
    // places: it is refused like one that does not decipher.
    if (!plain || plain->size() != b.plainLength) return std::nullopt;
    out.plain.push_back(std::move(*plain));
  }
  if (!place.file) return out;
  // The file system writes into one file at a time and has the other writers spin while they
  // wait, which burns the cores the ciphers need: the jobs take turns here, asleep. A job takes
  // its turn once for all its blocks: each hand-over of the turn wakes a thread, which costs
  // more than the writing of a block.
  const std::lock_guard<std::mutex> myTurn(*place.turn);
  int64_t offset = place.offset;
  for (const QByteArray& plain : out.plain) {
    if (!place.file->writeAllAt(plain.constData(), plain.size(), offset))
      return openedBlocks{{}, "unable to write attachments: " + qt_error_string(errno)};
    offset += plain.size();
  }
  out.plain.clear();
  return out;
}

bool XJreceiveConn::takeOpened() {
  while (unsealer && unsealer->hasResult()) {
    const std::optional<openedBlocks> opened = unsealer->take();
    const unsealJob job = unsealJobs.front();
    unsealJobs.pop_front();
    plainInFlight -= job.plainLength;
    if (!job.intoBundle) valuesInFlight -= job.plainLength;
    if (!opened) {
      returnError(QString::fromLatin1(cipherFraming::badBlock));
      return false;
    }
    if (!opened->error.isEmpty()) {
      returnError(opened->error);
      return false;
    }
    if (job.intoBundle) {
      if (!afterRead(reader.bundleWrittenElsewhere(job.plainLength))) return false;
    } else {
      for (const QByteArray& plain : opened->plain)
        if (!readPlain(plain)) return false;
    }
  }
  return !done;
}

bool XJreceiveConn::readPlain(const QByteArray& plain) {
  if (buffer.isEmpty())
    buffer = plain;  // shared, not copied
  else
    buffer += plain;
  return afterRead(reader.read(buffer));
}

bool XJreceiveConn::afterRead(XJmessageWireReader::readResult result) {
  if (!refusal.isEmpty()) {
    returnError(refusal);
  } else if (result == XJmessageWireReader::readResult::failed) {
    returnError(reader.error());
  } else if (result == XJmessageWireReader::readResult::complete) {
    finishMessage();
  }
  return !done;
}

void XJreceiveConn::pairArrived(int32_t number, const QString& key, const QString& value) {
  if (!refusal.isEmpty()) return;
  switch (number) {
    case 1:
      platform = value;
      return;
    case 2:
      version = value;
      return;
    case 3:
      flags = value;
      return;
    case 4:
      break;
    default:
      return;
  }
  // The fourth pair is the sender's name: checked here, where it enters, before anything of
  // the sender is kept.
  if (!nameRules::isValidUserName(value)) {
    XJstuff::XJNlog(3, nodeType,
                    "refused a message whose " + logger::peerText(key) +
                        " breaks the name rule: " + logger::peerText(value));
    refusal = QString::fromLatin1(invalidSenderName);
    return;
  }
  if (claimsOurName(value)) {
    refusal = QString::fromLatin1(invalidSenderName);
    return;
  }
  openerRead();
  sender = value;
}

void XJreceiveConn::refreshSender() {
  // Only once the message is complete and known to be new: what a host plays back of a
  // recorded exchange, whole or cut short, tells nothing of where its sender is.
  if (sender.isEmpty() || !conn) return;
  if (XJdestinationList* list = host.receiveDestinations()) {
    list->addTCPIP(sender, conn->getAddress(), true, platform, version, flags, true);
    // Peer traffic writes the list at most once a second, however busy the network is.
    list->saveSoon();
  }
}

bool XJreceiveConn::claimsOurName(const QString& name) {
  XJdestinationList* list = host.receiveDestinations();
  const QString address = conn ? conn->getAddress() : QString();
  // Our own mail comes back to us over a connection of our own (a message to ourselves, one
  // returned to us): only that may name us as its sender.
  if (!list || !list->claimsOwnName(name, address)) return false;
  XJstuff::XJNlog(3, nodeType,
                  "refused a message from " + address + " that names us as its sender " +
                      logger::peerText(name));
  return true;
}

void XJreceiveConn::finishMessage() {
  done = true;
  std::shared_ptr<XJmessage> msg = reader.message();
  msg->arrivedEnciphered = crypt.isEnciphered();
  if (conn) msg->arrivedFrom = conn->getAddress();
  const QString from = msg->get(QStringLiteral("from")).toString();
  if (msg->defined(QStringLiteral("from")) && !nameRules::isValidUserName(from)) {
    XJstuff::XJNlog(3, nodeType, "refused a message from " + logger::peerText(from));
    returnError(QString::fromLatin1(invalidSenderName));
  } else if (claimsOurName(from)) {
    returnError(QString::fromLatin1(invalidSenderName));
  } else if (msg->hasAttachments() && !msg->bundleDamage().isEmpty()) {
    XJstuff::XJNlog(3, nodeType,
                    "refused a message from " + logger::peerText(from) + ": " + damagedAttachments);
    returnError(QString::fromLatin1(damagedAttachments));
  } else {
    if (host.refreshesSender(msg)) refreshSender();
    // Named before the handling, which may rename us (an administrator's rename) or pass the
    // message on with another route: the name its sender meant is the one it came under.
    const QString sealAs = crypt.isEnciphered() ? host.receiveSealName(msg.get()) : QString();
    const receiveReply answer = host.handleMessage(msg);
    if (answer.accepted)
      returnResult(answer.text, sealAs);
    else
      returnError(answer.text);
    if (answer.accepted && conn &&
        msg->get(QStringLiteral("type"))
                .toString()
                .compare(QLatin1String("ping"), Qt::CaseInsensitive) == 0)
      host.pingAnswered(conn->getAddress());
  }
  // A refused message keeps nothing: its bundle goes with it.
  if (refused)
    if (auto bundle = msg->get(QStringLiteral("encs")).as<fileItem>())
      QFile::remove(bundle->absolutePath());
}

void XJreceiveConn::openerRead() {
  if (openerTold || !conn) return;
  openerTold = true;
  conn->openerComplete();
}

void XJreceiveConn::returnResult(const QString& text, const QString& sealAs) {
  betaStuff::guarded(
      [&] {
        done = true;
        if (!conn) return;
        QByteArray answer = "+\r\n" + text.toUtf8();
        if (crypt.isEnciphered()) {
          // Sealed, so that the sender knows the answer comes from a holder of the key, and
          // under our name (the one it meant, when that is a name we had until lately), so
          // that it knows the exchange reached the peer it meant.
          const std::optional<QByteArray> seal = cipherFraming::answerSeal(
              *crypt.crypter(), crypt.openerBytes(),
              sealAs.isEmpty() ? host.receiveSealName(nullptr) : sealAs, text.toUtf8());
          if (!seal) {
            returnError(QStringLiteral("unable to seal the answer"));
            return;
          }
          answer += *seal;
        }
        conn->dowrite(answer + ".\r\n");
        // The sender waits for this: it leaves before the window work its message queued.
        conn->flushOutput();
        closeAfterAnswer();
      },
      label + u' ' + text);
}

void XJreceiveConn::returnOK() {
  betaStuff::guarded([&] { returnResult(QString()); }, label);
}

void XJreceiveConn::returnError(const QString& text) {
  betaStuff::guarded(
      [&] {
        done = true;
        refused = true;
        reader.abandon();
        XJstuff::XJNlog(5, nodeType,
                        "refused the exchange from " + (conn ? conn->getAddress() : QString()) +
                            ": " + logger::peerText(text));
        if (!conn) return;
        conn->dowrite("- " + text.toUtf8() + "\r\n.\r\n");
        conn->flushOutput();
        closeAfterAnswer();
      },
      label);
}

void XJreceiveConn::closeAfterAnswer() {
  // Not at once: closing with the peer's bytes still unread would reset the connection, and
  // the answer with it, before the peer has read it.
  QTimer::singleShot(answerLinger, [w = weak_from_this()] {
    auto self = std::static_pointer_cast<XJreceiveConn>(w.lock());
    if (self && self->conn) self->conn->closeConnection();
  });
}

}  // namespace quillet
