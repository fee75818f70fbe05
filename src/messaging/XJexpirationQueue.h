#pragma once
// The deadlines of the outgoing messages that are not yet delivered to everyone, earliest first,
// looked at every 15 seconds while there is any. Entries with equal dates keep the order they
// were inserted in. Rebuilt from the stored delivery envelopes at every start; never stored.
//
// A due action-0 deadline hands the message to its owner's returnMessageToSender; a due
// action-1 deadline (a delayed message) makes the delivery pending, stores it, gives it its
// return deadline and has the owner send it. Each tick also lets the owner retry the recipients
// that refused a message, or answered that its user is not there, since the previous tick
// (XJmessenger::retryHeldUntilTick).
//
// Event-loop thread only; every operation runs to its end, so no walk is ever disturbed.
#include <QMultiHash>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>

#include "messaging/XJmessageExpiration.h"

namespace quillet {

class XJenvelopeDelivery;
class XJmessenger;

class XJexpirationQueue {
 public:
  static constexpr int kPeriodMs = 15000;

  // An empty queue of `owner` (not owned; it owns the queue), its timer off.
  explicit XJexpirationQueue(XJmessenger& owner);
  virtual ~XJexpirationQueue() = default;
  XJexpirationQueue(const XJexpirationQueue&) = delete;
  XJexpirationQueue& operator=(const XJexpirationQueue&) = delete;

  // The timer's action: handles every deadline that has passed (strictly earlier than now).
  virtual void Event_Action();
  // The delivery's deadline: its delay date (action 1) when delay > 0, else its returnDate.
  virtual void insert(const XJenvelopeDelivery& delivery);
  // Removes the first entry for `messageID`; the timer stops when the queue becomes empty.
  virtual void delete_(const QString& messageID);
  virtual void doInsert(const XJmessageExpiration& entry);
  // The delivery's deadline made again from its current delay and returnDate.
  virtual void requeue(const XJenvelopeDelivery& delivery);

  // For the owner and tests.
  const std::deque<XJmessageExpiration>& entries() const { return queue; }
  bool running() const { return timer.isActive(); }
  bool contains(const QString& messageID) const;

 protected:
  std::deque<XJmessageExpiration> queue;
  // The deadline of each entry by its message (the queue's entries, kept in step with it).
  QMultiHash<QString, double> deadlinesByID;
  XJmessenger& messenger;
  QTimer timer;
};

}  // namespace quillet
