#pragma once
// What the application's messenger needs of the application object: the arrival handling of
// ordinary messages, the main window's transcript for returned mail, the application's stores
// that travel as control mail (the groups store rebuilds the groups pop-up itself), and the
// send sound. The application object implements it; tests use a fake. Pointers returned are not
// owned and may be null. Event-loop thread only.
#include <memory>

namespace quillet {

class XJmessage;
class arrivalMainWindow;
class preferencesOrdered;
class ZQgroups;

class quilletMessengerHost {
 public:
  virtual ~quilletMessengerHost() = default;

  // Shows and announces an ordinary arrival (the application's handleMessageArrival).
  virtual void handleMessageArrival(std::shared_ptr<XJmessage> message) = 0;
  // The main window; null until the start-up has made it.
  virtual arrivalMainWindow* mainWindow() = 0;
  // The recipient groups (group name -> members joined by ";"), the quick replies and the
  // automatic replies.
  virtual ZQgroups* groupsStore() = 0;
  virtual preferencesOrdered* zibBacksStore() = 0;
  virtual preferencesOrdered* autoRepliesStore() = 0;
  // Starts the send sound.
  virtual void playSendSound() = 0;
};

}  // namespace quillet
