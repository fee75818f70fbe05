#pragma once
// What the application's messenger needs of the application object: the arrival handling of
// ordinary messages and of returned mail's notes, the application's stores
// that travel as control mail (the groups store rebuilds the groups pop-up itself), and the
// send sound. The application object implements it; tests use a fake. Pointers returned are not
// owned and may be null. Event-loop thread only.
#include <QString>
#include <memory>

namespace quillet {

class XJmessage;
class preferencesOrdered;
class ZQgroups;

class quilletMessengerHost {
 public:
  virtual ~quilletMessengerHost() = default;

  // Why an ordinary arrival cannot be taken now (the message road's refusalOf); empty when it
  // can. Asked before handleMessageArrival, while its answer is still to be written.
  virtual QString arrivalRefusal(XJmessage& /*message*/) { return QString(); }
  // Shows and announces an ordinary arrival (the message road's handleMessageArrival).
  virtual void handleMessageArrival(std::shared_ptr<XJmessage> message) = 0;
  // Shows the note of returned mail in the main window's transcript, in order with the arrivals.
  virtual void showReturnedMail(const QString& note) = 0;
  // The recipient groups (group name -> members joined by ";"), the quick replies and the
  // automatic replies.
  virtual ZQgroups* groupsStore() = 0;
  virtual preferencesOrdered* zibBacksStore() = 0;
  virtual preferencesOrdered* autoRepliesStore() = 0;
  // Starts the send sound.
  virtual void playSendSound() = 0;
};

}  // namespace quillet
