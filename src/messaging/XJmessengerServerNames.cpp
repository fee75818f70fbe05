// The name list: a server keeps the directories of its peers in step with its own, and every
// peer merges (or, from an answer to its request or an administrator, replaces) what it gets.
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"

namespace quillet {

using betaStuff::guarded;
using betaStuff::guardedSlot;

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// --- sending -----------------------------------------------------------------------------

void XJmessengerServer::sendEntireNameList(bool skipServers, const QString& exclude) {
  guarded([&] {
    const int64_t ticks = clock->ticks();
    if (ticks - lastSettingsSent <= kNameListIntervalTicks) {
      myServerSettingsPushTimer->start();
      return;
    }
    pushNameList(skipServers, exclude);
  });
}

void XJmessengerServer::pushNameList(bool skipServers, const QString& exclude) {
  myServerSettingsPushTimer->stop();
  lastSettingsSent = clock->ticks();
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (!directory) return;
  list recipients;
  directory->getAvailableNamesList(recipients, exclude, skipServers ? "s" : "", true);
  if (recipients.len() == 0) return;
  settingsDictionary settings;
  settings.set("ZQnameList", directory);
  settings.setMerge("ZQnameList+");
  sendControlMailSettings(settings, recipients, QString(), false, false);
}

void XJmessengerServer::passNewsOn(const QString& exclude) {
  const int64_t wait = lastNewsPassedOn + kNewsSpacingTicks - clock->ticks();
  if (wait < 0) {
    lastNewsPassedOn = clock->ticks();
    pushNameList(false, exclude);
    return;
  }
  // The push then goes to everybody: later news may have come from anyone.
  if (newsWaiting || !later) return;
  newsWaiting = true;
  QTimer::singleShot(static_cast<int>(wait * 1000 / tickClock::perSecond) + 1, later.get(),
                     betaStuff::guardedSlot([this] {
                       newsWaiting = false;
                       if (!amServer()) return;
                       lastNewsPassedOn = clock->ticks();
                       pushNameList(false, QString());
                     }));
}

void XJmessengerServer::sendNameListByName(const QString& name) {
  guarded([&] {
    XJdestinationList* directory = node ? node->destinations.get() : nullptr;
    if (!directory) return;
    aHash one;
    if (auto dest = directory->getPublicDest(name)) one.set(name, variant(dest));
    settingsDictionary settings;
    settings.set("ZQnameList", &one);
    settings.setMerge("ZQnameList+");
    list recipients;
    directory->getAvailableNamesList(recipients, node->myname, QString(), true);
    sendControlMailSettings(settings, recipients, QString(), true, false);
  });
}

void XJmessengerServer::sendNullNameListToReplace(const list& recipients,
                                                  const QString& requestID) {
  guarded([&] {
    aHash empty;
    settingsDictionary settings;
    settings.set("ZQnameList", &empty);
    sendControlMailSettings(settings, recipients, requestID, false, false);
  });
}

void XJmessengerServer::sendControlMailToAllDeleteName(const list& names) {
  guarded([&] {
    XJdestinationList* directory = node ? node->destinations.get() : nullptr;
    if (!directory) return;
    QSet<QString> going;
    QStringList deleted;
    for (const variant& entry : names.a) {
      const QString name = entry.toString();
      // Our own name never leaves our own list: its mail goes to every other name, as ever.
      if (sameName(name, node->myname))
        sendControlMailDeleteName(name, directory->getAllNamesAsList(name));
      else if (!going.contains(name.toCaseFolded())) {
        going.insert(name.toCaseFolded());
        deleted << name;
      }
    }
    if (deleted.isEmpty()) return;
    // Each mail goes to those who stay. Not to the others deleted with it: we no longer list
    // them, and that mail would wait for each of them, one for every other name (the square
    // of the list).
    auto stay = std::make_shared<list>();
    bool ownListed = false;
    for (int32_t i = 0; i < directory->len(); ++i) {
      const QString name = directory->nthKey(i);
      if (sameName(name, node->myname))
        ownListed = true;
      else if (!going.contains(name.toCaseFolded()))
        stay->append(name);
    }
    const bool idle = deletionMailsWaiting.empty();
    for (const QString& name : std::as_const(deleted)) deletionMailsWaiting.push_back({name, stay});
    // Our own copy of each mail, carried out here for all of them together: one pass over the
    // list and one update of the windows, whatever the number of names.
    if (ownListed) node->doDeleteNames(deleted, now());
    if (idle) QTimer::singleShot(0, later.get(), guardedSlot([this] { makeDeletionMails(); }));
  });
}

void XJmessengerServer::makeDeletionMails() {
  // A few milliseconds a turn: pings and arrivals are answered in between.
  constexpr qint64 kSliceMs = 10;
  QElapsedTimer slice;
  slice.start();
  while (!deletionMailsWaiting.empty() && slice.elapsed() < kSliceMs) makeNextDeletionMail();
  if (!deletionMailsWaiting.empty())
    QTimer::singleShot(0, later.get(), guardedSlot([this] { makeDeletionMails(); }));
}

void XJmessengerServer::makeWaitingDeletionMails() {
  if (!deletionMailsWaiting.empty())
    makeLogEntry(QStringLiteral("Making the %1 deletion mails still waiting")
                     .arg(deletionMailsWaiting.size()),
                 loggingLevelMessages);
  while (!deletionMailsWaiting.empty()) makeNextDeletionMail();
}

void XJmessengerServer::makeNextDeletionMail() {
  const deletionMail next = std::move(deletionMailsWaiting.front());
  deletionMailsWaiting.pop_front();
  if (next.recipients->len() == 0) return;
  // Each mail on its own: one that fails (reported) leaves the names after it their mail.
  guarded([&] {
    auto extras = std::make_shared<Dictionary>();
    extras->set("name", next.name);
    sendControlMail("delName", std::move(extras), *next.recipients, true);
  });
}

// --- receiving ---------------------------------------------------------------------------

void XJmessengerServer::handleControlMailNameListSettings(std::shared_ptr<XJmessage> message,
                                                          aHash& nameList) {
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (!directory) return;
  const QString sender = message->get("orig").toString();
  auto senderDest = directory->getDestination(sender);
  const bool senderIsServer = senderDest && XJstuff::XJNhasNodeFlag(senderDest->flags, u"s");
  const QString myname = node->myname;
  bool changed = false;
  bool replaced = false;
  bool learned = false;  // of users new to us

  // Only records of users whose names pass the name rule, stored under their own names, are
  // taken; anything else in a list is dropped and logged.
  std::vector<std::pair<QString, std::shared_ptr<XJdestination>>> entries;
  for (int32_t i = 0; i < nameList.len(); ++i) {
    QString name;
    variant value;
    nameList.nthPair(i, name, value);
    auto received = value.as<XJdestination>();
    if (!received || !nameRules::isValidUserName(name) || !sameName(received->name, name)) {
      logRefusal("a name-list entry " + logger::peerText(name), sender);
      continue;
    }
    entries.emplace_back(name, received);
  }

  if (!message->defined("ZQnameList+")) {
    // Our own record is ours: it survives a replacing list unchanged.
    auto own = directory->getDestination(myname);
    directory->clear();
    if (own) directory->set(myname, variant(own));
    for (auto& [name, received] : entries) {
      if (sameName(name, myname)) continue;
      if (!directory->roomForNewName(name, false)) break;
      received->clearData();
      received->TCPIPdest.ipAddr.clear();
      received->lastTimeSeenByMe = 0;
      directory->set(name, variant(received));
    }
    changed = true;
    replaced = true;
  } else {
    // A full list gives one of its names for a list's new names, not one for each: a long list
    // would otherwise push out its own names, each with a search of the whole list.
    bool roomMade = false;
    for (auto& [name, received] : entries) {
      std::shared_ptr<XJdestination> local;
      const bool full = directory->len() >= XJdestinationList::maxNames;
      const QString result =
          directory->makeIfNotDefined(name, local, received->platform, received->version,
                                      received->flags, received->lastTimeSeenByAnyone, !roomMade);
      if (result == "new" && full) roomMade = true;
      if (result == "new") {
        handleControlMailNameListSettingsNewDest(name, local, received, sender, senderIsServer);
        changed = true;
        learned = true;
      } else if (result == "updated") {
        handleControlMailNameListSettingsUpdateDest(name, local, received, sender, senderIsServer,
                                                    changed);
      }
    }
  }
  // A server that sent us its list is left out of the list we pass on only when its list already
  // named everyone we know: two servers that push at the same moment would otherwise each leave
  // the other out, and neither hear of the members behind the other until something else
  // changed. Once each holds the other's names, the one left out is the sender again, and the
  // pushes end. Members new to us go on at once (passNewsOn): held to our minute behind the
  // sender's, a newcomer would reach the members of a server two steps away only after two
  // minutes. A name is new only once, so this too ends.
  passingOn how;
  how.atOnce = senderIsServer && learned;
  if (senderIsServer && changed && !replaced)
    for (int32_t i = 0; i < directory->len() && !how.toSender; ++i)
      how.toSender = !nameList.defined(directory->nthKey(i));
  handleControlMailNameListSettingsCleanup(changed, sender, senderIsServer, replaced, how);
}

void XJmessengerServer::handleControlMailNameListSettingsNewDest(
    const QString& name, std::shared_ptr<XJdestination> local,
    std::shared_ptr<XJdestination> received, const QString& sender, bool senderIsServer) {
  guarded([&] {
    if (!senderIsServer || !local) return;
    local->setData("s", sender);
    local->TCPIPdest.available = received->TCPIPdest.available;
    logUserStatusChange(name, local->TCPIPdest.available);
  });
}

void XJmessengerServer::handleControlMailNameListSettingsUpdateDest(
    const QString& name, std::shared_ptr<XJdestination> local,
    std::shared_ptr<XJdestination> received, const QString& sender, bool senderIsServer,
    bool& changed) {
  guarded([&] {
    if (!senderIsServer || !local || !node || sameName(name, node->myname)) return;
    if (local->TCPIPdest.available == received->TCPIPdest.available) return;
    // The server's news counts when it saw the user itself well after we did, or, on a client,
    // when neither side saw the user itself.
    const bool fresher = local->lastTimeSeenByMe + 30 < received->lastTimeSeenByMe;
    const bool secondHand = !amServer() && received->lastTimeSeenByMe == 0;
    if (!fresher && !secondHand) return;
    changed = true;
    local->TCPIPdest.ipAddr.clear();
    // Its answer to our ping was proof at the address now gone.
    local->answeredPing = false;
    local->lastTimeSeenByMe = 0;
    local->lastTimeSeenByAnyone =
        std::max(local->lastTimeSeenByAnyone, received->lastTimeSeenByAnyone);
    if (!sameName(name, sender)) local->setData("s", sender);
    local->TCPIPdest.available = received->TCPIPdest.available;
    logUserStatusChange(name, local->TCPIPdest.available);
    if (local->version != received->version) local->version = received->version;
    if (local->platform != received->platform) local->platform = received->platform;
    if (local->flags != received->flags) {
      local->flags = received->flags;
      if (!XJstuff::XJNhasNodeFlag(local->flags, u"s")) node->destinations->clearListOfServer(name);
    }
  });
}

void XJmessengerServer::handleControlMailNameListSettingsCleanup(bool changed,
                                                                 const QString& sender,
                                                                 bool senderIsServer, bool replaced,
                                                                 passingOn how) {
  XJdestinationList* directory = node ? node->destinations.get() : nullptr;
  if (!directory) return;
  if (changed) {
    directory->refreshStatusClients(QString());
    const QString leaveOut = how.toSender ? QString() : sender;
    if (amServer() && how.atOnce)
      passNewsOn(leaveOut);
    else if (amServer())
      sendEntireNameList(false, leaveOut);
    directory->saveSoon();
    if (senderIsServer) reQueueSoon();
  }
  if (replaced) scanNetwork();
}

}  // namespace quillet
