#pragma once
// The messaging engine of a peer. It owns the message store ("messages") and the envelope store
// ("envelopes") of the data folder, builds and queues outgoing messages and hands them to the
// node, tracks their delivery per recipient, re-queues them when a send fails or a recipient
// comes back, returns undelivered mail to its writer when its delivery period ends, takes the
// messages of type "msg" that the node receives, and tells the application object of every
// change through XJmessengerClient.
//
// It is the node's receiver client for "msg", the sender client of every send it starts, a
// status client of the destinations directory, the record factory of the envelope tags "XJen"
// and "XJed", and a network scanner client. The program's messenger is a subclass
// (XJmessengerServer, then the application's): every operation the subclasses may replace is
// virtual and every call between operations goes through the virtual table, so an override
// takes effect for the code here too. The constructor is the one exception (C++ calls the base
// versions while it runs); it calls only rebuildFolder, deleteMessage_ and keepMessage.
//
// Subclasses replacing one form of an overloaded operation (queueNewMessage, makeLogEntry)
// bring the other form back with a using-declaration.
//
// Everything runs on the event-loop thread. The asynchronous send runs on a later turn of the
// loop (XJsenderThread); store walks run to their end without yielding, so nothing changes
// the stores or the expiration queue under a walk.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Dictionary.h"
#include "core/list.h"
#include "core/serializableFactory.h"
#include "core/storedHash.h"
#include "directory/XJdestinationStatusClient.h"
#include "messages/XJenvelope.h"
#include "messages/XJenvelopeDelivery.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/XJmessage.h"
#include "messages/ZQfHash.h"
#include "messaging/XJexpirationQueue.h"
#include "messaging/XJmessengerClient.h"
#include "messaging/receivedMessageIds.h"
#include "transport/XJnetworkScannerClient.h"
#include "transport/XJreceiverClient.h"
#include "transport/XJsendConn.h"
#include "transport/XJsenderClient.h"

namespace quillet {

class XJattacher;
class XJdestinationList;
class XJnetworkScanner;
class XJnode;
class XJroutingTable;
class XJsendConn;
class XJtransferProgress;

class XJmessenger : public XJsenderClient,
                    public XJreceiverClient,
                    public XJdestinationStatusClient,
                    public serializableFactory,
                    public XJnetworkScannerClient {
 public:
  // The answer to a message that arrived but could not be stored.
  static const QString kNotStored;

  // Log texts of makeLogEntry(template, name, level).
  static QString logTemplate(const QString& templateName);

  // --- 1. construction ------------------------------------------------------------------
  // Opens the stores in the folders "messages" and "envelopes" of `dataFolder` (made when
  // missing), after repairing them with rebuildFolder(folder) when `rebuild` is set; registers
  // with `node` (not owned, must outlive the messenger) and its directory; puts every stored
  // delivery that is not fully delivered into the expiration queue. `client` (not owned) may be
  // null. `now` gives the current date in total seconds (the system's clock when empty).
  // `rebuildProgress`, when given, hears during the repair how many files it has checked, every
  // few files and at its end.
  XJmessenger(const QString& dataFolder, XJnode* node, XJmessengerClient* client, bool rebuild,
              const QString& folder, std::function<double()> now = nullptr,
              std::function<void(int32_t checked)> rebuildProgress = nullptr);
  ~XJmessenger() override;
  XJmessenger(const XJmessenger&) = delete;
  XJmessenger& operator=(const XJmessenger&) = delete;

  // --- sending (XJsenderClient) -----------------------------------------------------------
  void XJsenderClientFinished(XJsendConn* conn, const QString& msgID, const QString& destName,
                              const QString& error) override;
  void XJsenderClientStarting(XJsendConn* conn, const QString& msgID,
                              const QString& destName) override;

  // --- peer status (XJdestinationStatusClient) ------------------------------------------
  // Logs "$1 came on-line" / "$1 went off-line".
  void destinationStatusChanged(const QString& name, const QString& status) override;
  // Nothing here.
  void destinationStatusRefresh(XJdestinationList& list, const QString& name) override;
  // Mail held for `name` at the address it left goes (queuePendingSoon).
  void destinationMoved(const QString& name) override;
  // Whether a message not yet delivered waits for `name` (pending, in progress or delayed).
  bool holdsMailFor(const QString& name) override;

  // --- re-queuing -----------------------------------------------------------------------
  // Sends every stored, not delayed delivery still pending for `name` to it alone.
  virtual void queuePendingMessages(const QString& name);
  // The same for every name of `names` (case-folded name -> name), in one walk of the store.
  void queuePendingMessages(const QHash<QString, QString>& names);

  // What peers' status changes ask of the waiting mail, gathered: a status change costs a
  // datagram, and a walk of all waiting mail for each would let a flood of them hold the
  // program. The walk runs on a later turn of the event loop, at most once every
  // statusWorkSpacing, for all the changes that came meanwhile: reQueueSoon asks for
  // reQueueMessages, queuePendingSoon for queuePendingMessages(name) (which the re-queue covers).
  void reQueueSoon();
  void queuePendingSoon(const QString& name);
  static constexpr int statusWorkSpacingMs = 250;

  // --- sending ----------------------------------------------------------------------------
  // Builds the message (node's makeIDMessage, the extras, "orig" our name) and queues it.
  // Nothing when `destinations` is empty.
  virtual void send(const QString& id, const QString& text, const list& destinations,
                    XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
                    std::shared_ptr<Dictionary> extras, int32_t folderAfterSend);

  // --- receiving (XJreceiverClient) -----------------------------------------------------
  // Taken when the message is filed (or dropped on purpose), refused with the reason when it
  // could not be kept, so that its writer offers it again.
  receiveReply XJreceiverClientReceiveMessage(std::shared_ptr<XJmessage> message,
                                              const QString& type, bool local) override;
  // Known from the received ids of the delivery period, or filed here before.
  bool XJreceiverClientTakenBefore(XJmessage& message) override;

  // --- record factory (serializableFactory) ---------------------------------------------
  // "XJen" and "XJed" give empty envelopes; any other tag null.
  std::shared_ptr<Serializable> serializableFactoryNew(const QString& tag) override;

  // send on a later turn of the event loop; returns at once. `progress` must outlive the send.
  virtual void sendAsync(const QString& id, const QString& text, const list& destinations,
                         XJtransferProgress* progress, std::shared_ptr<XJattacher> attacher,
                         std::shared_ptr<Dictionary> extras, int32_t folderAfterSend);

  // Ends the delivery of an outgoing message: returns it to its writer as a "ret" message
  // ("mail" and "alert") or deletes it. A send of it that is still moving
  // (XJsendConn::stillMoving), or one waiting its turn behind such sends to the same recipient,
  // is let finish first: the return waits for the end of every such send (returnsWaiting), and
  // whoever it reached is not named as left out. The returned message's file is written off the
  // event loop when it is large (returnsWriting).
  virtual void returnMessageToSender(const QString& id, const QString& reason);

  // Makes the delivery envelope (period getReturnAfterDelta) and queues the message.
  virtual void queueNewMessage(std::shared_ptr<XJmessage> message, const list& destinations,
                               XJtransferProgress* progress, int32_t folderAfterSend);

  // --- deletion and status --------------------------------------------------------------
  virtual void deleteMessages(const QStringList& ids, bool returnUndelivered,
                              const QString& reason);
  // Deletes messages of `folderID` (0: every folder) dated more than `hours` ago, outgoing mail
  // only when no recipient is pending; the client may veto.
  virtual void deleteMailOlderThan(int32_t hours, int32_t folderID);
  // Aborts any send of the message, then returns it (when asked and possible) or deletes it.
  virtual void deleteMessage(const QString& id, bool returnUndelivered, const QString& reason);
  // Stores a new status unless the envelope is missing, has it already or has "10".
  virtual void setMessageStatus(const QString& id, const QString& status);

  // A walk over the envelope store.
  virtual std::unique_ptr<XJenvelopeIterator> iterateEnvelopes();

  // The template's text with every "$1" replaced by `name`, logged at `level`.
  virtual void makeLogEntry(const QString& templateName, const QString& name, int32_t level);

  // Deletes every message listed in `folderID`, without return to sender.
  virtual void deleteFolder(int32_t folderID);

  // Sends one delivery's message to all its pending recipients.
  virtual void queuePendingMessage(std::shared_ptr<XJenvelopeDelivery> delivery);

  // Aborts the node's send of the message and drops its deadline.
  virtual void abortMessageSend(const QString& id);

  // Deletes the envelope, the attachment files and the message; with `folderID` >= 0 the client
  // hears that the message left that folder (-1: silently).
  virtual void deleteMessage_(const QString& id, int32_t folderID);

  // Offers one message again to its pending recipients and refreshes its row.
  virtual void reQueueMessage(std::shared_ptr<XJmessage> message,
                              std::shared_ptr<XJenvelopeDelivery> delivery);
  // reQueueMessage for every undelivered, not delayed outgoing message.
  virtual void reQueueMessages();
  // The bundle files of every stored message that some recipient still waits for (pending or in
  // progress, delayed ones included): the next run sends them again. Nothing when they could
  // not be told (an envelope or message whose file does not read), and then none may be deleted.
  virtual std::optional<QStringList> bundlesStillToDeliver();

  // The delivery period of `message` in seconds: returnAfterDelta here.
  virtual double getReturnAfterDelta(std::shared_ptr<XJmessage> message);
  // The period of control mail that changes settings or names, whatever returnAfterDelta is:
  // the longest any kind of message gets, unless returnAfterDelta is longer still.
  static constexpr double controlChangePeriod = 259200;

  // Logs "$1 came on-line" or "$1 went off-line" at loggingLevelUserStatus.
  virtual void logUserStatusChange(const QString& name, bool online);

  // Records the delivery to one recipient ("Delivered to $1 on $2").
  virtual void markEnvelopeAsDelivered(std::shared_ptr<XJenvelopeDelivery> delivery,
                                       const QString& destName);

  // Stores the message and the delivery, then sends.
  virtual void queueNewMessage(std::shared_ptr<XJenvelopeDelivery> delivery,
                               std::shared_ptr<XJmessage> message, const list& destinations,
                               XJtransferProgress* progress);

  // The recipients to offer the message to again: the delivery's pending names.
  virtual list getDestinationsForRequeuing(std::shared_ptr<XJmessage> message,
                                           std::shared_ptr<XJenvelopeDelivery> delivery);

  // Stores the message, then the delivery, under the message's "id"; a write the disk refuses
  // (already logged) counts in storeFailures.
  virtual void queueNewMessageDoStore(std::shared_ptr<XJenvelopeDelivery> delivery,
                                      std::shared_ptr<XJmessage> message);
  // Registers the deadline, sends unless delayed, tells the client, logs "Message to $1 queued".
  virtual void queueNewMessageDoSend(std::shared_ptr<XJenvelopeDelivery> delivery,
                                     std::shared_ptr<XJmessage> message, const list& destinations,
                                     XJtransferProgress* progress);

  // True for the message types that go back to their writer: "mail" and "alert".
  virtual bool canReturnThisMailType(const QString& type);
  // The level of the "queued" and "delivered" lines of a message of this type ("ZQtype"):
  // loggingLevelMessages for the types returned to their writer, loggingLevelUserStatus for the
  // others (control mail, hang-ups, returned mail).
  int32_t deliveryLogLevel(const QString& type);

  // --- network scan (XJnetworkScannerClient) --------------------------------------------
  // Starts a network scan unless one runs. Nothing here: the server role starts it.
  virtual void scanNetwork();
  // Forgets the scanner and tells the client.
  void XJnetworkScannerFinished() override;

  // The envelope subject of `message` (envelopeGetSubject).
  virtual QString createEnvelopeSubject(std::shared_ptr<XJmessage> message);

  // Nothing here.
  void XJnetworkScannerScanning() override;

  // Repairs the stores inside `folder` on disk: envelope files without a readable message go,
  // message files without a readable envelope move to "Rebuilt Items".
  virtual void rebuildFolder(const QString& folder);
  // Told by rebuildFolder how many files it has checked; null for nobody.
  std::function<void(int32_t checked)> rebuildProgress;

  // Hands the message to the node for those of `destinations` that are available (each set in
  // progress); recipients whose last send of it failed at the address they still have wait (see
  // sendHold), and so does a recipient to whom a send of the message is still running (its end
  // settles it) or one with kSendsToOnePeer sends under way (the end of one of them starts it).
  virtual void sendMessage(std::shared_ptr<XJmessage> message,
                           std::shared_ptr<XJenvelopeDelivery> delivery, const list& destinations,
                           XJtransferProgress* progress);

  // Asked at start-up for each stored delivery not fully delivered: true keeps it queued.
  virtual bool keepMessage(const QString& id);

  // What a failed send leads to: reQueueMessage. (A message that can never be encoded is
  // returned instead: returnUnsendable.)
  virtual void handleRequeuing(const QString& id, const QString& error,
                               std::shared_ptr<XJmessage> message,
                               std::shared_ptr<XJenvelopeDelivery> delivery);

  // One log line at `level`, without category.
  virtual void makeLogEntry(const QString& text, int32_t level);

  // --- for the expiration queue ---------------------------------------------------------
  // Releases the holds kept until this tick (sendHold: a send refused, or answered that its
  // user is not there) and offers their messages again.
  virtual void retryHeldUntilTick();

  // --- helpers for subclasses and windows -----------------------------------------------
  // The id an arrival from `writer` whose id `id` is taken here is filed under instead: 19
  // digits made from both, the same for every copy of the message.
  static QString alternateId(const QString& writer, const QString& id);
  // The envelope stored under `id`, or null.
  std::shared_ptr<XJenvelope> getEnvelope(const QString& id);
  // The delivery envelope stored under `id`, or null (also when the envelope is a plain one).
  std::shared_ptr<XJenvelopeDelivery> getDelivery(const QString& id);
  // The current date, total seconds.
  double currentDate() const { return now(); }

  // --- fields ---------------------------------------------------------------------------
  XJnode* node = nullptr;                 // not owned
  std::unique_ptr<storedHash> envelopes;  // id -> XJenvelope / XJenvelopeDelivery
  std::unique_ptr<ZQfHash> messages;      // id -> XJmessage
  double returnAfterDelta = 259200;       // seconds; the program sets its own after start-up
  XJmessengerClient* client = nullptr;    // not owned; may be null
  std::unique_ptr<XJexpirationQueue> expirationQueue;
  // Returns put off while a send of the message is still moving, or while it waits its turn
  // behind sends to the same recipient that move (id -> reason): nothing new of it is sent
  // meanwhile but that turn, and the end of its last send, or a look a few seconds later at
  // which its sends have stopped moving, returns it.
  QHash<QString, QString> returnsWaiting;
  // Whether a send of `id` is under way and still moving, at `leastPerSecond` at least
  // (XJsendConn::stillMoving).
  bool sendStillMoving(const QString& id,
                       double leastPerSecond = XJsendConn::movingBytesPerSecond) const;
  // Whether `id` waits its turn (waitingForSlot) for a recipient to whom a send is still moving.
  bool waitsBehindMovingSends(const QString& id,
                              double leastPerSecond = XJsendConn::movingBytesPerSecond) const;
  // sendStillMoving or waitsBehindMovingSends: its period's end lets it go on.
  bool stillUnderWay(const QString& id,
                     double leastPerSecond = XJsendConn::movingBytesPerSecond) const;
  // The pace a send of `id` must keep to be let finish past its period's end: a LAN's, or any
  // at all for mail on its way back to its writer.
  double leastPaceOf(const QString& id);
  // Returns the messages whose return waited, once none of their sends is moving.
  void settleWaitingReturns();
  // The messages taken from peers within the delivery period (file "received ids" of the data
  // folder): one that comes again is answered and not handed on again.
  std::unique_ptr<receivedMessageIds> received;
  // Installed by the application from the setting "routing"; null while that is empty.
  std::shared_ptr<XJroutingTable> routingTable;
  int32_t loggingLevelMessages = 4;
  int32_t loggingLevelUserStatus = 5;
  // The running network scan; null while none runs.
  std::shared_ptr<XJnetworkScanner> scanner;
  // Server-role settings the application keeps up to date ("directToServer", "maxHops").
  bool directToServer = false;
  int32_t maxHopCount = 5;

 protected:
  // True when `message` was filed here before: a stored arrival with its id (or the alternate
  // one), writer ("orig") and subject, that passed no fewer servers ("hopCount"). A writer sends
  // a message again when the answer to its send was lost; a copy that passed more servers went
  // round a loop of them and is no repeat.
  virtual bool filedBefore(XJmessage& message);
  // The servers `message` has passed: its "hopCount", 0 without one.
  static int32_t hopsOf(XJmessage& message);
  // A send of message `id` to `name` is in the node's queue.
  bool sendRunning(const QString& id, const QString& name) const;
  // One of `names` is on-line in the node's directory.
  bool anyAvailable(const list& names) const;
  // How many sends to `name` the node's queue holds.
  int sendsRunningTo(const QString& name) const;
  // Starts sends of the messages waiting for `name` while it has room for them.
  void offerFreedSlot(const QString& name);
  // Gives the message an identifier that neither store holds (and that is a valid one); the one
  // it came with is kept in "idorig".
  virtual void ensureUniqueMessageID(std::shared_ptr<XJmessage> message);
  // Files an arrived message in "In" and tells the client; empty when it was taken, else why it
  // was refused (kNotStored).
  virtual QString deliverMessage(std::shared_ptr<XJmessage> message, bool local);
  // Hands the message that is arriving to our user through `deliver` (empty when taken, else why
  // refused), unless he was given it before by another road (`key`, its arrivingShownKey): then
  // it is taken again without being shown, and its second copy of the attachments goes. Taken,
  // it is known from then on.
  QString deliverToUserOnce(XJmessage& message, const QByteArray& key,
                            const std::function<QString()>& deliver);
  // The key of the message being received as our user knows it (receivedMessageIds::shownKeyOf,
  // made before it was given an id of ours); empty otherwise and for our own copies.
  QByteArray arrivingShownKey;
  // The key of the message being received as it arrived (receivedMessageIds::keyOf, made before
  // it was given an id of ours); empty otherwise and for our own copies.
  QByteArray arrivingKey;
  // Returns a message that no send can carry to its writer at once with `reason`, without its
  // attachments, which are what could not be encoded.
  virtual void returnUnsendable(std::shared_ptr<XJmessage> message, const QString& reason);
  // True when the message is not to be returned; for a "ret" message `logText` gets the notice.
  virtual bool dontReturnMessage(std::shared_ptr<XJmessage> message, QString& logText);
  // Turns the message into the returned "ret" message; the name it now goes to.
  virtual QString returnMessageResetKeys(std::shared_ptr<XJmessage> message,
                                         std::shared_ptr<XJenvelopeDelivery> delivery,
                                         const QString& reason);

  std::shared_ptr<fHash> envelopeStore;
  std::function<double()> now;
  // After a failed send of a message to a name, a new send of it to that name at the same
  // address waits, so that whatever a peer answers (any text, garbage, nothing, a closed
  // connection), one message goes to one address no more often than its retry spacing: after an
  // answer (a refusal of any text, or someone else there), until the next tick of the
  // deadlines; after no answer, or a send that could not leave here, sendRetrySpacing, doubling
  // while failures repeat at that address up to maxSendRetrySpacing, and then a timer offers it
  // again (it goes if the name is on-line). A send to the name at another address goes at once;
  // each name keeps the holds of its last kHeldAddresses addresses, so that a name moved back
  // and forth is held at each.
  struct sendHold {
    QString address;                                  // where the failed send went
    int failures = 0;                                 // in a row at `address`
    bool untilTick = false;                           // waits for the next tick
    std::chrono::steady_clock::time_point notBefore;  // else no send there before this
    bool timerArmed = false;                          // sendAfterSpacing will run for it
  };
  static constexpr std::chrono::milliseconds sendRetrySpacing{2000};
  static constexpr std::chrono::milliseconds maxSendRetrySpacing{60000};
  static constexpr size_t kHeldAddresses = 8;
  using addressHolds = std::vector<sendHold>;  // oldest first
  // Holds by message id, then case-folded name; dropped when the message is delivered to that
  // name, returned or deleted.
  QHash<QString, QHash<QString, addressHolds>> holds;
  // The ids with a name held until the next tick.
  QSet<QString> heldForTick;
  // The hold after the failed send `conn` (null: one that got no answer) of `id` to `name`.
  void holdAfterFailure(const QString& id, const QString& name, const XJsendConn* conn);
  // The hold of `id` to `name` at `address`; null when there is none.
  sendHold* heldAt(const QString& id, const QString& name, const QString& address);
  // Whether a send of `id` to `name` must wait now: held at the address `name` has now.
  bool sendHeld(const QString& id, const QString& name);
  // Offers `id` to `name` again once the spacing of its hold at `address` is over.
  void sendAfterSpacing(const QString& id, const QString& name, const QString& address);
  // Has sendAfterSpacing run for `hold` of `id` to `name` after `delay`.
  void armSpacing(sendHold& hold, const QString& id, const QString& name,
                  std::chrono::milliseconds delay);
  void dropHolds(const QString& id);
  // The address the directory holds for `name`; empty when none.
  QString addressOf(const QString& name) const;
  // Messages whose send is being aborted: the abort's own report re-queues nothing.
  QSet<QString> aborting;
  // Has settleWaitingReturns look again in a few seconds.
  void armWaitingReturns();
  bool waitingReturnsArmed = false;
  static constexpr int kWaitingReturnsCheckMs = 5000;
  // A peer takes only a few connections from one address at a time and closes the others; the
  // messages beyond this many for one recipient wait, by case-folded name, in order, for one of
  // its sends to end.
  static constexpr int kSendsToOnePeer = 3;
  struct slotQueue {
    std::deque<QString> order;
    QSet<QString> ids;  // what `order` holds, so that a long backlog is added to in one look
  };
  QHash<QString, slotQueue> waitingForSlot;
  // The message whose turn offerFreedSlot gives: one whose period ended while it waited goes.
  QString slotTurn;
  // How many times queueNewMessageDoStore could not write the message or its delivery.
  int64_t storeFailures = 0;
  // Stores the message under its "id" (its text where it is kept, too); false when the disk
  // refused it (logged). Until it is stored again, its sends go from the message in memory rather
  // than from an older stored form.
  bool storeMessage(const std::shared_ptr<XJmessage>& message);
  // The ids whose message in memory is newer than what the store holds.
  QSet<QString> notStoredAsIs;
  // Returns whose message is being written to its new file off the event loop, by id: a
  // message of the largest stored form takes the disk seconds to copy, and pings must still be
  // answered meanwhile. Until its file is in place the return has no envelope and nothing sends
  // it; then its delivery is stored and it goes as queueNewMessageDoSend sends it. Written
  // there only for a return made outside the handling of an arrival: an arrival's answer waits
  // for what it stores (storeFailures).
  struct returnWrite {
    std::shared_ptr<ZQfHash::backgroundSet> write;
    std::shared_ptr<XJenvelopeDelivery> delivery;
    std::shared_ptr<XJmessage> message;
    list sendTo;
  };
  QHash<QString, returnWrite> returnsWriting;
  // Ends every return still being written now, waiting for its file: with `carryOn` as at any
  // other time, without (the messenger is going) only its stores, which the next start takes up.
  void finishReturnsWriting(bool carryOn);
  // Context of the work posted to later turns of the event loop; dropped with the messenger.
  std::unique_ptr<QObject> later;

 private:
  // The end of the write of returnsWriting[id]: its delivery is stored, and unless `carryOn` is
  // false it is sent.
  void returnWritten(const QString& id, const QString& why, bool carryOn);
  // How many arrivals are being handled (XJreceiverClientReceiveMessage runs inside another
  // when our own copy is handed over at once).
  int receiving = 0;
  // The return whose message queueNewMessage may write off the event loop; empty otherwise.
  QString returnToWrite;
  // Whether the end of a return's write sends it (false while the messenger is going).
  bool returnsCarryOn = true;
  void statusWorkSoon();
  void runStatusWork();
  bool reQueueWanted = false;
  QHash<QString, QString> pendingWanted;  // case-folded name -> name
  bool statusWorkPosted = false;
  QElapsedTimer sinceStatusWork;  // invalid until the first walk
};

}  // namespace quillet
