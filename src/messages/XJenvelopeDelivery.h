#pragma once
// The delivery envelope: the envelope of a message the user sends, with a delivery state and a
// running history per name the message is handed to, the time it goes back to its sender when
// still undelivered, the delivery time of a delayed message, and where it is filed at the end.
//
// Delivery envelope text (serialize): the envelope text (XJenvelope.h), then with no line end
//   "%|%" returnDate TAB state TAB delivery TAB folderAfterSend TAB delay
// where the two numbers of seconds are whole numbers (doubleToString), state and delivery are
// hash texts escaped with CRLFencoder, and folderAfterSend is a decimal integer. Stored as an
// object line with the tag "XJed". History lines never hold a TAB or "%|%" (they are replaced by
// a blank and "%/%"), so the boundaries are found again. A text that does not read is logged.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/aHash.h"
#include "core/list.h"
#include "messages/XJenvelope.h"

namespace quillet {

class XJenvelopeDelivery : public XJenvelope {
 public:
  // The delivery state of a name.
  static constexpr int32_t kPending = 0;  // waits for a send
  static constexpr int32_t kDelivered = 1;
  static constexpr int32_t kAborted = 2;
  static constexpr int32_t kInProgress = 3;  // a send connection for the name is running

  // The date and time written into history lines ("$2"): the short date, a blank and the long
  // time of the moment, local time. Tests replace it.
  static std::function<QString()> nowText;

  // An empty delivery envelope, for the factory of the tag "XJed" before unserialize.
  XJenvelopeDelivery();
  // The delivery envelope of a message being sent: every name of `handTo` pending, `who` the
  // names of `named` (may be null) joined by ", ", folder Sending, status "10" (or "13" with the
  // returnDate counted from the delay when the message has "Mdelay"), returnDate the base time
  // plus `period` seconds.
  XJenvelopeDelivery(XJmessage& message, const QString& subject, const list& handTo,
                     const list* named, double period);

  QString type() override;
  std::optional<QString> trySerialize() override;
  // False, with nothing set and the failure logged, when the text is not a delivery envelope.
  bool unserialize(const QString& text) override;

  // Adds the history line `text` ("$1" the name, "$2" the date) and marks the name delivered.
  void deliveredTo(const QString& name, const QString& text);
  // Adds "Delivery attempt to $1 failed on $2 ($3)"; a name in progress becomes pending again.
  void deliveryFailed(const QString& name, const QString& reason);
  // Appends `text`, with the first "$1" replaced by `name` and the first "$2" by the date, as a
  // line ending in CR to the name's history, and logs the history.
  void addDeliveryMessage(const QString& text, const QString& name);
  void setState(const QString& name, int32_t value);
  // The name's state; -1 when it has none.
  int32_t getState(const QString& name);
  bool isMessagePending(const QString& name);
  // Whether any name is pending or in progress.
  bool isMessageNotDelvered();
  // Every name's history, then one line per state ("Message delivered to: ", "Delivery pending
  // to: ", "Delivery aborted to: ", "Message in progress to: ") naming its names joined by "; ";
  // the last CR dropped.
  QString getDeliveryStatusAsString();
  // Every name not delivered becomes aborted, with a history line naming `reason`.
  void deliveryAbort(const QString& reason);
  // Names not delivered, joined by ", ".
  QString getUndeliveredListAsString();
  // The pending names.
  list getUndeliveredList();
  void clearState(const QString& name);
  // Every name in progress becomes pending (at start-up nothing is in progress any more).
  void clearInProgress();
  bool isMessageInProgress();
  void setReturnDate(double when);

  double returnDate = 0;        // total seconds: when an undelivered message goes back
  int32_t folderAfterSend = 0;  // 0: delete once delivered; else the folder to move to
  double delay = 0;             // total seconds: the delivery time of a delayed message, or 0

 protected:
  void initialize();

  aHash delivery;  // name -> history text, lines ending in CR
  aHash state;     // name -> delivery state; its key order is the order names are visited in
};

}  // namespace quillet
