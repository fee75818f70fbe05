#pragma once
// What the archive window is made over: the application's side, the main settings, the
// window-states store, the folders and the messenger's stores. All outlive the window.
namespace quillet {

class archiveHost;
class messageListMessenger;
class preferences;
class ZQfolders;

struct archiveParts {
  archiveHost& host;
  preferences& prefs;
  preferences& winStates;
  ZQfolders& folders;
  messageListMessenger& messenger;
};

}  // namespace quillet
