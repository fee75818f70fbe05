// The road of an outgoing message: built, stored with its delivery envelope, given its deadline,
// handed to the node, and settled per recipient when the node reports each send.
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationList.h"
#include "messages/messageIdGenerator.h"
#include "messaging/XJmessenger.h"
#include "messaging/XJsenderThread.h"
#include "transport/XJnode.h"
#include "transport/XJsendConn.h"

namespace quillet {

using betaStuff::guarded;
using betaStuff::guardedSlot;

void XJmessenger::sendAsync(const QString& id, const QString& text, const list& destinations,
                            XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
                            std::shared_ptr<Dictionary> extras, int32_t folderAfterSend) {
  guarded([&] {
    auto thread =
        std::make_shared<XJsenderThread>(*this, id, text, destinations, progress,
                                         std::move(attacher), std::move(extras), folderAfterSend);
    QTimer::singleShot(0, later.get(), guardedSlot([thread] { thread->Event_Run(); }));
  });
}

void XJmessenger::send(const QString& id, const QString& text, const list& destinations,
                       XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
                       std::shared_ptr<Dictionary> extras, int32_t folderAfterSend) {
  guarded([&] {
    if (destinations.len() == 0) return;
    auto message = node->makeIDMessage(id, destinations, text, attacher.get());
    if (!message) return;
    if (extras)
      for (qsizetype i = 0; i < extras->Count(); ++i)
        message->set(extras->Key(i), extras->ValueAt(i));
    message->set("orig", node->myname);
    // Two messages made within one tick share the caller's id; the later one must not replace
    // the earlier in the stores.
    const auto inUse = [this](const QString& key) {
      return messages->defined(key) || envelopes->defined(key);
    };
    const QString given = message->get("id").toString();
    if (!messageIdGenerator::isValidId(given) || inUse(given))
      message->set("id", messageIds().next(inUse));
    queueNewMessage(message, destinations, progress, folderAfterSend);
  });
}

void XJmessenger::queueNewMessage(std::shared_ptr<XJmessage> message, const list& destinations,
                                  XJtransferProgress* progress, int32_t folderAfterSend) {
  const QString subject = createEnvelopeSubject(message);
  const double delta = getReturnAfterDelta(message);
  auto delivery =
      std::make_shared<XJenvelopeDelivery>(*message, subject, destinations, &destinations, delta);
  delivery->folderAfterSend = folderAfterSend;
  queueNewMessage(delivery, message, destinations, progress);
}

void XJmessenger::queueNewMessage(std::shared_ptr<XJenvelopeDelivery> delivery,
                                  std::shared_ptr<XJmessage> message, const list& destinations,
                                  XJtransferProgress* progress) {
  const QString id = message->get("id").toString();
  if (!returnToWrite.isEmpty() && id == returnToWrite && messages &&
      ZQfHash::storedInPieces(*message)) {
    // A return of a large message: its new file is written while the event loop turns, and it
    // goes once the file is in place (returnWritten).
    returnToWrite.clear();
    QString why;
    auto write =
        messages->setInBackground(id, message, guardedSlot([this, id](const QString& outcome) {
                                    returnWritten(id, outcome, returnsCarryOn);
                                  }),
                                  why);
    if (write) {
      returnsWriting.insert(id, {write, delivery, message, destinations});
      return;
    }
    // Not even begun (logged): as a store that failed.
    notStoredAsIs.insert(id);
    ++storeFailures;
    envelopes->trySet(id, variant(delivery));
    queueNewMessageDoSend(delivery, message, destinations, progress);
    return;
  }
  queueNewMessageDoStore(delivery, message);
  queueNewMessageDoSend(delivery, message, destinations, progress);
}

void XJmessenger::returnWritten(const QString& id, const QString& why, bool carryOn) {
  const auto found = returnsWriting.find(id);
  if (found == returnsWriting.end()) return;
  returnWrite done = std::move(*found);
  returnsWriting.erase(found);
  // As queueNewMessageDoStore records its outcome.
  if (why.isEmpty())
    notStoredAsIs.remove(id);
  else
    notStoredAsIs.insert(id);
  const bool envelopeStored = envelopes->trySet(id, variant(done.delivery)).isEmpty();
  if (!why.isEmpty() || !envelopeStored) ++storeFailures;
  if (carryOn) queueNewMessageDoSend(done.delivery, done.message, done.sendTo, nullptr);
  if (!why.isEmpty()) return;
  // The file it replaced is gone from the folder, and its storage is freed when its last
  // descriptor closes, which for a file of tens of megabytes takes the disk's time: the message
  // read from it lets go of it on a worker.
  std::vector<std::shared_ptr<const storedMessageBytes>> replaced;
  if (done.message->textInStore) replaced.push_back(done.message->textInStore->file);
  if (done.message->valuesInStore) replaced.push_back(done.message->valuesInStore->file);
  done.message->textInStore.reset();
  done.message->valuesInStore.reset();
  if (!replaced.empty())
    QThreadPool::globalInstance()->start(
        [replaced = std::move(replaced)]() mutable { replaced.clear(); });
}

void XJmessenger::finishReturnsWriting(bool carryOn) {
  const bool before = std::exchange(returnsCarryOn, carryOn);
  const auto restored = qScopeGuard([&] { returnsCarryOn = before; });
  while (!returnsWriting.isEmpty()) {
    const QString id = returnsWriting.cbegin().key();
    // Its end calls returnWritten.
    if (const auto write = returnsWriting.cbegin()->write) write->finishNow();
    returnsWriting.remove(id);  // a write that could not end leaves nothing to wait for
  }
}

void XJmessenger::queueNewMessageDoStore(std::shared_ptr<XJenvelopeDelivery> delivery,
                                         std::shared_ptr<XJmessage> message) {
  const QString id = message->get("id").toString();
  const bool messageStored = storeMessage(message);
  if (!envelopes->trySet(id, variant(delivery)).isEmpty() || !messageStored) ++storeFailures;
}

bool XJmessenger::storeMessage(const std::shared_ptr<XJmessage>& message) {
  const QString id = message->get("id").toString();
  if (!messages->trySet(id, variant(message)).isEmpty()) {
    notStoredAsIs.insert(id);
    return false;
  }
  notStoredAsIs.remove(id);
  return true;
}

void XJmessenger::queueNewMessageDoSend(std::shared_ptr<XJenvelopeDelivery> delivery,
                                        std::shared_ptr<XJmessage> message,
                                        const list& destinations, XJtransferProgress* progress) {
  expirationQueue->insert(*delivery);
  if (delivery->delay == 0) sendMessage(message, delivery, destinations, progress);
  if (client) {
    client->XJmessengerClientMessageDeletedFromFolder(message->get("id").toString(),
                                                      delivery->folderID);
    client->XJmessengerClientMessageAddedToFolder(delivery);
  }
  makeLogEntry("templateQueued", logger::peerText(message->get("to").toString()),
               deliveryLogLevel(message->get("ZQtype").toString()));
}

int32_t XJmessenger::deliveryLogLevel(const QString& type) {
  // A log that shows a message queued shows its delivery too: both lines share one level.
  return canReturnThisMailType(type) ? loggingLevelMessages : loggingLevelUserStatus;
}

void XJmessenger::sendMessage(std::shared_ptr<XJmessage> message,
                              std::shared_ptr<XJenvelopeDelivery> delivery,
                              const list& destinations, XJtransferProgress* progress) {
  guarded([&] {
    // Its period is over: only the sends already under way, or waiting their turn behind
    // others to the same recipient, may still reach anyone.
    if (returnsWaiting.contains(delivery->id) && delivery->id != slotTurn) return;
    // Being returned: it goes to its writer once its new file is in place.
    if (returnsWriting.contains(delivery->id)) return;
    list sendTo;
    for (int32_t i = 0; i < destinations.len(); ++i) {
      const QString name = destinations.get(i).toString();
      if (sendHeld(delivery->id, name)) continue;
      // A second copy under way at once would reach the recipient twice.
      if (sendRunning(delivery->id, name)) continue;
      if (sendsRunningTo(name) >= kSendsToOnePeer) {
        slotQueue& waiting = waitingForSlot[name.toCaseFolded()];
        if (!waiting.ids.contains(delivery->id)) {
          waiting.ids.insert(delivery->id);
          waiting.order.push_back(delivery->id);
        }
        continue;
      }
      if (!node->destinations || !node->destinations->isAvailable(name)) continue;
      sendTo.append(name);
      delivery->setState(name, XJenvelopeDelivery::kInProgress);
    }
    if (sendTo.len() == 0) return;
    // Every send streams the stored form, a piece at a time: a message a server passes on may
    // be as large as a peer may send, and its sends, retries and returns must not each make it
    // whole. What the store could not take goes from memory, as long as its values are there.
    const QString id = message->get("id").toString();
    std::shared_ptr<const storedMessageBytes> stored;
    if (!notStoredAsIs.contains(id)) stored = messages->openStored(id);
    if (!stored && message->valuesAreStored()) {
      makeLogEntry(
          "Message " + logger::peerText(id) + " could not be sent: its values cannot be read", 3);
      for (const variant& name : sendTo.a)
        delivery->setState(name.toString(), XJenvelopeDelivery::kPending);
      return;
    }
    node->sendMessage(message, sendTo, progress, this, stored);
  });
}

bool XJmessenger::sendRunning(const QString& id, const QString& name) const {
  if (!node) return false;
  for (const auto& conn : node->sendQ)
    if (conn && conn->msgID == id && conn->destName.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

int XJmessenger::sendsRunningTo(const QString& name) const {
  int running = 0;
  if (node)
    for (const auto& conn : node->sendQ)
      running += conn && conn->destName.compare(name, Qt::CaseInsensitive) == 0;
  return running;
}

void XJmessenger::offerFreedSlot(const QString& name) {
  // Run from a scope guard's destructor, where an exception would end the program unreported.
  guarded([&] {
    const QString key = name.toCaseFolded();
    // Each turn takes one id; a send that finds no room puts it back and ends the walk.
    while (waitingForSlot.contains(key) && sendsRunningTo(name) < kSendsToOnePeer) {
      slotQueue& waiting = waitingForSlot[key];
      if (waiting.order.empty()) {
        waitingForSlot.remove(key);
        break;
      }
      const QString id = waiting.order.front();
      waiting.order.pop_front();
      waiting.ids.remove(id);
      auto delivery = getDelivery(id);
      if (!delivery || !delivery->isMessagePending(name) || delivery->delay != 0) continue;
      auto message = messages->getMHead(id);
      if (!message) continue;
      list one;
      one.append(name);
      const QString outer = std::exchange(slotTurn, id);
      const auto restored = qScopeGuard([&] { slotTurn = outer; });
      sendMessage(message, delivery, one, nullptr);
    }
  });
}

void XJmessenger::XJsenderClientStarting(XJsendConn*, const QString&, const QString&) {}

void XJmessenger::XJsenderClientFinished(XJsendConn* conn, const QString& msgID,
                                         const QString& destName, const QString& error) {
  guarded([&] {
    // This send's room goes to the next message waiting for the same recipient; a return that
    // waited for this send goes once no other send of the message moves.
    const auto nextWaiting = qScopeGuard([&] {
      offerFreedSlot(destName);
      if (returnsWaiting.contains(msgID)) settleWaitingReturns();
    });
    auto delivery = getDelivery(msgID);
    // A report for a name the delivery does not hand the message to comes from an earlier
    // message of the same id (one returned to its writer while a send was running).
    if (!delivery || delivery->getState(destName) < 0) return;
    if (error.isEmpty()) {
      if (const auto byName = holds.find(msgID); byName != holds.end()) {
        byName->remove(destName.toCaseFolded());
        if (byName->isEmpty()) holds.erase(byName);
      }
      markEnvelopeAsDelivered(delivery, destName);
      const bool ended = !delivery->isMessageNotDelvered() && delivery->status == "10";
      if (ended) delivery->status = "11";
      // A delivery that ends here with its envelope moving to another folder, or going, is
      // written once below: every store write is a synchronous file replacement.
      const bool movesOn =
          !delivery->isMessageNotDelvered() && delivery->folderAfterSend != delivery->folderID;
      if (!movesOn) envelopes->set(msgID, variant(delivery));
      if (ended && client) client->XJmessengerClientMessageChanged(delivery);
      QString type;
      if (conn) {
        type = conn->ZQtype;
      } else if (auto message = messages->getMHead(msgID)) {
        type = message->get("ZQtype").toString();
      }
      makeLogEntry("templateDelivered", destName, deliveryLogLevel(type));
    } else {
      delivery->deliveryFailed(destName, error);
      envelopes->set(msgID, variant(delivery));
      // The error may carry the refusing peer's own text.
      makeLogEntry(
          QStringLiteral("Delivery to %1 failed (%2)").arg(destName, logger::peerText(error)),
          loggingLevelMessages);
      auto message = returnsWaiting.contains(msgID) ? nullptr : messages->getMHead(delivery->id);
      if (message && !aborting.contains(msgID)) {
        if (conn && conn->unsendable) {
          returnUnsendable(message, error);
        } else {
          // Whatever the peer answered, the message does not go there again at once.
          holdAfterFailure(msgID, destName, conn);
          handleRequeuing(msgID, error, message, delivery);
        }
      }
    }
    if (delivery->isMessageNotDelvered()) return;
    dropHolds(msgID);
    if (delivery->folderAfterSend == 0) {
      deleteMessage_(msgID, -1);
      expirationQueue->delete_(msgID);
      if (client) client->XJmessengerClientMessageDeletedFromFolder(msgID, delivery->folderID);
      return;
    }
    expirationQueue->delete_(delivery->id);
    if (auto message = messages->getMHead(msgID)) message->deleteAttachments();
    if (delivery->folderAfterSend != delivery->folderID) {
      const int32_t oldFolder = delivery->folderID;
      delivery->folderID = delivery->folderAfterSend;
      envelopes->set(msgID, variant(delivery));
      if (client) {
        client->XJmessengerClientMessageAddedToFolder(delivery);
        client->XJmessengerClientMessageDeletedFromFolder(delivery->id, oldFolder);
      }
    }
  });
}

void XJmessenger::holdAfterFailure(const QString& id, const QString& name, const XJsendConn* conn) {
  using ending = XJsendConn::ending;
  const ending how = conn ? conn->outcome() : ending::unanswered;
  const QString address =
      conn && !conn->peerAddress.isEmpty() ? conn->peerAddress : addressOf(name);
  addressHolds& atAddresses = holds[id][name.toCaseFolded()];
  auto found = std::find_if(atAddresses.begin(), atAddresses.end(),
                            [&](const sendHold& hold) { return hold.address == address; });
  if (found == atAddresses.end()) {
    if (atAddresses.size() >= kHeldAddresses) atAddresses.erase(atAddresses.begin());
    atAddresses.push_back(sendHold());
    found = std::prev(atAddresses.end());
    found->address = address;
  }
  sendHold& hold = *found;
  ++hold.failures;
  // Someone answered there: a refusing peer is asked again at the next tick, never flooded. A
  // user who is not at that address is off-line now, and his mail goes as soon as he is heard
  // from elsewhere.
  if (how == ending::refused || how == ending::notThere) {
    hold.untilTick = true;
    heldForTick.insert(id);
    return;
  }
  // Nobody answered: a peer whose program starts again there is reached within seconds, while
  // a host that keeps saying it is there and never answers is asked less and less often.
  const auto spacing = std::min(maxSendRetrySpacing,
                                sendRetrySpacing * (int64_t{1} << std::min(hold.failures - 1, 5)));
  hold.untilTick = false;
  hold.notBefore = std::chrono::steady_clock::now() + spacing;
  if (!hold.timerArmed) armSpacing(hold, id, name, spacing);
}

void XJmessenger::armSpacing(sendHold& hold, const QString& id, const QString& name,
                             std::chrono::milliseconds delay) {
  if (!later) return;
  hold.timerArmed = true;
  QTimer::singleShot(delay, Qt::PreciseTimer, later.get(),
                     guardedSlot([this, id, name, address = hold.address] {
                       sendAfterSpacing(id, name, address);
                     }));
}

XJmessenger::sendHold* XJmessenger::heldAt(const QString& id, const QString& name,
                                           const QString& address) {
  const auto byName = holds.find(id);
  if (byName == holds.end()) return nullptr;
  const auto atAddresses = byName->find(name.toCaseFolded());
  if (atAddresses == byName->end()) return nullptr;
  for (sendHold& hold : *atAddresses)
    if (hold.address == address) return &hold;
  return nullptr;
}

bool XJmessenger::sendHeld(const QString& id, const QString& name) {
  const sendHold* hold = heldAt(id, name, addressOf(name));
  return hold && (hold->untilTick || std::chrono::steady_clock::now() < hold->notBefore);
}

void XJmessenger::sendAfterSpacing(const QString& id, const QString& name, const QString& address) {
  // Gone when the message was delivered, returned or deleted meanwhile.
  sendHold* hold = heldAt(id, name, address);
  if (!hold) return;
  hold->timerArmed = false;
  // A failure since has spaced it further: the timer waits for that.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(hold->notBefore -
                                                                 std::chrono::steady_clock::now());
  if (left.count() > 0) {
    if (!hold->untilTick) armSpacing(*hold, id, name, left);
    return;
  }
  if (sendHeld(id, name)) return;
  auto delivery = getDelivery(id);
  if (!delivery || delivery->delay != 0 || !delivery->isMessagePending(name)) return;
  auto message = messages->getMHead(id);
  if (!message) return;
  list one;
  one.append(name);
  sendMessage(message, delivery, one, nullptr);
}

void XJmessenger::dropHolds(const QString& id) {
  holds.remove(id);
  heldForTick.remove(id);
}

QString XJmessenger::addressOf(const QString& name) const {
  if (!node || !node->destinations) return {};
  const auto dest = node->destinations->getDestination(name);
  return dest ? dest->TCPIPdest.ipAddr : QString();
}

void XJmessenger::returnUnsendable(std::shared_ptr<XJmessage> message, const QString& reason) {
  // Whatever could not be encoded (a bundle too large to count) goes, so that the notice that
  // takes the message back to its writer can travel.
  message->deleteAttachments();
  for (const char* key : {"encs", "encsMac", "encsCat"}) message->delete_(key);
  const QString id = message->get("id").toString();
  storeMessage(message);
  returnMessageToSender(id, reason);
}

void XJmessenger::markEnvelopeAsDelivered(std::shared_ptr<XJenvelopeDelivery> delivery,
                                          const QString& destName) {
  delivery->deliveredTo(destName, QStringLiteral("Delivered to $1 on $2"));
}

void XJmessenger::abortMessageSend(const QString& id) {
  guarded([&] {
    // The aborted connection reports its end at once; that report must not send the message
    // anew.
    aborting.insert(id);
    // One connection per recipient: every one of them must stop, or a recipient whom the return
    // notice names as not served would still get the message. Each abort leaves the queue.
    if (node)
      for (auto left = node->sendQ.size(); left > 0 && node->isMessageInSendQueue(id); --left)
        node->abortMessageSend(id);
    aborting.remove(id);
    dropHolds(id);
    expirationQueue->delete_(id);
  });
}

}  // namespace quillet
