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
  return deadlinesByID.contains(messageID);
}

void XJexpirationQueue::insert(const XJenvelopeDelivery& delivery) {
  guarded([&] {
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
  deadlinesByID.insert(entry.messageID, entry.expirationDate);
  // A running tick is kept: restarting it on every insertion could put deadlines off forever.
  if (!timer.isActive()) timer.start();
}

void XJexpirationQueue::delete_(const QString& messageID) {
  guarded([&] {
    // Every delivery ends here: the entry is found by its deadline, by halving, not by walking a
    // queue that may hold every delivery still pending.
    const auto dates = deadlinesByID.equal_range(messageID);
    if (dates.first != dates.second) {
      auto earliest = dates.first;  // the first entry of the id is the one of its earliest date
      for (auto d = dates.first; d != dates.second; ++d)
        if (*d < *earliest) earliest = d;
      const double date = *earliest;
      auto at = std::lower_bound(
          queue.begin(), queue.end(), date,
          [](const XJmessageExpiration& e, double d) { return e.expirationDate < d; });
      while (at != queue.end() && !(date < at->expirationDate) && at->messageID != messageID) ++at;
      if (at == queue.end() || at->messageID != messageID)  // a date that does not compare
        at = std::find_if(queue.begin(), queue.end(),
                          [&](const XJmessageExpiration& e) { return e.messageID == messageID; });
      if (at != queue.end()) queue.erase(at);
      deadlinesByID.erase(earliest);
    }
    if (queue.empty()) timer.stop();
  });
}

void XJexpirationQueue::requeue(const XJenvelopeDelivery& delivery) {
  delete_(delivery.id);
  insert(delivery);
}

void XJexpirationQueue::Event_Action() {
  guarded([&] {
    while (!queue.empty()) {
      const XJmessageExpiration entry = queue.front();
      if (!(entry.expirationDate < messenger.currentDate())) break;
      delete_(entry.messageID);
      if (entry.action == XJmessageExpiration::kReturn) {
        messenger.returnMessageToSender(entry.messageID, "Delivery period expired");
      } else if (entry.action == XJmessageExpiration::kSend) {
        auto delivery = messenger.getDelivery(entry.messageID);
        if (!delivery) continue;
        // The tick may come after the return deadline that the delay set (ordinary mail is
        // returned ten seconds after its delay, the ticks are fifteen apart): the message then
        // gets its whole period from now, or it would go back to its writer as it is sent.
        const double now = messenger.currentDate();
        if (!(now < delivery->returnDate))
          delivery->returnDate = now + (delivery->returnDate - delivery->delay);
        delivery->delay = 0;
        delivery->status = "10";
        messenger.envelopes->set(delivery->id, variant(delivery));
        insert(*delivery);
        messenger.queuePendingMessage(delivery);
      }
    }
    // Last, so that a message whose period has just ended is not offered again first.
    messenger.retryHeldUntilTick();
  });
}

}  // namespace quillet
