#pragma once
// Plays the send sound ("sendSound" at "sendSoundVolume" of the main settings) as a task of the
// event loop, so that sending never waits for a sound to open. Made and started by the senders,
// only while "sendSoundActive" is on; nothing keeps it. A task whose table is gone by the time
// it runs plays nothing.
namespace quillet {

class preferences;
class sounds;

class sendSoundThread {
 public:
  sendSoundThread(sounds& table, preferences& prefs) : table(table), prefs(prefs) {}
  // Queues the play.
  void Run();

 private:
  sounds& table;
  preferences& prefs;
};

}  // namespace quillet
