#pragma once
// The directory of the peers this peer knows, itself included: one XJdestination per user name,
// kept in the destination list file ("Quillet 5 users", per user, beside the storage folder).
// Every way this peer learns of another ends in addTCPIP or makeIfNotDefined; beside the records
// the list keeps the deleted names with their deletion times, so that news older than a deletion
// does not bring a name back, and the private notes.
//
// Names from peers are checked here, where they enter: a name that breaks the system's name
// rule (nameRules) is refused and logged and nothing is stored; the platform, version and flags
// a peer reports are cut (nameRules) before they are kept. Deletion times are never later than
// the moment they arrive, so a peer whose clock runs ahead cannot keep a name away.
//
// Saving. The file is written whole and atomically (fileHash). Callers save after what they
// change, as each operation says, always through saveSoon, which writes at most once a second
// however many changes arrive: an office starting together sends each peer a storm of hellos,
// ping answers and messages, and each would otherwise rewrite the whole file. A change after a
// quiet second is written at once (at the next turn of the event loop, with whatever else that
// turn changes); the changes that follow within the second wait for it to pass. Only the
// destructor (the node lets the list go at quit) and save itself write at once.
//
// Size. The list holds at most maxNames names. Names are self-declared by peers, and each costs
// a record in the file (rewritten whole), a row in every window that lists users, and work in
// every scan of the list; an honest office never comes near it, but a flood of made-up hellos
// does. So when the list is full, a name that has never answered a ping (pingAnswered) and for
// which no status client holds waiting mail makes room for a new one: the oldest such name in
// the list's order, the search going on from where the last one ended, so a newcomer is the
// last to be dropped and has time to answer the ping its hello brings. When no name can make
// room, the new one is not added; that is logged at most once a minute, and the list is not
// searched again for a minute.
//
// Status clients hear destinationStatusChanged when a known destination's mark changes and
// destinationStatusRefresh when the list changed; a client may register or unregister from
// inside a call, and one that unregisters is not called again.
//
// All on the event-loop thread. An unexpected error inside an operation goes to
// betaStuff::betaException with the operation's place text.
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/Dictionary.h"
#include "core/list.h"
#include "core/selfLoadFileHash.h"
#include "core/tickClock.h"
#include "directory/CoreDeletedNames.h"
#include "directory/XJdestination.h"
#include "directory/XJdestinationStatusClient.h"
#include "directory/XJnodeIdentity.h"
#include "directory/corePrivateNotes.h"
#include "directory/destinationStuff.h"

namespace quillet {

class XJdestinationList : public selfLoadFileHash {
 public:
  // Makes the deleted names and the private notes on their files, then loads the list file, or
  // writes an empty one when it is missing. The own record is the node's to add (setDefault).
  // `node` is not owned and may be null (an empty own name and version).
  XJdestinationList(const QString& listFile, const QString& deletedNamesFile,
                    const QString& notesFile, XJnodeIdentity* node);
  // Writes a save that saveSoon still holds back.
  ~XJdestinationList() override;

  // The destination list file of this user: "Quillet 5 users" in the folder that holds the
  // storage folder (QStandardPaths::GenericDataLocation).
  static QString defaultListFile();

  // The record stored under `name`, or null.
  std::shared_ptr<XJdestination> getDestination(const QString& name);

  // --- learning about peers -----------------------------------------------------------------

  // Finds or makes the record of `name`: "new", "updated" (the record is not changed),
  // "prevDelete" when `name` was deleted later than `time` (or breaks the name rule), or "full"
  // when a new record finds no room (roomForNewName, given `mayMakeRoom`), with `dest` left as it
  // was in the last two. A
  // recorded deletion not later than `time` is forgotten. A new record gets `time` as its last time
  // seen by anyone and, unless it is the own one, the colour of its name. No save, no client told.
  QString makeIfNotDefined(const QString& name, std::shared_ptr<XJdestination>& dest,
                           const QString& platform, const QString& version, const QString& flags,
                           double time, bool mayMakeRoom = true);
  // Learns or refreshes a peer at `ip`: `touch` means heard from directly, now. A new record
  // tells the clients destinationStatusRefresh(name); a changed mark destinationStatusChanged.
  // A known peer's new address is logged; news of our own name from elsewhere (claimsOwnName)
  // changes nothing.
  // A known peer keeps its platform and takes the new flags and version; one that stops
  // announcing itself as a server loses its clients (clearListOfServer). A peer heard from
  // directly and available that calls itself a server and has not answered a ping of ours at
  // `ip` is handed to unprovenServerHeard. No save.
  void addTCPIP(const QString& name, const QString& ip, bool available, const QString& platform,
                const QString& version, const QString& flags, bool touch);
  // The same with the fields of a hello packet (anything with name, platform, version and
  // flags), touching.
  template <class helloPacket>
  void addTCPIP(const helloPacket& hello, const QString& ip, bool available) {
    addTCPIP(hello.name, ip, available, hello.platform, hello.version, hello.flags, true);
  }
  // A ping of ours answered with `hello` by `ip`: addTCPIP (touching), then markPingAnswered
  // for this run and pingAnswered for the stored record.
  template <class helloPacket>
  void addPingAnswer(const helloPacket& hello, const QString& ip) {
    addTCPIP(hello, ip, true);
    markPingAnswered(hello.name, ip);
    pingAnswered(hello.name);
  }
  // Marks the record of `name`, while it is at `ip`, as having answered a ping of ours (the mark
  // goes when its address changes). A server's first answer tells the clients
  // destinationStatusRefresh(name): it may serve as a route from now on. No save.
  void markPingAnswered(const QString& name, const QString& ip);
  // The own record at 127.0.0.1, marked available, with this system's platform and the node's
  // version.
  void setDefault(bool touch);
  // Both seen times of `name` become now; nothing for an unknown name. No save.
  void touch(const QString& name);
  // `name` answered a ping: its data value pingAnsweredKey becomes now (whole total seconds),
  // and a full list keeps it. Nothing for an unknown name. No save.
  void pingAnswered(const QString& name);
  static const QString pingAnsweredKey;

  // True when news of `name` from `ip` is a peer saying it is us: our own name, from an
  // address that is not this machine's. Such news never moves our own record (addTCPIP
  // ignores it, logged), and a connection that says so is refused.
  bool claimsOwnName(const QString& name, const QString& ip);

  // --- availability -------------------------------------------------------------------------

  // Clears the mark of `name`; saves (saveSoon) and, when it was isAvailable, tells the
  // clients "2". Nothing for an unknown name.
  void setUnavailable(const QString& name);
  // Clears every mark, the own one too, and refreshes the clients. No save.
  void reset();
  // False for an unknown name.
  bool isAvailable(const QString& name);
  // Appends every record that isAvailable, in key order.
  void getAvailableList(list& result);
  // For every record that is not isAvailable and has an address not yet in `result`: that
  // address, with the number of keys `result` held just before as its value.
  void getRecentIPList(Dictionary& result);

  // --- status clients -----------------------------------------------------------------------

  // Whether a record of `name`, which the list does not hold, may be added: the own name always,
  // another while fewer than maxNames are held or, with `mayMakeRoom`, when a name makes room for
  // it (see Size above; the clients hear destinationRemoved). A refusal is logged, at most once
  // a minute.
  bool roomForNewName(const QString& name, bool mayMakeRoom = true);
  static constexpr int32_t maxNames = 10000;

  // Appends `client` (not owned); twice registered is twice called.
  void registerDestinationStatusClient(XJdestinationStatusClient* client);
  // Removes the first registration of `client`.
  void unregisterDestinationStatusClient(XJdestinationStatusClient* client);
  // destinationStatusRefresh(this, name) to every client, in order.
  void refreshStatusClients(const QString& name);
  // refreshStatusClients(QString()) at the next turn of the loop, or, when the last such refresh
  // ended lately, once refreshSpacing milliseconds or four times what it took (whichever is
  // longer) have passed since it ended; calls meanwhile join it, and a refresh of the whole list
  // made meanwhile serves it. For changes that peers send one by one: a colleague who deletes a
  // whole office sends a mail for each name, and each refresh has every window read the whole
  // list again, so the refreshes take at most a fifth of the time and the mails the rest.
  void refreshStatusClientsSoon();
  bool refreshPending() const { return refreshTimer.isActive(); }

  // --- deleting and renaming ----------------------------------------------------------------

  using fileHash::delete_;
  // `delete` of old: removes `name` (refreshing the clients when `refresh`), records its
  // deletion at `time` (no later than now) and drops its private note, also when the name had
  // no record. The deleted names and notes save themselves; the list is not saved.
  void delete_(const QString& name, double time, bool refresh);
  // delete_ for each of `names` at once: the deleted names and the notes are written once, and
  // the clients refreshed once when any record went, so that a whole office deleted together
  // costs one pass over the list and one update of the windows, not one for each name.
  void deleteNames(const QStringList& names, double time);
  // Deletes `oldName` at `time` (as delete_, without a refresh), repoints every data value "s"
  // that named it, and, when there was a record, stores it under `newName` (which is forgotten
  // as deleted) and refreshes the clients. No save.
  void changeName(const QString& oldName, const QString& newName, double time);
  // Deletes every destination but the own one, now, and refreshes the clients. No save.
  void clearList();
  // Empties the data value "s" of every destination but the own one that names `server`, then
  // saves (saveSoon). No client told.
  void clearListOfServer(const QString& server);

  // --- data values --------------------------------------------------------------------------

  // setData(key, value) and, with a `mark`, "+d" = mark; refreshes the clients and saves
  // (saveSoon).
  void changeData(const QString& name, const QString& key, const QString& value,
                  const QString& mark);
  // The same without the refresh and the save.
  void changeDataNoRefreshSave(const QString& name, const QString& key, const QString& value,
                               const QString& mark);
  // setData(key, value) and save (saveSoon); no mark, no client told.
  void changePrivateData(const QString& name, const QString& key, const QString& value);

  // --- queries ------------------------------------------------------------------------------

  // Names whose flags hold `flag` (none for an empty flag), each put at the front, so in the
  // reverse of key order; optionally only available ones, without the own name, only ones
  // this peer has heard from directly, and without `excludeName`.
  list getFlagNamesList(const QString& flag, bool availableOnly, bool excludeOwnName,
                        bool seenByMeOnly, const QString& excludeName);
  // The other peers that are proven servers (XJdestination::isProvenServer), each put at the
  // front as above; with `availableOnly` only those isAvailable; never `excludeName`.
  list getProvenServers(bool availableOnly, const QString& excludeName);
  // The same for names whose flags do not hold `flag` (still none for an empty flag).
  list getNotFlagNamesList(const QString& flag, bool availableOnly, bool excludeOwnName,
                           bool seenByMeOnly, const QString& excludeName);
  // Appends, in key order, every name that isAvailable, whose flags do not hold `excludeFlag`
  // (when it is not empty), that is not `excludeName` and, optionally, not the own name.
  void getAvailableNamesList(list& result, const QString& excludeName, const QString& excludeFlag,
                             bool excludeOwnName);
  // Appends every name to `names` and sorts what it then holds, letter case aside; by last name
  // a name "first names, blank, last name" (no comma, something after its last blank) sorts as
  // "last name%first names".
  void getSortedDestinationList(QStringList& names, bool sortByLastName, bool excludeOwnName);
  // The text `name` sorts by in getSortedDestinationList, and that order of two such texts.
  // Among texts equal in it the sort keeps key order, so a name added last goes after them.
  static QString sortKey(const QString& name, bool sortByLastName);
  static bool sortsBefore(const QString& key, const QString& otherKey);
  // Whether two dotted IPv4 addresses lie in one subnet of the machine's netmask.
  bool areAddressesOnSameSubnet(const QString& first, const QString& second);
  // Every name in key order except `exceptName`.
  list getAllNamesAsList(const QString& exceptName);

  // --- public and server views --------------------------------------------------------------

  // A copy of the record of `name` without the private data keys; null for an unknown name.
  std::shared_ptr<XJdestination> getPublicDest(const QString& name);
  // Makes `key` private (it may be added twice).
  void addPrivateKey(const QString& key);
  // A new store of the public copies of every record, in key order.
  std::unique_ptr<aHash> getPublicList();
  // Heard from directly by this peer and not a server; false for an unknown name.
  bool isMyClient(const QString& name);
  // A new store of the records themselves (not copies) of this peer's clients.
  std::unique_ptr<aHash> getMyClientsDestHash();
  // True when no record carries "s", the own one included.
  bool noServerOnList();

  // --- saving -------------------------------------------------------------------------------

  // Writes the file now; a save held back by saveSoon is no longer needed.
  void save() override;
  // Writes the file at the next turn of the loop, or saveDelay milliseconds after the last write
  // when that was more recent; calls meanwhile join that save.
  void saveSoon();
  bool savePending() const { return saveTimer.isActive(); }
  // Loads the file and drops every entry that is not a destination.
  void load() override;

  std::vector<XJdestinationStatusClient*> clients;  // not owned
  XJnodeIdentity* node = nullptr;                   // not owned
  std::unique_ptr<CoreDeletedNames> deletedNames;
  QStringList privateKeys;
  std::unique_ptr<corePrivateNotes> privateNotes;

  // The current time in total seconds; tests set their own.
  std::function<double()> now;
  // The machine's netmask for areAddressesOnSameSubnet; tests set their own.
  std::function<QString()> subnetMask;
  // Called with a peer's name and address when addTCPIP hears, directly, from a peer that calls
  // itself a server there and has not proven it by answering a ping of ours: the node pings it
  // (a server is a route only once it has). None by default.
  std::function<void(const QString& name, const QString& ip)> unprovenServerHeard;
  // Whether an address is this machine's own, for claimsOwnName; tests set their own.
  std::function<bool(const QString&)> ownAddress = destinationStuff::isOwnAddress;
  int saveDelay = 1000;      // milliseconds
  int refreshSpacing = 500;  // milliseconds
  // The clock of the once-a-minute log line of a full list; tests set their own.
  const tickClock* clock = &tickClock::monotonic();

 protected:
  using selfLoadFileHash::setDefault;
  // destinationStatusChanged(name, its status) to every client; nobody for an unknown name.
  void notifyStatusClients(const QString& name);

 private:
  QString ownName();
  void logLine(int32_t level, const QString& text);
  bool acceptPeerName(const QString& name, const QString& what);
  list flagNames(const QString& flag, bool wanted, bool availableOnly, bool excludeOwnName,
                 bool seenByMeOnly, const QString& excludeName);
  void callClients(const std::function<void(XJdestinationStatusClient&)>& call);
  std::shared_ptr<XJdestination> publicCopy(const XJdestination& record);

  // Takes out the records of `names` that pass the name rule and records their deletion at
  // `time` (no later than now), dropping their notes; true when a record went. No refresh.
  bool removeNames(const QStringList& names, double time);
  // Hands `dest` to unprovenServerHeard when it was heard `directly` and is an unproven server.
  void serverHeard(const XJdestination& dest, bool directly);
  // Drops the first name from roomCursor on, in key order and round again, that never
  // answered a ping, is not the own one and holds no client's mail; false when there is none.
  bool makeRoom(const QString& newName);
  // Logs `text` at level 3 unless the last such line was less than a minute ago.
  void logFullList(const QString& text);

  QTimer saveTimer;
  QTimer refreshTimer;
  QElapsedTimer lastRefresh;   // since the last refresh of the whole list ended; invalid before
  qint64 lastRefreshCost = 0;  // what it took, in milliseconds
  QElapsedTimer lastSave;      // since the last write; invalid before the first
  int64_t lastFullLog = -1;    // ticks of the last "full" log line; -1 before the first
  int64_t lastFruitlessSearch = -1;  // ticks of the last search that found no room; -1: none
  int32_t roomCursor = 0;            // where the next search for room begins
};

}  // namespace quillet
