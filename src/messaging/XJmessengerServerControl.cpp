// Control mail: settings pushes and requests, deletions and renames of names, made on one peer
// and carried out on another once the sender's right to ask for it has been checked.
#include <QRandomGenerator>

#include "core/CRLFstuff.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "core/hashStuff.h"
#include "core/listUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"

namespace quillet {

using betaStuff::guarded;

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The networking keys a push never changes on the receiving peer.
const QStringList& keptNetworkingKeys() {
  static const QStringList keys{"routing", "listenPort", "server", "netPass"};
  return keys;
}

// Numbers of either kind stand for one another; everything else must be of the same kind.
bool sameKind(const variant& a, const variant& b) {
  if (a.isNumber() && b.isNumber()) return true;
  return a.raw().index() == b.raw().index();
}

}  // namespace

// --- sending -----------------------------------------------------------------------------

list XJmessengerServer::withoutOwnName(const list& recipients, bool& hadIt) {
  list others;
  hadIt = false;
  for (const variant& name : recipients.a) {
    if (node && sameName(name.toString(), node->myname))
      hadIt = true;
    else
      others.append(name);
  }
  return others;
}

bool XJmessengerServer::sendControlMail(const QString& kind, std::shared_ptr<Dictionary> extras,
                                        const list& recipients, bool now) {
  extras->set("ZQtype", "ctrl");
  extras->set("ZQctrlType", kind);
  // Control mail in our own name that arrives is a peer's forgery and is refused, so our own
  // copy never goes out: the caller carries it out here.
  bool toUs = false;
  const list others = withoutOwnName(recipients, toUs);
  // The messenger gives the mail a fresh identifier, so two made within one tick stay apart.
  if (now)
    send(QString(), QString(), others, nullptr, nullptr, std::move(extras), 0);
  else
    sendAsync(QString(), QString(), others, nullptr, nullptr, std::move(extras), 0);
  return toUs;
}

void XJmessengerServer::sendControlMailSettings(const settingsDictionary& settings,
                                                const list& recipients, const QString& requestID,
                                                bool, bool admin) {
  guarded([&] {
    auto extras = std::make_shared<Dictionary>();
    // The kind first, as every control mail has it.
    extras->set("ZQtype", "ctrl");
    extras->set("ZQctrlType", admin ? "settingsAdmin" : "settings");
    extras->set("ZQreqSettingsID", requestID);
    for (int32_t i = 0; i < settings.len(); ++i) {
      const QString& key = settings.nthKey(i);
      if (key.endsWith('+')) {
        extras->set(key, true);
        continue;
      }
      hash* store = settings.nthStore(i);
      if (!store) continue;
      QString text;
      if (sameName(key, "ZQnet")) {
        // The pass phrase never leaves this peer.
        aHash copy;
        hashStuff::copyHash(*store, copy);
        copy.delete_("netPass");
        text = hashStuff::serializeHash(copy);
      } else if (node && node->destinations && store == node->destinations.get()) {
        // Our private notes on users stay with us.
        text = hashStuff::serializeHash(*node->destinations->getPublicList());
      } else {
        text = hashStuff::serializeHash(*store);
      }
      extras->set(key, CRLFstuff::CRLFencoder(text));
    }
    // Our own stores pushed back to us would change nothing.
    sendControlMail(admin ? "settingsAdmin" : "settings", std::move(extras), recipients, false);
  });
}

void XJmessengerServer::sendControlMailReqSettings(const QString& requestedKeys,
                                                   const list& recipients,
                                                   const QString& requestID) {
  if (recipients.len() == 0) return;
  QString id = requestID;
  if (id.isEmpty()) {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    id =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
  }
  const int64_t made = clock->ticks();
  outstandingRequests.removeIf(
      [&](const auto& entry) { return made - entry.value() > kRequestLifeTicks; });
  outstandingRequests.insert(id, made);
  auto extras = std::make_shared<Dictionary>();
  extras->set("ZQreqSettings", requestedKeys);
  extras->set("ZQreqSettingsID", id);
  sendControlMail("reqSettings", std::move(extras), recipients, false);
}

void XJmessengerServer::sendControlMailDeleteName(const QString& name, const list& recipients) {
  guarded([&] {
    auto extras = std::make_shared<Dictionary>();
    extras->set("name", name);
    if (sendControlMail("delName", std::move(extras), recipients, false) && node)
      node->doDeleteName(name, now());
  });
}

void XJmessengerServer::sendControlMailChangeName(const QString& oldName, const QString& newName,
                                                  const list& recipients) {
  guarded([&] {
    auto extras = std::make_shared<Dictionary>();
    extras->set("name", oldName);
    extras->set("nameNew", newName);
    // Made now: a rename of our own follows this call at once, and the mail must still come
    // from the old name, which is the one its receivers accept it from.
    if (sendControlMail("chgName", std::move(extras), recipients, true))
      handleNameChange(oldName, newName, 0);
  });
}

// --- rights ------------------------------------------------------------------------------

bool XJmessengerServer::fromAdministrator(const std::shared_ptr<XJmessage>& message) {
  const QString sender = message->get("orig").toString();
  if (!message->arrivedEnciphered || !networking) return false;
  const list admins = listUtilities::splitList(networking->get("adminNames").toString(), ";");
  for (const variant& admin : admins.a)
    if (sameName(admin.toString().trimmed(), sender)) return true;
  return false;
}

bool XJmessengerServer::isOutstandingRequest(const QString& requestID) {
  if (requestID.isEmpty()) return false;
  const auto found = outstandingRequests.constFind(requestID);
  if (found == outstandingRequests.cend()) return false;
  // Several servers may answer one request, so an answer does not use it up.
  return clock->ticks() - found.value() <= kRequestLifeTicks;
}

std::shared_ptr<XJdestination> XJmessengerServer::provenServer(const QString& sender) {
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  auto dest = directory ? directory->getDestination(sender) : nullptr;
  return dest && dest->isProvenServer() ? dest : nullptr;
}

void XJmessengerServer::logRefusal(const QString& what, const QString& sender) {
  makeLogEntry("refused " + what + " from " + logger::peerText(sender), 3);
}

void XJmessengerServer::checkPushedSettings(aHash& pushed, hash& defaults, const QString& sender) {
  QStringList keys;
  pushed.keysAsStringList(keys);
  for (const QString& key : keys) {
    const bool known = defaults.defined(key);
    if (known && sameKind(defaults.get(key), pushed.get(key))) continue;
    logRefusal("the pushed setting " + logger::peerText(key), sender);
    pushed.delete_(key);
  }
}

// --- receiving ---------------------------------------------------------------------------

bool XJmessengerServer::handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                                           QString& result) {
  if (!sameName(type, "ctrl")) return false;
  result = handleControlMail(message, message->get("ZQctrlType").toString());
  return true;
}

QString XJmessengerServer::handleControlMail(std::shared_ptr<XJmessage> message,
                                             const QString& kind) {
  const QString sender = message->get("orig").toString();
  // What we ask of ourselves is carried out where we ask it and never arrives: our own name
  // on arriving control mail is a peer's claim to be us.
  if (!nameRules::isValidUserName(sender) || (node && sameName(sender, node->myname))) {
    logRefusal("control mail \"" + logger::peerText(kind) + "\"", sender);
    return {};
  }
  // A peer's clock may run ahead: no change is dated later than its arrival.
  const double date = std::min(message->get("date").toDouble(), now());

  if (sameName(kind, "chgName")) {
    const QString oldName = message->get("name").toString();
    const QString newName = message->get("nameNew").toString();
    if (!nameRules::isValidUserName(oldName) || !nameRules::isValidUserName(newName)) {
      logRefusal("a rename with a bad name", sender);
    } else if (!sameName(oldName, sender) && !fromAdministrator(message)) {
      logRefusal("the rename of " + oldName + " to " + newName, sender);
    } else {
      handleNameChange(oldName, newName, date);
    }
  } else if (sameName(kind, "delName")) {
    const QString name = message->get("name").toString();
    if (!nameRules::isValidUserName(name))
      logRefusal("a deletion of a bad name", sender);
    else if (node)
      node->doDeleteName(name, date);
  } else if (sameName(kind, "reqSettings")) {
    settingsDictionary reply;
    handleControlMailSettingsRequest(message->get("ZQreqSettings").toString(), reply);
    // Whatever a store holds, an answer carries our name list and nothing else.
    settingsDictionary answer;
    if (hash* names = reply.get("ZQnameList")) {
      answer.set("ZQnameList", names);
      if (reply.defined("ZQnameList+")) answer.setMerge("ZQnameList+");
    }
    if (answer.len() > 0) {
      list to;
      to.append(sender);
      sendControlMailSettings(answer, to, message->get("ZQreqSettingsID").toString(), false, false);
    }
  } else if (sameName(kind, "settings")) {
    // A server pushes its list to everyone it knows whenever its directory changes, so that
    // members hear of a user behind it without asking: a server that proved itself to us may push
    // without our asking, and then only names to merge. Anyone else is heard only in answer.
    // A push comes straight from its server, so it counts only from where the server proved
    // itself, and never when a server handed it on (it then carries its road): whoever else
    // names the server is a member claiming to be it.
    const bool answer = isOutstandingRequest(message->get("ZQreqSettingsID").toString());
    if (!answer) {
      const QString unasked = QStringLiteral("settings that answer no request of ours");
      const auto server = provenServer(sender);
      const QString& from = message->arrivedFrom;
      if (!server) {
        logRefusal(unasked, sender);
        return {};
      }
      if (!server->isProvenServerAt(from)) {
        logRefusal(unasked + " naming " + logger::peerText(sender) + ",",
                   from.isEmpty() ? QStringLiteral("no connection") : from);
        return {};
      }
      if (message->defined("hopCount") || message->defined("Mreceived")) {
        logRefusal(unasked + " handed on by a server", sender);
        return {};
      }
    }
    if (!answer && message->defined("ZQnameList") && !message->defined("ZQnameList+")) {
      logRefusal("a replacing name list that answers no request of ours", sender);
      return {};
    }
    settingsHandlers handlers;
    handleControlMailCreateSettingsHandlers(message, handlers);
    // An answer to our request, or a server's push, may bring its name list, nothing else.
    std::erase_if(handlers, [&](const auto& entry) {
      if (sameName(entry.first, "ZQnameList")) return false;
      logRefusal("the store " + entry.first + (answer ? " in an answer" : " in a push"), sender);
      return true;
    });
    handleControlMailRunSettingsHandlers(message, handlers);
  } else if (sameName(kind, "settingsAdmin")) {
    if (!fromAdministrator(message)) {
      logRefusal("an administrator's settings", sender);
      return {};
    }
    settingsHandlers handlers;
    handleControlMailCreateSettingsHandlers(message, handlers);
    handleControlMailRunSettingsHandlers(message, handlers);
  }
  return {};
}

void XJmessengerServer::handleControlMailSettingsRequest(const QString& requestedKeys,
                                                         settingsDictionary& reply) {
  if (requestedKeys.contains("ZQnameList") && node && node->destinations) {
    reply.set("ZQnameList", node->destinations.get());
    if (requestedKeys.contains("ZQnameList+")) reply.setMerge("ZQnameList+");
  }
  if (requestedKeys.contains("ZQprefs") && mainSettings) reply.set("ZQprefs", mainSettings);
  if (requestedKeys.contains("ZQnet") && networking) reply.set("ZQnet", networking);
}

void XJmessengerServer::handleControlMailCreateSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                                settingsHandlers& handlers) {
  makeSettingsHandlerHashes(handlers, message, {"ZQprefs", "ZQnet", "ZQnameList"});
}

void XJmessengerServer::makeSettingsHandlerHashes(settingsHandlers& handlers,
                                                  std::shared_ptr<XJmessage> message,
                                                  std::initializer_list<QString> keys) {
  for (const QString& key : keys) {
    if (!message->defined(key)) continue;
    auto store = std::make_shared<aHash>();
    hashStuff::unserializeHash(*store, CRLFstuff::CRLFdecoder(message->get(key).toString()));
    handlers[key] = std::move(store);
  }
}

void XJmessengerServer::handleControlMailRunSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                             settingsHandlers& handlers) {
  const QString sender = message->get("orig").toString();
  if (auto found = handlers.find("ZQprefs"); found != handlers.end() && mainSettings) {
    aHash defaults;
    mainSettings->getDefaults(defaults);
    checkPushedSettings(*found->second, defaults, sender);
    mainSettings->applyChanges(*found->second);
  }
  if (auto found = handlers.find("ZQnet"); found != handlers.end() && networking) {
    for (const QString& key : keptNetworkingKeys()) found->second->delete_(key);
    aHash defaults;
    networking->getDefaults(defaults);
    checkPushedSettings(*found->second, defaults, sender);
    // Whoever knows the pass phrase can claim an administrator's name, and without encryption
    // peers that do not know it would be let in: only the machine's own user turns it off.
    const QString encryption = QStringLiteral("useEncryption");
    if (found->second->defined(encryption) && !found->second->get(encryption).toBool()) {
      logRefusal("turning encryption off (encryption is turned off at each machine)", sender);
      found->second->delete_(encryption);
    }
    networking->applyChanges(*found->second);
  }
  if (auto found = handlers.find("ZQnameList"); found != handlers.end())
    handleControlMailNameListSettings(message, *found->second);
}

void XJmessengerServer::handleControlMailUpdateStatus(std::shared_ptr<XJmessage>) {}

}  // namespace quillet
