#include "messaging/XJexpirationQueue.h"

#include <algorithm>

#include "core/betaStuff.h"
#include "messages/XJenvelopeDelivery.h"
#include "messaging/XJmessenger.h"

namespace quillet {

using betaStuff::guarded;

XJexpirationQueue::XJexpirationQueue(XJmessenger& owner) : messenger(owner) {
  timer.setInterval(kPeriodMs);
  timer.setSingleShot(false);
  QObject::connect(&timer, &QTimer::timeout, [this] { Event_Action(); });
}

bool XJexpirationQueue::contains(const QString& messageID) const {
  for (const auto& entry : queue)
    if (entry.messageID == messageID) return true;
  return false;
}

void XJexpirationQueue::insert(const XJenvelopeDelivery& delivery) {
  guarded("XJexpirationQueue.insert", [&] {
    if (delivery.delay > 0)
      doInsert(XJmessageExpiration(delivery.id, delivery.delay, XJmessageExpiration::kSend));
    else
      doInsert(XJmessageExpiration(delivery.id, delivery.returnDate, XJmessageExpiration::kReturn));
  });
}

void XJexpirationQueue::doInsert(const XJmessageExpiration& entry) {
  // After every entry not later than this one. Found by halving, not by walking: deadlines
  // mostly arrive in order, and a start-up inserts every pending delivery at once.
  const auto at = std::upper_bound(queue.begin(), queue.end(), entry,
                                   [](const XJmessageExpiration& a, const XJmessageExpiration& b) {
                                     return a.expirationDate < b.expirationDate;
                                   });
  queue.insert(at, entry);
  // A running tick is kept: restarting it on every insertion could put deadlines off forever.
  if (!timer.isActive()) timer.start();
}

void XJexpirationQueue::delete_(const QString& messageID) {
  guarded("XJexpirationQueue.delete", [&] {
    for (auto at = queue.begin(); at != queue.end(); ++at) {
      if (at->messageID == messageID) {
        queue.erase(at);
        break;
      }
    }
    if (queue.empty()) timer.stop();
  });
}

void XJexpirationQueue::requeue(const XJenvelopeDelivery& delivery) {
  delete_(delivery.id);
  insert(delivery);
}

void XJexpirationQueue::Event_Action() {
  guarded("XJexpirationQueue:Action", [&] {
    while (!queue.empty()) {
      const XJmessageExpiration entry = queue.front();
      if (!(entry.expirationDate < messenger.currentDate())) break;
      delete_(entry.messageID);
      if (entry.action == XJmessageExpiration::kReturn) {
        messenger.returnMessageToSender(entry.messageID, "Delivery period expired");
      } else if (entry.action == XJmessageExpiration::kSend) {
        auto delivery = messenger.getDelivery(entry.messageID);
        if (!delivery) continue;
        delivery->delay = 0;
        delivery->status = "10";
        messenger.envelopes->set(delivery->id, variant(delivery));
        insert(*delivery);
        messenger.queuePendingMessage(delivery);
      }
    }
    // Last, so that a message whose period has just ended is not offered again first.
    messenger.retryRefused();
  });
}

}  // namespace quillet
