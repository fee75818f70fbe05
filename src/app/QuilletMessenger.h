#pragma once
// The application's messenger: the one messaging engine the program runs, specialised for this
// application. Of every message delivered to this peer it keeps returned mail (a bracketed note
// in the main window's transcript) and control mail (the engine's handling, plus the
// application's three stores: groups, quick replies, automatic replies) to itself, and hands
// every other message to the application's arrival handling. Returned messages and ordinary ones
// are never filed in the stores: received messages live in the transcript.
//
// A pushed set of the application's stores takes effect only as an administrator's push that the
// engine accepted ("settingsAdmin" from a name in "adminNames" over an enciphered exchange);
// anything else that carries them is refused and logged at level 3 with the sender's name.
// The main setting that enciphers the identity file ("identityPass") never leaves in a pushed
// set of main settings, and is never taken from one.
// Pushed group names, group members and reply names must pass the name rule, and every pushed
// value must be a text. An
// ordinary message without a writer ("orig") is dropped and logged; every other one is logged as
// arrived.
//
// It is built with the engine's constructor; the application sets `host` right after (and the
// engine's fields, as for any messenger). Without a host, ordinary arrivals are filed by the
// engine's own delivery so that none is lost. Event-loop thread only.
#include <QString>
#include <memory>
#include <vector>

#include "messaging/XJmessengerServer.h"

namespace quillet {

class hash;
class preferences;
class preferencesOrdered;
class quilletMessengerHost;

class QuilletMessenger : public XJmessengerServer {
 public:
  using XJmessengerServer::XJmessengerServer;

  // 900 seconds for a message with attachments; the engine's period otherwise.
  double getReturnAfterDelta(std::shared_ptr<XJmessage> message) override;
  // Pushes one store to `recipients` as an administrator's settings mail: the choice names it
  // ("AutoReplies", "Groups", "Networking", "Preferences", "ZibBacks", "User List", in any
  // case); the merge marker goes with AutoReplies, Groups and ZibBacks when `addEnabled` and
  // `add`. Any other choice sends nothing. Plays the send sound after a send.
  void sendSettings(const QString& choice, bool addEnabled, bool add,
                    const list& recipients) override;
  // Renames the user in the recipient groups.
  void changeNameBasedSettings(const QString& oldName, const QString& newName) override;

  quilletMessengerHost* host = nullptr;  // not owned

 protected:
  // "ret": a note in the transcript; "ctrl": the engine's control mail; anything else: the
  // application's arrival handling. True whenever a host is set.
  bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                          QString& result) override;
  void handleControlMailSettingsRequest(const QString& requestedKeys,
                                        settingsDictionary& reply) override;
  void handleControlMailCreateSettingsHandlers(std::shared_ptr<XJmessage> message,
                                               settingsHandlers& handlers) override;
  void handleControlMailRunSettingsHandlers(std::shared_ptr<XJmessage> message,
                                            settingsHandlers& handlers) override;

 private:
  // Whether the application's stores in this settings mail may be applied.
  bool mayApplyApplicationStores(const std::shared_ptr<XJmessage>& message);
  // Drops the pairs whose value is not a text or whose name breaks the name rule (and, for
  // `groups`, whose members break it); each drop is logged with the sender.
  void checkPushedTexts(aHash& pushed, bool groups, const QString& sender);
  static void applyOrdered(preferencesOrdered& store, aHash& pushed, bool merge);
};

}  // namespace quillet
