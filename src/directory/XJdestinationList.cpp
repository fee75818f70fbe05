/*
 * Keeps the stored list of known peers in step with incoming news, deletions and renames, and
 * tells registered clients about it. News enters through addTCPIP(), where makeIfNotDefined()
 * checks the name, its deletion time and the space left before a record is made. Deletions and
 * renames meet in removeNames(), which also updates deletedNames and privateNotes. Records are
 * shared and edited in place, and saveSoon() and refreshStatusClientsSoon() gather bursts of edits
 * into spaced writes and refreshes.
 */
#include "directory/XJdestinationList.h"

#include <QSet>
#include <QStandardPaths>
#include <algorithm>

#include "core/Dictionary.h"
#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/dateUtilities.h"
#include "core/logger.h"
#include "core/nameRules.h"
#include "directory/destinationStuff.h"

namespace quillet {

using betaStuff::guarded;
using betaStuff::guardedSlot;

namespace {

bool sameText(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

const QString kServerKey = QStringLiteral("s");

}  // namespace

XJdestinationList::XJdestinationList(const QString& listFile, const QString& deletedNamesFile,
                                     const QString& notesFile, XJnodeIdentity* theNode)
    : selfLoadFileHash(listFile, QStringLiteral("destlist"), openLater{}),
      node(theNode),
      now(dateUtilities::nowTotalSeconds),
      subnetMask([] { return destinationStuff::localIPv4().mask; }) {
  guarded([&] {
    saveTimer.setSingleShot(true);
    QObject::connect(&saveTimer, &QTimer::timeout, &saveTimer, guardedSlot([this] { save(); }));
    refreshTimer.setSingleShot(true);
    QObject::connect(&refreshTimer, &QTimer::timeout, &refreshTimer,
                     guardedSlot([this] { refreshStatusClients(QString()); }));
    deletedNames = std::make_unique<CoreDeletedNames>(deletedNamesFile);
    privateNotes = std::make_unique<corePrivateNotes>(notesFile);
    // Comes last, so the timers and both companion stores exist before the list is opened.
    openOrCreate();
  });
}

XJdestinationList::~XJdestinationList() {
  // A pending save would be lost with its timer, so it is written now.
  if (saveTimer.isActive()) guarded([&] { save(); });
  // Windows may outlive the node that owns the list (the quit closes the node first).
  const std::vector<XJdestinationStatusClient*> remaining = clients;
  // Emptied before the calls, so a client that unregisters itself from destinationListGone() finds
  // nothing to erase and cannot disturb the loop over the copy.
  clients.clear();
  for (XJdestinationStatusClient* client : remaining) client->destinationListGone(*this);
}

QString XJdestinationList::defaultListFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Quillet 5 users");
}

std::shared_ptr<XJdestination> XJdestinationList::getDestination(const QString& name) {
  return get(name).as<XJdestination>();
}

QString XJdestinationList::ownName() { return node ? node->getMyname() : QString(); }

// True when our name is used from an address that ownAddress does not confirm; with no ownAddress
// set, every address fails. setDefault() passes this test too, so ownAddress has to confirm the
// loopback address for our own record to be made.
bool XJdestinationList::claimsOwnName(const QString& name, const QString& ip) {
  return sameText(name, ownName()) && !(ownAddress && ownAddress(ip));
}

void XJdestinationList::logLine(int32_t level, const QString& text) {
  if (auto* l = theApp().theLog) l->log(level, QStringLiteral("XJdestinationList"), text);
}

bool XJdestinationList::acceptPeerName(const QString& name, const QString& what) {
  if (nameRules::isValidUserName(name)) return true;
  if (auto* l = theApp().theLog)
    l->log(3, QStringLiteral("XJdestinationList"),
           QStringLiteral("Refused %1 of the name %2").arg(what, logger::peerText(name)));
  return false;
}

// Our own name gets in even when the list is full; any other new name at the limit needs
// makeRoom() to free a place, if the caller allows it.
bool XJdestinationList::roomForNewName(const QString& name, bool mayMakeRoom) {
  if (len() < maxNames || sameText(name, ownName())) return true;
  if (mayMakeRoom && makeRoom(name)) return true;
  logFullList(QStringLiteral("The list of users holds %1 names: new names such as %2 are not added")
                  .arg(maxNames)
                  .arg(logger::peerText(name)));
  return false;
}

// Drops one entry that has no stored ping answer, is not our own and for which no client holds
// mail, going round the list from roomCursor. With five names and the cursor at 3, it visits 3, 4,
// 0, 1 and 2.
bool XJdestinationList::makeRoom(const QString& newName) {
  const int64_t ticks = clock->ticks();
  // A search that found nothing is not repeated for 60 seconds, so a flood of new names does not
  // cost a full pass each.
  if (lastFruitlessSearch >= 0 && ticks - lastFruitlessSearch < 60 * tickClock::perSecond)
    return false;
  const QString own = ownName();
  const int32_t count = len();
  for (int32_t step = 0; step < count; ++step) {
    const int32_t i = (roomCursor + step) % count;
    const QString name = nthKey(i);
    auto dest = nthValue(i).as<XJdestination>();
    if (sameText(name, own) || (dest && !dest->getData(pingAnsweredKey).isEmpty())) continue;
    bool holdsMail = false;
    callClients(
        [&](XJdestinationStatusClient& c) { holdsMail = holdsMail || c.holdsMailFor(name); });
    if (holdsMail) continue;
    // The base deletion leaves deletedNames and the private notes alone, so later news can bring
    // this peer back and its note is still there.
    fileHash::delete_(name);
    // The names after it are newer: the next search starts with them.
    roomCursor = i;
    logFullList(QStringLiteral("The list of users holds %1 names: %2, which never answered a "
                               "ping, makes room for new names such as %3")
                    .arg(maxNames)
                    .arg(logger::peerText(name), logger::peerText(newName)));
    callClients([&](XJdestinationStatusClient& c) { c.destinationRemoved(*this, name); });
    return true;
  }
  lastFruitlessSearch = ticks;
  return false;
}

void XJdestinationList::logFullList(const QString& text) {
  const int64_t ticks = clock->ticks();
  if (lastFullLog >= 0 && ticks - lastFullLog < 60 * tickClock::perSecond) return;
  lastFullLog = ticks;
  if (auto* l = theApp().theLog) l->log(3, QStringLiteral("XJdestinationList"), text);
}

// --- saving -----------------------------------------------------------------------------------

void XJdestinationList::save() {
  saveTimer.stop();
  lastSave.start();
  selfLoadFileHash::save();
}

// Calls made while a save is pending join it. The wait is what remains of saveDelay since the last
// save began: none if that has passed or nothing was saved yet.
void XJdestinationList::saveSoon() {
  if (saveTimer.isActive()) return;
  const qint64 since = lastSave.isValid() ? lastSave.elapsed() : qint64(saveDelay);
  saveTimer.start(int(std::max<qint64>(0, saveDelay - since)));
}

void XJdestinationList::load() {
  selfLoadFileHash::load();
  // The file may have been written by an older program, or by hand: its names are checked as a
  // peer's are, and a record must be stored under its own name.
  QStringList strays;
  for (int32_t i = 0; i < len(); ++i) {
    const QString key = nthKey(i);
    auto dest = nthValue(i).as<XJdestination>();
    if (!dest || !acceptPeerName(key, QStringLiteral("a stored entry"))) {
      strays << key;
    } else if (!sameText(dest->name, key)) {
      strays << key;
      if (auto* l = theApp().theLog)
        l->log(3, QStringLiteral("XJdestinationList"),
               QStringLiteral("Refused a stored entry of the name %1 holding the record of %2")
                   .arg(logger::peerText(key), logger::peerText(dest->name)));
    }
  }
  // Removed after the loop, as a removal inside it would shift the positions still to visit. The
  // base deletion is used, so a bad entry is not recorded in deletedNames.
  for (const QString& key : strays) fileHash::delete_(key);
}

// --- learning about peers ---------------------------------------------------------------------

QString XJdestinationList::makeIfNotDefined(const QString& name,
                                            std::shared_ptr<XJdestination>& dest,
                                            const QString& platform, const QString& version,
                                            const QString& flags, double time, bool mayMakeRoom) {
  // Gives prevDelete when the name is refused or its deletion is newer, full when there is no
  // room, updated for a known record and new for a fresh one; dest is set only for the last two.
  return guarded(betaStuff::failWith(QStringLiteral("prevDelete")), [&]() -> QString {
    if (!acceptPeerName(name, QStringLiteral("news"))) return QStringLiteral("prevDelete");
    if (deletedNames->defined(name)) {
      // News as old as the deletion or newer revives the name. With a deletion at 3900000000, time
      // 0 is refused, while 3900000000 is accepted and clears the deletion.
      if (time < deletedNames->get(name).toDouble()) return QStringLiteral("prevDelete");
      deletedNames->removeName(name);
    }
    if (auto found = getDestination(name)) {
      dest = found;
      return QStringLiteral("updated");
    }
    if (!roomForNewName(name, mayMakeRoom)) return QStringLiteral("full");
    auto made = std::make_shared<XJdestination>(name, nameRules::cutPeerField(platform),
                                                nameRules::cutPeerField(version),
                                                nameRules::cutPeerFlags(flags), time);
    if (!sameText(name, ownName()))
      made->displayColor = destinationStuff::XJNuserColorPickRandom(name);
    set(name, made);
    dest = made;
    return QStringLiteral("new");
  });
}

void XJdestinationList::addTCPIP(const QString& name, const QString& ip, bool available,
                                 const QString& platform, const QString& version,
                                 const QString& flags, bool touch) {
  guarded([&] {
    const QString newVersion = nameRules::cutPeerField(version);
    const QString newFlags = nameRules::cutPeerFlags(flags);
    // News without direct contact has time 0, so it cannot revive a name whose deletion time is
    // above 0.
    const double time = touch ? now() : 0;
    std::shared_ptr<XJdestination> dest;
    // Our own record is ours: a peer that says it is us is not let move it.
    if (claimsOwnName(name, ip)) {
      logLine(3, QStringLiteral("Refused news of our own name %1 from %2")
                     .arg(logger::peerText(name), logger::peerText(ip)));
      return;
    }
    const QString result = makeIfNotDefined(name, dest, platform, newVersion, newFlags, time);
    // dest stays null for full, so that result ends here as well.
    if (result == QLatin1String("prevDelete") || !dest) return;
    if (result == QLatin1String("updated") && !dest->TCPIPdest.ipAddr.isEmpty() &&
        dest->TCPIPdest.ipAddr != ip)
      logLine(4, QStringLiteral("The address of %1 changed from %2 to %3")
                     .arg(logger::peerText(name), dest->TCPIPdest.ipAddr, logger::peerText(ip)));
    // What a peer proved at one address says nothing of whoever holds another.
    const bool moved = !dest->TCPIPdest.ipAddr.isEmpty() && dest->TCPIPdest.ipAddr != ip;
    if (dest->TCPIPdest.ipAddr != ip) dest->answeredPing = false;
    dest->TCPIPdest.ipAddr = ip;
    const bool markChanged = dest->TCPIPdest.available != available;
    dest->TCPIPdest.available = available;
    // Comes before isAvailable() is asked below, which needs a seen time above 0.
    if (touch) dest->touch(time);
    if (result == QLatin1String("new")) {
      refreshStatusClients(name);
      serverHeard(*dest, available && touch);
      return;
    }
    // When changed flags lack s, records that name this peer as their server lose that entry. This
    // is tested before the old flags are overwritten.
    if (!sameText(dest->flags, newFlags) && !destinationStuff::XJNhasNodeFlag(newFlags, kServerKey))
      clearListOfServer(name);
    dest->flags = newFlags;
    dest->version = newVersion;
    // A changed mark sends the new status; a move with the mark unchanged is told through
    // destinationMoved(), and only for an available peer.
    if (markChanged)
      notifyStatusClients(name);
    else if (moved && dest->isAvailable())
      callClients([&](XJdestinationStatusClient& c) { c.destinationMoved(name); });
    // Direct contact ends the peer's link to a server: the name stored under s is blanked, though
    // the key stays.
    if (touch && !dest->getData(kServerKey).isEmpty()) dest->setData(kServerKey, QString());
    serverHeard(*dest, available && touch);
  });
}

// Calls unprovenServerHeard for a peer heard directly that calls itself a server but has not
// answered a ping. The calls end once markPingAnswered() has set answeredPing, and start again if
// a new address resets it.
void XJdestinationList::serverHeard(const XJdestination& dest, bool directly) {
  if (!directly || !unprovenServerHeard || dest.answeredPing || sameText(dest.name, ownName()) ||
      !destinationStuff::XJNhasNodeFlag(dest.flags, kServerKey))
    return;
  unprovenServerHeard(dest.name, dest.TCPIPdest.ipAddr);
}

void XJdestinationList::markPingAnswered(const QString& name, const QString& ip) {
  guarded([&] {
    auto dest = getDestination(name);
    // An answer from an address the record has since left proves nothing about the present one.
    if (!dest || dest->answeredPing || dest->TCPIPdest.ipAddr != ip) return;
    dest->answeredPing = true;
    if (dest->isProvenServer()) refreshStatusClients(name);
  });
}

void XJdestinationList::setDefault(bool touch) {
  addTCPIP(ownName(), QStringLiteral("127.0.0.1"), true, destinationStuff::XJNplatform(),
           node ? node->getVersion() : QString(), QString(), touch);
}

void XJdestinationList::touch(const QString& name) {
  if (auto dest = getDestination(name)) dest->touch(now());
}

const QString XJdestinationList::pingAnsweredKey = QStringLiteral("ping");

// Stored as data, so it is part of the record's text and, unlike answeredPing, can outlast this
// run; makeRoom() spares peers that have it.
void XJdestinationList::pingAnswered(const QString& name) {
  if (auto dest = getDestination(name))
    dest->setData(pingAnsweredKey, QString::number(static_cast<int64_t>(now())));
}

// --- availability -----------------------------------------------------------------------------

void XJdestinationList::setUnavailable(const QString& name) {
  guarded([&] {
    auto dest = getDestination(name);
    if (!dest) return;
    // Taken before the mark is cleared: clients are told only of a peer that counted as available,
    // not of one never heard from.
    const bool wasAvailable = dest->isAvailable();
    dest->TCPIPdest.available = false;
    saveSoon();
    if (wasAvailable) notifyStatusClients(name);
  });
}

void XJdestinationList::reset() {
  guarded([&] {
    for (int32_t i = 0; i < len(); ++i)
      if (auto dest = nthValue(i).as<XJdestination>()) dest->TCPIPdest.available = false;
    refreshStatusClients(QString());
  });
}

bool XJdestinationList::isAvailable(const QString& name) {
  return guarded(betaStuff::failWith(false), [&] {
    auto dest = getDestination(name);
    return dest && dest->isAvailable();
  });
}

void XJdestinationList::getAvailableList(list& result) {
  guarded([&] {
    for (int32_t i = 0; i < len(); ++i) {
      auto dest = nthValue(i).as<XJdestination>();
      if (dest && dest->isAvailable()) result.append(dest);
    }
  });
}

// Collects the addresses of peers that are not available, each once, with its position as the
// value. Starting from an empty dictionary, peers at addresses A, A and B give A the value 0 and B
// the value 1.
void XJdestinationList::getRecentIPList(Dictionary& result) {
  for (int32_t i = 0; i < len(); ++i) {
    auto dest = nthValue(i).as<XJdestination>();
    if (!dest || dest->isAvailable()) continue;
    const QString& ip = dest->TCPIPdest.ipAddr;
    if (ip.isEmpty() || result.HasKey(ip)) continue;
    result.set(ip, static_cast<int32_t>(result.Count()));
  }
}

// --- status clients ---------------------------------------------------------------------------

void XJdestinationList::registerDestinationStatusClient(XJdestinationStatusClient* client) {
  guarded([&] { clients.push_back(client); });
}

void XJdestinationList::unregisterDestinationStatusClient(XJdestinationStatusClient* client) {
  guarded([&] {
    auto found = std::find(clients.begin(), clients.end(), client);
    if (found != clients.end()) clients.erase(found);
  });
}

void XJdestinationList::callClients(const std::function<void(XJdestinationStatusClient&)>& call) {
  // The clients as they stand now, each called only while it is still registered: a client may
  // unregister itself (or another) from inside a call, and may be gone right after.
  const std::vector<XJdestinationStatusClient*> snapshot = clients;
  for (XJdestinationStatusClient* client : snapshot) {
    if (!client || std::find(clients.begin(), clients.end(), client) == clients.end()) continue;
    call(*client);
  }
}

void XJdestinationList::notifyStatusClients(const QString& name) {
  auto dest = getDestination(name);
  if (!dest) return;
  const QString status = dest->getStatus();
  callClients([&](XJdestinationStatusClient& c) { c.destinationStatusChanged(name, status); });
}

void XJdestinationList::refreshStatusClients(const QString& name) {
  guarded([&] {
    QElapsedTimer took;
    took.start();
    if (name.isEmpty()) refreshTimer.stop();
    callClients([&](XJdestinationStatusClient& c) { c.destinationStatusRefresh(*this, name); });
    if (name.isEmpty()) {
      lastRefreshCost = took.elapsed();
      lastRefresh.start();
    }
  });
}

void XJdestinationList::refreshStatusClientsSoon() {
  if (refreshTimer.isActive()) return;
  // Waiting at least four times the cost of the last full refresh keeps refreshes asked for here
  // to about a fifth of the time. If the last one took 500 ms and refreshSpacing is below 2000, a
  // call 300 ms after its end waits 1700 ms.
  const qint64 gap = std::max<qint64>(refreshSpacing, 4 * lastRefreshCost);
  const qint64 since = lastRefresh.isValid() ? lastRefresh.elapsed() : gap;
  refreshTimer.start(int(std::max<qint64>(0, gap - since)));
}

// --- deleting and renaming --------------------------------------------------------------------

void XJdestinationList::delete_(const QString& name, double time, bool refresh) {
  guarded([&] {
    if (removeNames({name}, time) && refresh) refreshStatusClients(QString());
  });
}

void XJdestinationList::deleteNames(const QStringList& names, double time) {
  guarded([&] {
    if (removeNames(names, time)) refreshStatusClients(QString());
  });
}

bool XJdestinationList::removeNames(const QStringList& names, double time) {
  // A time from a peer's clock that runs ahead would keep the names away until ours caught up.
  const double arrival = now();
  // The earlier of both times: at arrival 1000, a deletion stamped 1600 is kept as 1000 and one
  // stamped 900 as 900.
  const double when = time <= arrival ? time : arrival;
  QStringList taken;
  taken.reserve(names.size());
  QSet<QString> going;
  for (const QString& name : names) {
    if (!acceptPeerName(name, QStringLiteral("a deletion"))) continue;
    going.insert(Dictionary::fold(name));
    taken << name;
  }
  // Removed in the order the list holds them, whatever order they were chosen in (the users
  // window's is alphabetical, the list's is that of arrival): each removal then moves the store's
  // gap only past the names since the last one, one pass in all rather than one per name.
  QStringList inOrder;
  if (!going.isEmpty())
    for (int32_t i = 0; i < len(); ++i)
      if (going.contains(Dictionary::fold(nthKey(i)))) inOrder << nthKey(i);
  for (const QString& name : std::as_const(inOrder)) fileHash::delete_(name);
  const bool removed = !inOrder.isEmpty();
  // Names that were not in the list are recorded too, so a deletion that arrives before news of
  // the peer still holds back older news.
  deletedNames->addNames(taken, when);
  privateNotes->deleteNames(taken);
  return removed;
}

void XJdestinationList::changeName(const QString& oldName, const QString& newName, double time) {
  if (!acceptPeerName(oldName, QStringLiteral("a rename")) ||
      !acceptPeerName(newName, QStringLiteral("a rename")))
    return;
  auto record = getDestination(oldName);
  // record keeps the object alive through the removal, which notes oldName as deleted so that
  // older news does not revive it. No refresh here, as one follows at the end.
  delete_(oldName, time, false);
  for (int32_t i = 0; i < len(); ++i) {
    auto dest = nthValue(i).as<XJdestination>();
    if (dest && sameText(dest->getData(kServerKey), oldName)) dest->setData(kServerKey, newName);
  }
  if (!record) return;
  record->name = newName;
  // A former deletion of newName would otherwise make makeIfNotDefined() refuse news older than
  // it.
  deletedNames->removeName(newName);
  set(newName, record);
  refreshStatusClients(QString());
}

void XJdestinationList::clearList() {
  guarded([&] {
    const list names = getAllNamesAsList(ownName());
    QStringList all;
    all.reserve(names.len());
    for (const variant& entry : names.a) all << entry.toString();
    // Clearing counts as deleting: the names get the present time as their deletion time, so news
    // with time 0 does not bring them back.
    removeNames(all, now());
    refreshStatusClients(QString());
  });
}

// Blanks the entry under s in records that name this server, our own excepted. The values change
// inside shared records, so the save is asked for explicitly.
void XJdestinationList::clearListOfServer(const QString& server) {
  const QString own = ownName();
  for (int32_t i = 0; i < len(); ++i) {
    auto dest = nthValue(i).as<XJdestination>();
    if (!dest || sameText(nthKey(i), own)) continue;
    if (sameText(dest->getData(kServerKey), server)) dest->setData(kServerKey, QString());
  }
  saveSoon();
}

// --- data values ------------------------------------------------------------------------------

void XJdestinationList::changeData(const QString& name, const QString& key, const QString& value,
                                   const QString& mark) {
  guarded([&] {
    if (!defined(name)) return;
    changeDataNoRefreshSave(name, key, value, mark);
    refreshStatusClients(QString());
    saveSoon();
  });
}

// Neither saves nor refreshes, so a caller with several changes can do both once at the end, as
// changeData() does for one. A non-empty mark is stored beside the value under +d.
void XJdestinationList::changeDataNoRefreshSave(const QString& name, const QString& key,
                                                const QString& value, const QString& mark) {
  auto dest = getDestination(name);
  if (!dest) return;
  dest->setData(key, value);
  if (!mark.isEmpty()) dest->setData(QStringLiteral("+d"), mark);
}

// Schedules a save but, unlike changeData(), sets no mark and does not refresh the clients.
void XJdestinationList::changePrivateData(const QString& name, const QString& key,
                                          const QString& value) {
  guarded([&] {
    auto dest = getDestination(name);
    if (!dest) return;
    dest->setData(key, value);
    saveSoon();
  });
}

}  // namespace quillet
