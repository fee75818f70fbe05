#include "app/QuilletMessenger.h"

#include "app/quilletMessengerHost.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "core/preferencesOrdered.h"
#include "directory/XJdestinationList.h"
#include "messages/XJmessage.h"
#include "transport/XJnode.h"
#include "users/ZQgroups.h"

namespace quillet {

namespace {

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The application's stores in a settings mail, in the order they are applied.
const char* const kGroups = "ZQgroups";
const char* const kZibBacks = "ZQzibBacks";
const char* const kAutoReplies = "ZQautoReplies";

QString mergeKey(const char* storeKey) { return QString::fromLatin1(storeKey) + "+"; }

// The main setting that enciphers the identity file: it never leaves this peer, and a pushed one
// is never taken, since a different one would leave the identity file unreadable at the next
// start.
const char* const kIdentityPass = "identityPass";

}  // namespace

// --- delivery periods ----------------------------------------------------------------------------

double QuilletMessenger::getReturnAfterDelta(std::shared_ptr<XJmessage> message) {
  // A bundle takes longer to get through than a line of text.
  if (message && message->hasAttachments()) return 900;
  return XJmessengerServer::getReturnAfterDelta(message);
}

// --- arrivals ------------------------------------------------------------------------------------

bool QuilletMessenger::handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                                          QString& result) {
  if (!message) return true;
  if (sameText(type, "ret")) {
    if (host) host->showReturnedMail(message->get("text").toString());
    return true;
  }
  if (XJmessengerServer::handleMessageTypes(message, type, result)) return true;
  // The engine drops a writer's name that breaks the name rule; one that is missing leaves
  // nobody to show, answer or look up.
  const QString writer = message->get("orig").toString();
  if (writer.isEmpty()) {
    makeLogEntry("dropped a message without a writer", 3);
    return true;
  }
  if (!host) return false;  // the engine files it
  // Refused before anything is kept: its writer offers it again once this copy has shown what
  // it has of his.
  if (QString refusal = host->arrivalRefusal(*message); !refusal.isEmpty()) {
    makeLogEntry("refused a message from " + logger::peerText(writer) + ": " + refusal,
                 loggingLevelMessages);
    result = std::move(refusal);
    return true;
  }
  makeLogEntry("templateReceived", writer, loggingLevelMessages);
  host->handleMessageArrival(message);
  return true;
}

// --- renames -------------------------------------------------------------------------------------

void QuilletMessenger::changeNameBasedSettings(const QString& oldName, const QString& newName) {
  if (ZQgroups* groups = host ? host->groupsStore() : nullptr) groups->nameChange(oldName, newName);
}

// --- settings by control mail -------------------------------------------------------------------

void QuilletMessenger::sendSettings(const QString& choice, bool addEnabled, bool add,
                                    const list& recipients) {
  const bool merge = addEnabled && add;
  settingsDictionary settings;
  aHash ownPrefs;  // the main settings as they may leave this peer
  if (mainSettings) {
    hashStuff::copyHash(*mainSettings, ownPrefs);
    ownPrefs.delete_(kIdentityPass);
  }
  auto offer = [&](const char* key, hash* store, bool mergeable) {
    if (!store) return;
    settings.set(QString::fromLatin1(key), store);
    if (mergeable && merge) settings.setMerge(mergeKey(key));
  };
  if (sameText(choice, "AutoReplies"))
    offer(kAutoReplies, host ? host->autoRepliesStore() : nullptr, true);
  else if (sameText(choice, "Groups"))
    offer(kGroups, host ? host->groupsStore() : nullptr, true);
  else if (sameText(choice, "Networking"))
    offer("ZQnet", networking, false);
  else if (sameText(choice, "Preferences"))
    offer("ZQprefs", mainSettings ? &ownPrefs : nullptr, false);
  else if (sameText(choice, "ZibBacks"))
    offer(kZibBacks, host ? host->zibBacksStore() : nullptr, true);
  else if (sameText(choice, "User List"))
    offer("ZQnameList", node ? node->destinations.get() : nullptr, false);
  if (settings.len() == 0) return;

  sendControlMailSettings(settings, recipients, QString(), false, true);
  if (host && mainSettings && mainSettings->get("sendSoundActive").toBool()) host->playSendSound();
}

void QuilletMessenger::handleControlMailSettingsRequest(const QString& requestedKeys,
                                                        settingsDictionary& reply) {
  XJmessengerServer::handleControlMailSettingsRequest(requestedKeys, reply);
  if (!host) return;
  // Offered as asked; the engine answers with the name list alone, whatever is offered here.
  auto asks = [&](const QString& key) { return requestedKeys.contains(key, Qt::CaseInsensitive); };
  if (asks(kGroups))
    if (preferences* groups = host->groupsStore()) reply.set(kGroups, groups);
  if (asks(kZibBacks))
    if (preferencesOrdered* zibBacks = host->zibBacksStore()) {
      reply.set(kZibBacks, zibBacks);
      if (asks(mergeKey(kZibBacks))) reply.setMerge(mergeKey(kZibBacks));
    }
  if (asks(kAutoReplies))
    if (preferencesOrdered* replies = host->autoRepliesStore()) {
      reply.set(kAutoReplies, replies);
      if (asks(mergeKey(kAutoReplies))) reply.setMerge(mergeKey(kAutoReplies));
    }
}

void QuilletMessenger::handleControlMailCreateSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                               settingsHandlers& handlers) {
  XJmessengerServer::handleControlMailCreateSettingsHandlers(message, handlers);
  makeSettingsHandlerHashes(handlers, message,
                            {QString::fromLatin1(kGroups), QString::fromLatin1(kZibBacks),
                             QString::fromLatin1(kAutoReplies)});
}

bool QuilletMessenger::mayApplyApplicationStores(const std::shared_ptr<XJmessage>& message) {
  // The engine carries out an answer to our own request for its name list only; the
  // application's stores change only by an administrator's push.
  return sameText(message->get("ZQctrlType").toString(), "settingsAdmin") &&
         fromAdministrator(message);
}

void QuilletMessenger::checkPushedTexts(aHash& pushed, bool groups, const QString& sender) {
  QStringList refused;
  for (int32_t i = 0; i < pushed.len(); ++i) {
    QString key;
    variant value;
    pushed.nthPair(i, key, value);
    bool fits = value.isString();
    // A group's or a reply's name is shown inside the program's own words (the groups window's
    // title, "The ... AutoReply is currently active"), so it follows the name rule: no
    // directional control can reorder those words. The order of a list of replies is no name.
    const bool isOrder = !groups && key == QLatin1String(preferencesOrdered::orderKey);
    if (fits && !isOrder) fits = nameRules::isValidUserName(key);
    if (fits && groups)
      for (const variant& member : listUtilities::splitList(value.toString(), ";").a)
        fits = fits && nameRules::isValidUserName(member.toString());
    if (!fits) refused << key;
  }
  for (const QString& key : refused) {
    pushed.delete_(key);
    logRefusal("the pushed item \"" + logger::peerText(key) + "\"", sender);
  }
}

void QuilletMessenger::applyOrdered(preferencesOrdered& store, aHash& pushed, bool merge) {
  if (!merge) store.clear();
  store.applyChanges(pushed);
}

void QuilletMessenger::handleControlMailRunSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                            settingsHandlers& handlers) {
  if (!message) return;
  if (auto found = handlers.find(QStringLiteral("ZQprefs"));
      found != handlers.end() && found->second && found->second->defined(kIdentityPass)) {
    found->second->delete_(kIdentityPass);
    logRefusal(QStringLiteral("the pushed setting ") + kIdentityPass,
               message->get("orig").toString());
  }
  XJmessengerServer::handleControlMailRunSettingsHandlers(message, handlers);
  auto pushed = [&](const char* key) -> aHash* {
    auto found = handlers.find(QString::fromLatin1(key));
    return found == handlers.end() ? nullptr : found->second.get();
  };
  aHash* groups = pushed(kGroups);
  aHash* zibBacks = pushed(kZibBacks);
  aHash* replies = pushed(kAutoReplies);
  if (!groups && !zibBacks && !replies) return;

  const QString sender = message->get("orig").toString();
  if (!mayApplyApplicationStores(message)) {
    logRefusal("pushed groups, quick replies or automatic replies", sender);
    return;
  }
  if (!host) return;
  if (groups)
    if (ZQgroups* store = host->groupsStore()) {
      checkPushedTexts(*groups, true, sender);
      store->setAllGroups(*groups, message->defined(mergeKey(kGroups)));
    }
  if (zibBacks)
    if (preferencesOrdered* store = host->zibBacksStore()) {
      checkPushedTexts(*zibBacks, false, sender);
      applyOrdered(*store, *zibBacks, message->defined(mergeKey(kZibBacks)));
    }
  if (replies)
    if (preferencesOrdered* store = host->autoRepliesStore()) {
      checkPushedTexts(*replies, false, sender);
      applyOrdered(*store, *replies, message->defined(mergeKey(kAutoReplies)));
    }
}

}  // namespace quillet
