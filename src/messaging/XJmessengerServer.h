#pragma once
// The messenger every peer runs: XJmessenger with the server role. Whether this peer acts as a
// server is the node's flag "s" (amServer); the operations below are active on every peer and
// ask amServer where a server behaves differently.
//
// What it adds to the messenger:
//   - forwarding: each queued message is split per recipient into direct sends and sends through
//     a server peer ("forward", "hopCount"); a server passes on what arrives for it to forward,
//     and a message forwarded more than maxHopCount times goes back to its writer;
//   - the reactions to peer status that keep mail moving through servers;
//   - the network scan and the name-list exchange at its end;
//   - renames, control mail and the distribution of the name list.
//
// Who may change this peer. Every name on the wire is self-declared, so control mail is carried
// out only when its sender has the right:
//   - control mail whose sender is our own name: never (what we address to ourselves, a rename,
//     a deletion or a push, is carried out here without a mail);
//   - "settingsAdmin" and "chgName" of a name other than the sender's: only from a name listed in
//     the networking setting "adminNames" over an enciphered exchange;
//   - "settings": only as the answer to a request we made in the last 300 seconds (matched by
//     its random "ZQreqSettingsID"), or as the merging push of a server we proved that came
//     straight from where it answered our ping, never handed on; and then only its name list;
//   - "reqSettings" is answered with the name list alone; "netPass" never leaves this peer;
//   - times of deletions and renames are never later than their arrival;
//   - pushed settings are checked first: only keys the defaults table knows, with a value of the
//     default's kind; names must pass the system's name rule. A push never turns "useEncryption"
//     off: any member who knows the pass phrase can claim an administrator's name, and peers
//     without it would then be let in.
// Every refusal is logged at level 3 with the sender's name. Only a peer whose server role is on
// forwards for others; a message without "hopCount" counts as 0; the hop limit is at most 16.
//
// Everything runs on the event-loop thread. The application's messenger derives from this class
// and replaces the hooks marked "the application's".
#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/Dictionary.h"
#include "core/aHash.h"
#include "core/randomGetter.h"
#include "core/tickClock.h"
#include "messaging/XJmessenger.h"
#include "messaging/serverSettingsPushTimer.h"

namespace quillet {

class XJdestination;
class XJserver;
class ZQnetworking;
class ZQprefs;
class networkScannerHost;
class preferences;

class XJmessengerServer : public XJmessenger {
 public:
  // The stores a settings mail carries: store keys ("ZQprefs", "ZQnet", "ZQnameList", and the
  // application's) with the store (not owned), and merge keys (a store key and "+") with no
  // store. Kept in the order given.
  class settingsDictionary {
   public:
    void set(const QString& key, hash* store);
    void setMerge(const QString& key) { set(key, nullptr); }
    bool defined(const QString& key) const;
    hash* get(const QString& key) const;
    void remove(const QString& key);
    int32_t len() const { return static_cast<int32_t>(entries.size()); }
    const QString& nthKey(int32_t i) const { return entries[i].first; }
    hash* nthStore(int32_t i) const { return entries[i].second; }

   private:
    std::vector<std::pair<QString, hash*>> entries;
  };
  // Store key -> the store decoded from a settings mail.
  using settingsHandlers = std::map<QString, std::shared_ptr<aHash>>;

  static constexpr int32_t kHopLimitCeiling = 16;
  static constexpr int64_t kRequestLifeTicks = 300 * tickClock::perSecond;
  static constexpr int64_t kNameListIntervalTicks = 3600;

  // As XJmessenger's; the settings and transport fields below are set afterwards.
  XJmessengerServer(const QString& dataFolder, XJnode* node, XJmessengerClient* client,
                    bool rebuild, const QString& folder, std::function<double()> now = nullptr,
                    std::function<void(int32_t checked)> rebuildProgress = nullptr);
  ~XJmessengerServer() override;

  // --- server role ------------------------------------------------------------------------
  // True when the node's flags hold "s".
  bool amServer();

  // --- peer status ------------------------------------------------------------------------
  // Logs, then: a server peer that comes or goes re-queues all pending mail (one that goes
  // takes its clients off-line with it); another peer that comes gets its pending mail. On a
  // server outside a scan, the name list is pushed.
  void destinationStatusChanged(const QString& name, const QString& status) override;
  // A newly added available server is asked for its name list; a server outside a scan passes
  // its name list on to everybody but the new peer.
  void destinationStatusRefresh(XJdestinationList& list, const QString& name) override;
  // Marks off-line every peer whose server (data "s") is `serverName`; no save, no refresh.
  virtual void setServerDestStatusOff(const QString& serverName);

  // --- network scan ---------------------------------------------------------------------
  // Starts a scan over `scanHost` unless one runs; the IP ranges only when "IPscanningActive".
  void scanNetwork() override;
  // The base's, then asks the servers for their name lists (and pushes ours on a server).
  void XJnetworkScannerFinished() override;
  void XJnetworkScannerScanning() override;

  // --- forwarding -------------------------------------------------------------------------
  // The "forward" key read into server -> ";"-joined names; none without the key.
  std::optional<Dictionary> getForwarding(std::shared_ptr<XJmessage> message);
  // The names the stored message `messageID` asked `serverName` to deliver to; "" when none.
  QString getForwarding(const QString& messageID, const QString& serverName);
  QString getForwarding(std::shared_ptr<XJmessage> message, const QString& serverName);
  QString getForwarding(const Dictionary& forwarding, const QString& serverName);
  // Sets "hopCount" (one more than before, 0 the first time) and "forward" when `forwarding`
  // has an entry.
  virtual void setMessageForwarding(std::shared_ptr<XJmessage> message,
                                    const Dictionary& forwarding);
  // The names to send to: recipients that go direct, the servers, and the recipients whose
  // server is this peer. `forwarding` becomes server -> ";"-joined names, or none when no
  // recipient goes through a server. A return ("ret") to a writer we have no route to (no entry,
  // or never heard from and no usable server of hers) goes through wayBack when there is one.
  virtual list shouldForward(std::shared_ptr<XJmessage> message, const list& recipients,
                             std::optional<Dictionary>& forwarding);
  // Appends `name` to `serverName`'s ";"-joined names in `forwarding`.
  virtual void pushForForwarding(const QString& name, const QString& serverName, list& sendList,
                                 Dictionary& forwarding);

  // --- delivery and requeue -------------------------------------------------------------
  using XJmessenger::queueNewMessage;
  // Routes the message (shouldForward), then builds its delivery over the send list, showing
  // `recipients`, and queues it.
  void queueNewMessage(std::shared_ptr<XJmessage> message, const list& recipients,
                       XJtransferProgress* progress, int32_t folderAfterSend) override;
  // By "ZQctrlType": 300 s for "settings" and "reqSettings", 259200 s for "settingsAdmin", at
  // least 259200 s for "delName" and "chgName"; the base period otherwise.
  double getReturnAfterDelta(std::shared_ptr<XJmessage> message) override;
  // A delivery to a server is recorded as forwarding, naming whom it delivers to.
  void markEnvelopeAsDelivered(std::shared_ptr<XJenvelopeDelivery> delivery,
                               const QString& destName) override;
  // Offers the message again over a fresh route (getDestinationsForRequeuing) and refreshes its
  // row.
  void reQueueMessage(std::shared_ptr<XJmessage> message,
                      std::shared_ptr<XJenvelopeDelivery> delivery) override;
  // The pending names with each server replaced by those it was to deliver to, routed afresh;
  // the delivery's states follow a changed send list, and both stores are written then.
  list getDestinationsForRequeuing(std::shared_ptr<XJmessage> message,
                                   std::shared_ptr<XJenvelopeDelivery> delivery) override;
  // A message forwarded more than the hop limit goes back to its writer instead of out.
  void queueNewMessageDoSend(std::shared_ptr<XJenvelopeDelivery> delivery,
                             std::shared_ptr<XJmessage> message, const list& sendList,
                             XJtransferProgress* progress) override;
  // "< control message >" for control mail.
  QString createEnvelopeSubject(std::shared_ptr<XJmessage> message) override;
  // The hop limit in force: maxHopCount held to 0 .. kHopLimitCeiling.
  int32_t hopLimit() const;

  // --- control mail: sending ------------------------------------------------------------
  // None of these sends to our own name: what the mail asks of us is done here, or is nothing.
  // A "settings" mail ("settingsAdmin" when `admin`) carrying every store of `settings`; merge
  // keys travel as true. `flag` is not used. The networking store travels without "netPass".
  virtual void sendControlMailSettings(const settingsDictionary& settings, const list& recipients,
                                       const QString& requestID, bool flag, bool admin);
  // A "reqSettings" mail. An empty `requestID` gets a random one; either way the identifier is
  // remembered for kRequestLifeTicks so that the answer is recognised.
  virtual void sendControlMailReqSettings(const QString& requestedKeys, const list& recipients,
                                          const QString& requestID);
  // Our own name among the recipients is served here at once: the deletion is carried out.
  virtual void sendControlMailDeleteName(const QString& name, const list& recipients);
  // Made at once (not on a later turn), so that it carries our name as it is before a rename of
  // our own that follows the call.
  virtual void sendControlMailChangeName(const QString& oldName, const QString& newName,
                                         const list& recipients);

  // --- name list ------------------------------------------------------------------------
  // Pushes the whole name list (merging) to the available peers, at most once a minute; a call
  // within the minute arms the push timer.
  virtual void sendEntireNameList(bool skipServers, const QString& exclude);
  virtual void sendNameListByName(const QString& name);
  virtual void sendNullNameListToReplace(const list& recipients, const QString& requestID);
  // One "delName" per name, each to every known name that stays (our own carried out here, at
  // once, for all the names together); the mails are made on later turns, a slice at a time.
  virtual void sendControlMailToAllDeleteName(const list& names);
  // Makes at once every deletion mail still waiting for its turn. The quit calls it: the waiting
  // ones live in memory only, and colleagues would never hear of those deletions.
  void makeWaitingDeletionMails();

  // --- the application's hooks ----------------------------------------------------------
  // Pushes the stores the administration window chose; nothing here.
  virtual void sendSettings(const QString& choice, bool addEnabled, bool add,
                            const list& recipients);
  // Renames a user in settings keyed by user names; nothing here.
  virtual void changeNameBasedSettings(const QString& oldName, const QString& newName);

  // --- renames --------------------------------------------------------------------------
  // Renames `oldName` throughout this peer at `date` (0: now): directory, routing table, the
  // application's settings, the service-discovery record.
  virtual void handleNameChange(const QString& oldName, const QString& newName, double date);

  // --- fields ---------------------------------------------------------------------------
  bool deleteServerMailAfterDelivery = false;
  bool amScanning = false;
  std::unique_ptr<serverSettingsPushTimer> myServerSettingsPushTimer;
  // Set by the application after construction; not owned; each may stay null in tests.
  ZQprefs* mainSettings = nullptr;
  ZQnetworking* networking = nullptr;
  XJserver* server = nullptr;
  networkScannerHost* scanHost = nullptr;
  // The tick clock of the name-list interval and of outstanding requests.
  const tickClock* clock = &tickClock::monotonic();
  randomGetter myRandomGetter;

 protected:
  // Passes on a message with an entry for us in "forward" (on a server), unless it names our own
  // user as its writer and came from a peer: that one (a return of ours excepted) goes back to
  // us, its writer, or is dropped, and is never passed on (returnUnpassed). Hands every other one
  // to handleMessageTypes, and to the base when that declines it.
  QString deliverMessage(std::shared_ptr<XJmessage> message, bool local) override;
  // 0 (delete once delivered), or 2 for forwarded "alert" and "mail" when those are kept.
  virtual int32_t getFolderAfterSendingServerMail(std::shared_ptr<XJmessage> message);
  // Drops the forwarding keys but the road ("Mreceived"), which the return may have to follow
  // back, then the base's.
  QString returnMessageResetKeys(std::shared_ptr<XJmessage> message,
                                 std::shared_ptr<XJenvelopeDelivery> delivery,
                                 const QString& reason) override;

  // --- control mail: receiving (the application's hooks) --------------------------------
  // "ctrl" is carried out (result empty) and true; anything else false.
  virtual bool handleMessageTypes(std::shared_ptr<XJmessage> message, const QString& type,
                                  QString& result);
  // Checks the sender's right, then carries out one control mail; always "".
  virtual QString handleControlMail(std::shared_ptr<XJmessage> message, const QString& kind);
  // Puts the stores `requestedKeys` names into `reply`. Only the name list is ever sent in an
  // answer, whatever an override adds.
  virtual void handleControlMailSettingsRequest(const QString& requestedKeys,
                                                settingsDictionary& reply);
  // Decodes "ZQprefs", "ZQnet" and "ZQnameList" of the message into `handlers`.
  virtual void handleControlMailCreateSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                       settingsHandlers& handlers);
  // Applies the decoded stores: the checked main and networking settings, the name list.
  virtual void handleControlMailRunSettingsHandlers(std::shared_ptr<XJmessage> message,
                                                    settingsHandlers& handlers);
  // For each key the message carries: its store decoded into a new aHash under the key.
  virtual void makeSettingsHandlerHashes(settingsHandlers& handlers,
                                         std::shared_ptr<XJmessage> message,
                                         std::initializer_list<QString> keys);
  virtual void handleControlMailUpdateStatus(std::shared_ptr<XJmessage> message);

  // --- name list: receiving -------------------------------------------------------------
  virtual void handleControlMailNameListSettings(std::shared_ptr<XJmessage> message,
                                                 aHash& nameList);
  virtual void handleControlMailNameListSettingsNewDest(const QString& name,
                                                        std::shared_ptr<XJdestination> local,
                                                        std::shared_ptr<XJdestination> received,
                                                        const QString& sender, bool senderIsServer);
  virtual void handleControlMailNameListSettingsUpdateDest(const QString& name,
                                                           std::shared_ptr<XJdestination> local,
                                                           std::shared_ptr<XJdestination> received,
                                                           const QString& sender,
                                                           bool senderIsServer, bool& changed);
  // How a merged list is passed on: to the sender too when its list lacked names we know, and at
  // once, not held to the minute, when a server's list brought names new to us.
  struct passingOn {
    bool toSender = false;
    bool atOnce = false;
  };
  virtual void handleControlMailNameListSettingsCleanup(bool changed, const QString& sender,
                                                        bool senderIsServer, bool replaced,
                                                        passingOn how);

  // --- rights ---------------------------------------------------------------------------
  // True when the arrival being handled may administer this peer: mail from a name in
  // "adminNames" that came over an enciphered exchange.
  bool fromAdministrator(const std::shared_ptr<XJmessage>& message);
  // True (and forgotten from then on only by age) when `requestID` is one of ours, made within
  // kRequestLifeTicks.
  bool isOutstandingRequest(const QString& requestID);
  // The entry of `sender` when it is a server this copy has proven: it calls itself one and
  // answered a ping of ours at its recorded address (XJdestination::isProvenServer), as a route
  // must; null otherwise.
  std::shared_ptr<XJdestination> provenServer(const QString& sender);
  // Drops from `pushed` every key `defaults` lacks or whose value is of another kind than the
  // default's; each drop is logged with `sender`.
  void checkPushedSettings(aHash& pushed, hash& defaults, const QString& sender);
  // Logs a refused control mail at level 3.
  void logRefusal(const QString& what, const QString& sender);

  int64_t lastSettingsSent = 0;  // ticks of the last name-list push
  // A colleague's news (users new to us) is passed on at once, but no sooner than
  // kNewsSpacingTicks after the last time: what comes sooner goes when that time is up, so that
  // no colleague's lists make us push more than six times a minute besides our own pushes.
  static constexpr int64_t kNewsSpacingTicks = 10 * tickClock::perSecond;
  int64_t lastNewsPassedOn = 0;  // ticks
  bool newsWaiting = false;
  // Our outstanding settings requests: identifier -> ticks when made.
  QHash<QString, int64_t> outstandingRequests;

 private:
  // Sends to `recipients` but our own name; true when that was among them (the caller carries
  // out our own copy).
  bool sendControlMail(const QString& kind, std::shared_ptr<Dictionary> extras,
                       const list& recipients, bool now);
  QString pickServer(const list& servers);
  // Pushes the whole name list now, as sendEntireNameList does once the minute has passed.
  void pushNameList(bool skipServers, const QString& exclude);
  // Passes a colleague's news on (pushNameList, leaving out `exclude`) now, or once
  // kNewsSpacingTicks have passed since the last time.
  void passNewsOn(const QString& exclude);
  // A copy passed on carries its road ("Mreceived") one name longer, the peer we got it from
  // ("from"); a return coming back along its road leaves our own name there, the last, behind.
  // Bad names are dropped and logged with `writer`.
  void followRoad(std::shared_ptr<XJmessage> message, const QString& writer);
  // Where a return goes when nothing else routes it to its writer: the peer its copy came from,
  // the last name on its road, when we have an entry for it and it is not ourselves; "" else.
  QString wayBack(std::shared_ptr<XJmessage> message);
  // Takes `message`, handed to us to pass on to `names`, without passing it on: it goes back to
  // its writer with `reason` (what cannot be returned, such as control mail, is dropped). Empty
  // when it was taken; else the refusal to answer (already logged), and its writer must keep
  // it: a return no receiver could take (whyTooLargeToPass), or one that could not be stored.
  QString returnUnpassed(std::shared_ptr<XJmessage> message, const list& names,
                         const QString& reason);
  // Why `message`, handed to us to pass on to `names`, could not go on within a receiver's
  // limits (XJmessageWireReader), with the keys the servers on its way add, nor come back to
  // its writer with the notice a return puts before its text; empty when it can. What we answer
  // "+" for must reach its recipients or its writer: more is refused before the answer.
  QString whyTooLargeToPass(std::shared_ptr<XJmessage> message, const list& names);
  // The route and delivery of a message about to be queued (see queueNewMessage); `sendList`
  // gets the names to send to.
  std::shared_ptr<XJenvelopeDelivery> routeNewMessage(std::shared_ptr<XJmessage> message,
                                                      const list& recipients,
                                                      int32_t folderAfterSend, list& sendList);
  // Stores an arrival that goes on from here (passed on, or back to its writer) with its
  // delivery. False when either could not be written (already logged): nothing of it stays
  // here then, its bundle included, and it must not go on, since the peer that offered it keeps
  // it and offers it again.
  bool fileToGoOn(std::shared_ptr<XJenvelopeDelivery> delivery, std::shared_ptr<XJmessage> message);
  // `recipients` without our own name; `hadIt` tells whether it was there.
  list withoutOwnName(const list& recipients, bool& hadIt);
  // Makes the waiting deletions' mail for a slice of the event loop's time, and comes back on a
  // later turn while some waits.
  void makeDeletionMails();
  // Makes the first waiting deletion's mail.
  void makeNextDeletionMail();

  // The deletions whose mail is still to be made: each name with the users it goes to (one
  // list shared by the names deleted together). A whole office deleted at once makes a mail
  // for each name, each written to the stores: made in one go, they would hold the program.
  struct deletionMail {
    QString name;
    std::shared_ptr<const list> recipients;
  };
  std::deque<deletionMail> deletionMailsWaiting;
};

}  // namespace quillet
