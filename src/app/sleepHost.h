#pragma once

namespace quillet {

// What the wake-from-sleep detector needs of the application: its server and messenger, and the
// flag that starts service discovery when the next network scan ends.
class sleepHost {
 public:
  virtual ~sleepHost() = default;
  // server.close: says good-bye on the network and stops listening.
  virtual void serverClose() = 0;
  // server.startListening: the listener and the UDP notifier again.
  virtual void serverStartListening() = 0;
  virtual void setStartBonjourAfterScan(bool on) = 0;
  // messenger.scanNetwork.
  virtual void scanNetwork() = 0;
};

}  // namespace quillet
