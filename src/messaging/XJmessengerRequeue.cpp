// The second chance of an outgoing message (offered again when a send fails, a recipient comes
// back or a server changes) and its last resort (returned to its writer, or deleted, when its
// delivery period ends).
#include <QScopeGuard>
#include <QTimer>
#include <utility>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "messaging/XJmessenger.h"
#include "transport/XJnode.h"
#include "transport/XJsendConn.h"
#include "transport/XJstuff.h"

namespace quillet {

using betaStuff::guarded;

void XJmessenger::queuePendingMessages(const QString& name) {
  queuePendingMessages(QHash<QString, QString>{{name.toCaseFolded(), name}});
}

void XJmessenger::queuePendingMessages(const QHash<QString, QString>& names) {
  if (!messages || names.isEmpty()) return;
  auto walk = iterateEnvelopes();
  std::shared_ptr<XJenvelope> envelope;
  while (walk->nextEnvelope(envelope)) {
    auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
    if (!delivery || delivery->delay != 0) continue;
    list to;
    for (const variant& pending : delivery->getUndeliveredList().a) {
      const auto name = names.constFind(pending.toString().toCaseFolded());
      if (name != names.cend()) to.append(*name);
    }
    if (to.len() == 0) continue;
    if (auto message = messages->getMHead(delivery->id))
      sendMessage(message, delivery, to, nullptr);
  }
}

void XJmessenger::reQueueSoon() {
  reQueueWanted = true;
  statusWorkSoon();
}

void XJmessenger::queuePendingSoon(const QString& name) {
  pendingWanted.insert(name.toCaseFolded(), name);
  statusWorkSoon();
}

void XJmessenger::statusWorkSoon() {
  if (statusWorkPosted || !later) return;
  statusWorkPosted = true;
  const qint64 since =
      sinceStatusWork.isValid() ? sinceStatusWork.elapsed() : qint64{statusWorkSpacingMs};
  const int delay = since >= statusWorkSpacingMs ? 0 : int(statusWorkSpacingMs - since);
  QTimer::singleShot(delay, later.get(), betaStuff::guardedSlot([this] { runStatusWork(); }));
}

void XJmessenger::runStatusWork() {
  statusWorkPosted = false;
  const QHash<QString, QString> names = std::exchange(pendingWanted, {});
  if (std::exchange(reQueueWanted, false))
    reQueueMessages();
  else
    queuePendingMessages(names);
  // The spacing runs from the walk's end, so that a long walk is never followed at once by the
  // next.
  sinceStatusWork.start();
}

void XJmessenger::queuePendingMessage(std::shared_ptr<XJenvelopeDelivery> delivery) {
  guarded([&] {
    if (!delivery) return;
    const list pending = delivery->getUndeliveredList();
    if (pending.len() == 0) return;
    if (auto message = messages->getMHead(delivery->id))
      sendMessage(message, delivery, pending, nullptr);
  });
}

void XJmessenger::retryHeldUntilTick() {
  const QSet<QString> ids = std::exchange(heldForTick, {});
  for (const QString& id : ids) {
    const auto byName = holds.find(id);
    if (byName == holds.end()) continue;
    for (addressHolds& atAddresses : *byName)
      for (sendHold& hold : atAddresses) hold.untilTick = false;
    if (auto delivery = getDelivery(id)) queuePendingMessage(delivery);
  }
}

void XJmessenger::reQueueMessage(std::shared_ptr<XJmessage> message,
                                 std::shared_ptr<XJenvelopeDelivery> delivery) {
  guarded([&] {
    const list recipients = getDestinationsForRequeuing(message, delivery);
    if (delivery->delay == 0) sendMessage(message, delivery, recipients, nullptr);
    if (client) {
      client->XJmessengerClientMessageDeletedFromFolder(delivery->id, delivery->folderID);
      client->XJmessengerClientMessageAddedToFolder(delivery);
    }
    makeLogEntry("templateRequeued", logger::peerText(message->get("to").toString()),
                 loggingLevelUserStatus);
  });
}

void XJmessenger::reQueueMessages() {
  if (!messages) return;
  auto walk = iterateEnvelopes();
  std::shared_ptr<XJenvelope> envelope;
  while (walk->nextEnvelope(envelope)) {
    auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
    if (!delivery || !delivery->isMessageNotDelvered() || delivery->delay != 0) continue;
    if (auto message = messages->getMHead(delivery->id)) reQueueMessage(message, delivery);
  }
}

std::optional<QStringList> XJmessenger::bundlesStillToDeliver() {
  return guarded(betaStuff::failWith(std::nullopt), [&]() -> std::optional<QStringList> {
    QStringList bundles;
    if (!messages) return bundles;
    // A return still being written has no delivery yet: its bundle is still to deliver.
    finishReturnsWriting(true);
    auto walk = iterateEnvelopes();
    std::shared_ptr<XJenvelope> envelope;
    while (walk->nextEnvelope(envelope)) {
      // An envelope or message that could not be read may be mail still to deliver.
      if (walk->lastReadFailed()) return std::nullopt;
      auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
      if (!delivery || !delivery->isMessageNotDelvered()) continue;
      std::shared_ptr<XJmessage> message;
      if (!messages->tryGetMHead(delivery->id, message)) return std::nullopt;
      if (message) bundles << message->bundlePaths();
    }
    return bundles;
  });
}

double XJmessenger::getReturnAfterDelta(std::shared_ptr<XJmessage>) { return returnAfterDelta; }

list XJmessenger::getDestinationsForRequeuing(std::shared_ptr<XJmessage>,
                                              std::shared_ptr<XJenvelopeDelivery> delivery) {
  return delivery ? delivery->getUndeliveredList() : list();
}

bool XJmessenger::canReturnThisMailType(const QString& type) {
  return type.compare("mail", Qt::CaseInsensitive) == 0 ||
         type.compare("alert", Qt::CaseInsensitive) == 0;
}

bool XJmessenger::dontReturnMessage(std::shared_ptr<XJmessage> message, QString& logText) {
  const QString type = message->get("ZQtype").toString();
  if (canReturnThisMailType(type)) return false;
  if (type.compare("ret", Qt::CaseInsensitive) == 0) {
    logText = QStringLiteral(
        "A message that was waiting to be returned to $1 has timed out and is being deleted");
    logText.replace(logText.indexOf("$1"), 2, logger::peerText(message->get("to").toString()));
  }
  return true;
}

QString XJmessenger::returnMessageResetKeys(std::shared_ptr<XJmessage> message,
                                            std::shared_ptr<XJenvelopeDelivery> delivery,
                                            const QString& reason) {
  QString notice =
      QStringLiteral("Delivery Failed$RMessage to $1 returned: $2$ROriginal message:$R");
  const QString undelivered = delivery ? delivery->getUndeliveredListAsString() : QString();
  notice.replace(notice.indexOf("$1"), 2, undelivered);
  notice.replace(notice.indexOf("$2"), 2, reason);
  notice.replace("$R", "\r");
  // Wherever the text is kept: a long one stays in the store's file.
  message->prependText(notice);
  message->set("ZQtype", "ret");
  const QString writer = message->get("orig").toString();
  message->set("to", writer);
  message->set("orig", node->myname);
  message->set("from", node->myname);
  message->set("fromFlags", node->myFlags);
  message->set("date", now());
  return writer;
}

bool XJmessenger::sendStillMoving(const QString& id, double leastPerSecond) const {
  if (!node) return false;
  for (const auto& conn : node->sendQ)
    if (conn && conn->msgID == id && conn->stillMoving(leastPerSecond)) return true;
  return false;
}

bool XJmessenger::waitsBehindMovingSends(const QString& id, double leastPerSecond) const {
  if (!node) return false;
  for (auto line = waitingForSlot.cbegin(); line != waitingForSlot.cend(); ++line) {
    if (!line->ids.contains(id)) continue;
    for (const auto& conn : node->sendQ)
      if (conn && conn->destName.toCaseFolded() == line.key() && conn->stillMoving(leastPerSecond))
        return true;
  }
  return false;
}

bool XJmessenger::stillUnderWay(const QString& id, double leastPerSecond) const {
  return sendStillMoving(id, leastPerSecond) || waitsBehindMovingSends(id, leastPerSecond);
}

double XJmessenger::leastPaceOf(const QString& id) {
  // Mail coming back to its writer has nowhere else to go: its period's end deletes it. So it
  // goes on while its writer takes any of it, at whatever pace.
  auto message = messages ? messages->getMHead(id) : nullptr;
  const bool goingBack =
      message && message->get("ZQtype").toString().compare("ret", Qt::CaseInsensitive) == 0;
  return goingBack ? 0 : XJsendConn::movingBytesPerSecond;
}

void XJmessenger::settleWaitingReturns() {
  const QStringList ids = returnsWaiting.keys();
  for (const QString& id : ids) {
    // Delivered to everyone meanwhile, or gone: nothing is left to return.
    const auto delivery = getDelivery(id);
    if (!delivery || !delivery->isMessageNotDelvered()) {
      returnsWaiting.remove(id);
      continue;
    }
    if (!stillUnderWay(id, leastPaceOf(id))) returnMessageToSender(id, returnsWaiting.value(id));
  }
  if (!returnsWaiting.isEmpty()) armWaitingReturns();
}

void XJmessenger::armWaitingReturns() {
  if (waitingReturnsArmed || !later) return;
  waitingReturnsArmed = true;
  QTimer::singleShot(kWaitingReturnsCheckMs, later.get(), betaStuff::guardedSlot([this] {
                       waitingReturnsArmed = false;
                       settleWaitingReturns();
                     }));
}

void XJmessenger::returnMessageToSender(const QString& id, const QString& reason) {
  guarded([&] {
    // Already on its way back: its new file is being written.
    if (returnsWriting.contains(id)) return;
    // A large message on its way to a busy colleague may take longer than its period: cut short,
    // it would come back however often it was sent. It goes on while it moves, and so does one
    // waiting its turn behind sends to him that move: he is taking them one after another.
    if (stillUnderWay(id, leastPaceOf(id))) {
      returnsWaiting.insert(id, reason);
      armWaitingReturns();
      return;
    }
    returnsWaiting.remove(id);
    // A send still running would deliver what the notice reports as not delivered.
    abortMessageSend(id);
    auto message = messages->getMHead(id);
    auto envelope = getEnvelope(id);
    auto delivery = std::dynamic_pointer_cast<XJenvelopeDelivery>(envelope);
    dropHolds(id);
    envelopes->delete_(id);
    // Windows drop the row of the folder the envelope was actually listed in.
    if (client)
      client->XJmessengerClientMessageDeletedFromFolder(id, envelope ? envelope->folderID : 2);
    if (!message) return;
    QString logText;
    if (dontReturnMessage(message, logText)) {
      if (!logText.isEmpty()) XJstuff::XJNlog(3, "XJmessenger", logText);
      message->deleteAttachments();
      messages->delete_(id);
      return;
    }
    const QString addressee = returnMessageResetKeys(message, delivery, reason);
    list to;
    to.append(addressee);
    // Written off the event loop, unless an arrival's answer waits for what it stores.
    const QString outer = std::exchange(returnToWrite, receiving == 0 ? id : QString());
    const auto restored = qScopeGuard([&] { returnToWrite = outer; });
    queueNewMessage(message, to, nullptr, 0);
  });
}

void XJmessenger::handleRequeuing(const QString&, const QString&,
                                  std::shared_ptr<XJmessage> message,
                                  std::shared_ptr<XJenvelopeDelivery> delivery) {
  reQueueMessage(message, delivery);
}

}  // namespace quillet
