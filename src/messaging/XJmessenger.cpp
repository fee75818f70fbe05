#include "messaging/XJmessenger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <utility>

#include "core/SerializableStuff.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "directory/XJdestinationList.h"
#include "messages/XJattacher.h"
#include "messages/XJenvelopeStuff.h"
#include "messages/messageIdGenerator.h"
#include "messaging/XJsenderThread.h"
#include "transport/XJnetworkScanner.h"
#include "transport/XJnode.h"
#include "transport/XJsendConn.h"
#include "transport/XJstuff.h"

namespace quillet {

using betaStuff::failWith;
using betaStuff::guarded;
using betaStuff::guardedSlot;

const QString XJmessenger::kNotStored = QStringLiteral("the message could not be stored");

QString XJmessenger::logTemplate(const QString& templateName) {
  static const QHash<QString, QString> texts{
      {"templateDelivered", "Message to $1 delivered"},
      {"templateQueued", "Message to $1 queued"},
      {"templateReceived", "Message from $1 arrived"},
      {"templateRequeued", "Message to $1 re-queued"},
      {"templateSent", "Message to $1 sent"},
  };
  return texts.value(templateName);
}

XJmessenger::XJmessenger(const QString& dataFolder, XJnode* node, XJmessengerClient* client,
                         bool rebuild, const QString& folder, std::function<double()> now,
                         std::function<void(int32_t)> rebuildProgress)
    : rebuildProgress(std::move(rebuildProgress)),
      now(now ? std::move(now) : std::function<double()>(dateUtilities::nowTotalSeconds)),
      later(std::make_unique<QObject>()) {
  guarded([&] {
    loggingLevelMessages = 4;
    loggingLevelUserStatus = 5;
    SerializableStuff::RegisterSerializableFactory("XJen", this);
    SerializableStuff::RegisterSerializableFactory("XJed", this);
    if (rebuild) rebuildFolder(folder);
    this->node = node;
    this->client = client;
    if (node && node->destinations) node->destinations->registerDestinationStatusClient(this);
    returnAfterDelta = 259200;
    if (node) node->registerReceiverClient(this, "msg");
    const QDir data(dataFolder);
    messages = std::make_unique<ZQfHash>(data.filePath("messages"));
    envelopeStore = std::make_shared<fHash>(data.filePath("envelopes"));
    envelopes = std::make_unique<storedHash>(envelopeStore);
    expirationQueue = std::make_unique<XJexpirationQueue>(*this);
    // A sender gives up on a message when its delivery period ends; the hour covers the last
    // tries around that moment and clocks that differ. The longest period any kind gets: a
    // rename or an administrator's push played back after the base period would otherwise be
    // applied again.
    received = std::make_unique<receivedMessageIds>(
        data.filePath("received ids"), [this] { return this->now(); },
        [this] { return std::max(returnAfterDelta, controlChangePeriod) + 3600; });

    // Deliveries still under way when the program last stopped take up their deadlines again;
    // a send that was running then counts as not sent, and is stored so. The walk reads past
    // the store's cache: filling it with every envelope made start-up pay for all of them.
    XJenvelopeIterator walk(*envelopeStore);
    std::shared_ptr<XJenvelope> envelope;
    QStringList resume;
    while (walk.nextEnvelope(envelope)) {
      // An envelope that does not read now may still be there at the next start.
      if (walk.lastReadFailed()) continue;
      if (!envelope) {
        deleteMessage_(walk.lastKeyDelivered(), -1);
        continue;
      }
      auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
      if (delivery && delivery->isMessageNotDelvered() && keepMessage(delivery->id)) {
        if (delivery->isMessageInProgress()) {
          delivery->clearInProgress();
          envelopes->set(delivery->id, variant(delivery));
        }
        expirationQueue->insert(*delivery);
        if (delivery->delay == 0 && anyAvailable(delivery->getUndeliveredList()))
          resume << delivery->id;
      }
    }
    // A recipient that the directory still shows on-line from the last run gives no change of
    // status to send its mail on: that mail is offered once the start-up is over.
    if (!resume.isEmpty())
      QTimer::singleShot(
          0, later.get(), guardedSlot([this, resume] {
            for (const QString& id : resume) {
              auto delivery = getDelivery(id);
              if (delivery && delivery->isMessageNotDelvered() && delivery->delay == 0)
                queuePendingMessage(delivery);
            }
          }));
  });
}

bool XJmessenger::anyAvailable(const list& names) const {
  if (!node || !node->destinations) return false;
  for (const variant& name : names.a)
    if (node->destinations->isAvailable(name.toString())) return true;
  return false;
}

XJmessenger::~XJmessenger() {
  // A return whose file is still being written is on disk with its delivery before the store
  // goes: the next start sends it.
  guarded([&] { finishReturnsWriting(false); });
  later.reset();  // drops posted sends first
  // Its last save reads the clock, which goes before it among the members.
  received.reset();
  if (node) {
    // Sends still under way must not report to a messenger that is gone.
    for (const auto& conn : node->sendQ)
      if (conn && conn->senderClient == this) conn->senderClient = nullptr;
    if (node->destinations) node->destinations->unregisterDestinationStatusClient(this);
    if (node->receiverClientFor("msg") == this) node->registerReceiverClient(nullptr, "msg");
  }
}

std::shared_ptr<Serializable> XJmessenger::serializableFactoryNew(const QString& tag) {
  return guarded(betaStuff::failWith(std::shared_ptr<Serializable>()),
                 [&]() -> std::shared_ptr<Serializable> {
                   if (tag.compare("XJen", Qt::CaseInsensitive) == 0)
                     return std::make_shared<XJenvelope>();
                   if (tag.compare("XJed", Qt::CaseInsensitive) == 0)
                     return std::make_shared<XJenvelopeDelivery>();
                   return nullptr;
                 });
}

std::unique_ptr<XJenvelopeIterator> XJmessenger::iterateEnvelopes() {
  return guarded(betaStuff::failWith(nullptr),
                 [&] { return std::make_unique<XJenvelopeIterator>(*envelopes); });
}

bool XJmessenger::keepMessage(const QString&) { return true; }

std::shared_ptr<XJenvelope> XJmessenger::getEnvelope(const QString& id) {
  if (!envelopes) return nullptr;
  return envelopes->get(id).as<XJenvelope>();
}

std::shared_ptr<XJenvelopeDelivery> XJmessenger::getDelivery(const QString& id) {
  return std::dynamic_pointer_cast<XJenvelopeDelivery>(getEnvelope(id));
}

// --- logging -----------------------------------------------------------------------------

void XJmessenger::makeLogEntry(const QString& templateName, const QString& name, int32_t level) {
  QString text = logTemplate(templateName);
  text.replace("$1", name);
  makeLogEntry(text, level);
}

void XJmessenger::makeLogEntry(const QString& text, int32_t level) {
  XJstuff::XJNlog(level, QString(), text);
}

void XJmessenger::logUserStatusChange(const QString& name, bool online) {
  QString text = online ? QStringLiteral("$1 came on-line") : QStringLiteral("$1 went off-line");
  text.replace(text.indexOf("$1"), 2, name);
  makeLogEntry(text, loggingLevelUserStatus);
}

// --- peer status -------------------------------------------------------------------------

void XJmessenger::destinationStatusChanged(const QString& name, const QString& status) {
  guarded([&] { logUserStatusChange(name, status == "1"); });
}

void XJmessenger::destinationStatusRefresh(XJdestinationList&, const QString&) {}

void XJmessenger::destinationMoved(const QString& name) {
  guarded([&] { queuePendingSoon(name); });
}

bool XJmessenger::holdsMailFor(const QString& name) {
  // Every delivery not yet through has a deadline in the queue: a walk over those, not over the
  // whole store.
  if (!expirationQueue) return false;
  for (const XJmessageExpiration& entry : expirationQueue->entries()) {
    auto delivery = getDelivery(entry.messageID);
    if (!delivery) continue;
    const int32_t state = delivery->getState(name);
    if (state == XJenvelopeDelivery::kPending || state == XJenvelopeDelivery::kInProgress)
      return true;
  }
  return false;
}

// --- network scan ------------------------------------------------------------------------

void XJmessenger::scanNetwork() {}

void XJmessenger::XJnetworkScannerFinished() {
  // The scanner is calling from its own last step: let it finish before it goes.
  if (auto finished = std::move(scanner)) QTimer::singleShot(0, later.get(), [finished] {});
  if (client) client->XJmessengerClientNetworkScanFinished();
}

void XJmessenger::XJnetworkScannerScanning() {}

// --- receiving ---------------------------------------------------------------------------

receiveReply XJmessenger::XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> message,
                                                         const QString&, bool local) {
  // Empty when the message was taken, else why it was refused. A fault of ours refuses it too:
  // its writer keeps it and offers it again, where an answer as taken would lose it.
  ++receiving;
  const auto handled = qScopeGuard([this] { --receiving; });
  const QString refusal = guarded(failWith(receiveReply::internalError().text), [&] {
    if (!message) return QString();
    // The writer's name is self-declared by the peer: it enters the system here.
    const QString writer = message->get("orig").toString();
    if (!local && message->defined("orig") && !nameRules::isValidUserName(writer)) {
      XJstuff::XJNlog(
          3, "XJmessenger",
          "dropped a message whose writer breaks the name rule: " + logger::peerText(writer));
      return QString();
    }
    // Known before it is given a new id here.
    const QByteArray key = local || !received ? QByteArray() : receivedMessageIds::keyOf(*message);
    if (received && received->seen(key)) {
      // Its sender lost our answer, or a host plays back a recorded connection.
      makeLogEntry("Message " + logger::peerText(message->get("id").toString()) + " from " +
                       logger::peerText(message->get("from").toString()) + " written by " +
                       logger::peerText(writer) + " arrived again; taken once",
                   loggingLevelMessages);
      return QString();
    }
    if (!local && filedBefore(*message)) {
      // Its writer sends it again because the answer to the first send never reached it.
      makeLogEntry("Message from " + logger::peerText(writer) + " arrived again; filed once",
                   loggingLevelMessages);
      return QString();
    }
    // Made before the message is given an id of ours: our user knows it by its writer's.
    // A receipt may run inside another's handling (our own copy handed over at once), so the
    // outer one's key comes back after it.
    const QByteArray outer =
        std::exchange(arrivingShownKey,
                      local || !received ? QByteArray() : receivedMessageIds::shownKeyOf(*message));
    const QByteArray outerKey = std::exchange(arrivingKey, key);
    const auto arrived = qScopeGuard([this, outer, outerKey] {
      arrivingShownKey = outer;
      arrivingKey = outerKey;
    });
    ensureUniqueMessageID(message);
    const QString result = deliverMessage(message, local);
    // Only a message taken is known again: one refused comes back from its writer to be taken.
    if (received && result.isEmpty()) received->add(key);
    return result;
  });
  return refusal.isEmpty() ? receiveReply::taken() : receiveReply::refused(refusal);
}

bool XJmessenger::XJreceiverClientTakenBefore(XJmessage& message) {
  return guarded(failWith(false), [&] {
    return (received && received->seen(receivedMessageIds::keyOf(message))) || filedBefore(message);
  });
}

int32_t XJmessenger::hopsOf(XJmessage& message) {
  // A message without the count has passed no server.
  return std::max(message.get("hopCount").toInt(), int32_t{0});
}

bool XJmessenger::filedBefore(XJmessage& message) {
  const QString id = message.get("id").toString();
  if (!messageIdGenerator::isValidId(id) || !messages || !envelopes) return false;
  // Under its own id, or under the one it got when that was taken here; a copy that a server
  // had to file under another id carries the writer's one in "idorig".
  const QString writer = message.get("orig").toString();
  QStringList keys{id, alternateId(writer, id)};
  const QString writersId = message.get("idorig").toString();
  if (messageIdGenerator::isValidId(writersId) && writersId != id)
    keys << writersId << alternateId(writer, writersId);
  // The ids are anybody's to name, and a message filed under one may be an archived transcript
  // of any size: the envelope and the writer settle most keys, and only what they leave open
  // reads the stored message, without its text.
  QString subject;
  bool subjectMade = false;
  for (const QString& key : std::as_const(keys)) {
    if (!messages->defined(key)) continue;
    auto envelope = getEnvelope(key);
    if (!envelope || envelope->sentByMe || envelope->who != writer) continue;
    // Compared as filed: the subject and the writer's name have not been through the store's
    // encoding.
    if (!std::exchange(subjectMade, true)) subject = XJenvelopeStuff::envelopeGetSubject(message);
    if (envelope->subject != subject) continue;
    auto stored = messages->getMHead(key);
    if (!stored) continue;
    // A copy that passed more servers than the one filed went round a loop of servers and
    // came back: the loop ends at the hop limit, with the message back at its writer.
    if (hopsOf(message) > hopsOf(*stored)) continue;
    if (stored->get("orig").toString() == writer) return true;
  }
  return false;
}

void XJmessenger::ensureUniqueMessageID(std::shared_ptr<XJmessage> message) {
  const auto inUse = [this](const QString& id) {
    return (messages && messages->defined(id)) || (envelopes && envelopes->defined(id));
  };
  // An id that is taken here (ids are the writers' clocks, so two peers' ids meet) gives way
  // to one made from the writer and the id: every copy of the message gets the same one.
  const QString id = message->get("id").toString();
  if (messageIdGenerator::isValidId(id) && inUse(id)) {
    const QString alternate = alternateId(message->get("orig").toString(), id);
    if (!inUse(alternate)) {
      message->set("idorig", id);
      message->set("id", alternate);
      return;
    }
  }
  messageIds().ensureUsableId(*message, inUse);
}

QString XJmessenger::alternateId(const QString& writer, const QString& id) {
  const QByteArray digest = QCryptographicHash::hash((writer + QLatin1Char('\n') + id).toUtf8(),
                                                     QCryptographicHash::Sha256);
  const quint64 n = qFromBigEndian<quint64>(digest.constData()) % 1000000000000000000ULL;
  // 19 digits from 9: never one of the generator's, which are milliseconds of the clock.
  return QLatin1Char('9') + QString::number(n).rightJustified(18, QLatin1Char('0'));
}

QString XJmessenger::deliverToUserOnce(XJmessage& message, const QByteArray& key,
                                       const std::function<QString()>& deliver) {
  if (received && received->seen(key)) {
    makeLogEntry("Message " + logger::peerText(message.get("id").toString()) + " written by " +
                     logger::peerText(message.get("orig").toString()) + " from " +
                     logger::peerText(message.get("from").toString()) +
                     " came by another road; shown once",
                 loggingLevelMessages);
    message.deleteAttachments();
    return QString();
  }
  const QString result = deliver();
  if (received && result.isEmpty()) received->add(key);
  return result;
}

QString XJmessenger::deliverMessage(std::shared_ptr<XJmessage> message, bool local) {
  auto envelope = std::make_shared<XJenvelope>(*message, createEnvelopeSubject(message), 1, local);
  if (client) client->XJmessengerClientNewMessage(message, envelope);
  // The writer counts the message as delivered on our answer: a message that could not be
  // stored is refused, and its writer offers it again later.
  if (!messages->trySet(envelope->id, variant(message)).isEmpty()) return kNotStored;
  if (!envelopes->trySet(envelope->id, variant(envelope)).isEmpty()) {
    messages->delete_(envelope->id);
    return kNotStored;
  }
  if (client) client->XJmessengerClientMessageAddedToFolder(envelope);
  return QString();
}

QString XJmessenger::createEnvelopeSubject(std::shared_ptr<XJmessage> message) {
  return message ? XJenvelopeStuff::envelopeGetSubject(*message) : QString();
}

}  // namespace quillet
