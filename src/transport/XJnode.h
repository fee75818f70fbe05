#pragma once
// The local peer as the transport sees it: its name, port, version and flags, its directory of
// known peers, its connection cipher, its send queue, its attachments folder and who takes the
// received messages of each type. There is one node in a running program, owned by the
// application object. Event-loop thread only.
//
// Sending: makeIDMessage builds a message, sendMessage makes one send connection per available
// recipient (a message to our own name is handed to its receiver client at once, unless
// `realSendToSelf`). Each connection enters `sendQ` itself when it is made and leaves it itself
// when its send has ended; the node never adds to or removes from the queue.
//
// Receiving: handleMessage dispatches one complete message by its "type" and gives back the
// reply. Names that peers send ("from" of a "bye", "name" of a "delname") are checked against the
// system's name rule here, where they enter; a bad one is logged and ignored.
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "directory/XJnodeIdentity.h"
#include "directory/destinationStuff.h"
#include "transport/XJreceiveHost.h"
#include "transport/addressProver.h"
#include "transport/byeChecker.h"
#include "transport/connectionMakers.h"
#include "transport/crypterHolder.h"
#include "transport/formerOwnNames.h"
#include "transport/helloAnswerer.h"
#include "transport/pingRetrier.h"

namespace quillet {

class XJaddress;
class XJattacher;
class XJdestinationList;
class XJencryption;
class XJmessage;
struct ownAddressing;
struct storedMessageBytes;
class XJnode;
class XJnodeClient;
class XJnodeParameters;
class XJreceiverClient;
class XJsendConn;
class XJsenderClient;
class XJtransferProgress;
class list;
class preferences;
struct messageOrigin;

class XJnode : public XJnodeIdentity, public crypterHolder {
 public:
  // A bare node for tests of its fields: no client, no directory. Its sends are made by
  // `makers` (the program's own unless a test gives others).
  explicit XJnode(const connectionMakers& makers = {});
  // The node of the program: copies the parameters, opens the destination list on the
  // parameters' files and makes sure it holds our own entry. `client` (not owned) must not be
  // null. A destination list file that did not exist is made readable by everyone and writable
  // by its owner. Its sends are made by the parameters' makers.
  XJnode(const XJnodeParameters& parameters, XJnodeClient* client);
  ~XJnode() override;
  XJnode(const XJnode&) = delete;
  XJnode& operator=(const XJnode&) = delete;

  // Copies the name, port, send-to-self choice, compression choice, version and attachments
  // folder from `parameters`; its file fields are for the construction of the directory.
  void setParams(const XJnodeParameters& parameters);
  // `client` (not owned) takes the received messages of `type` (letter case aside), replacing
  // an earlier client of that type.
  void registerReceiverClient(XJreceiverClient* client, const QString& type);
  // The client registered for `type`, or null.
  XJreceiverClient* receiverClientFor(const QString& type) const;

  // --- sending --------------------------------------------------------------------------
  // A new message of type "msg" from this node to `recipients` joined by ";", dated now, with
  // "id" (a fresh one from the process's generator when `id` is empty), "text", "encoding" and,
  // when `attacher` holds items, "attachmentNames" and one bundle for every recipient
  // (MacBinary when any recipient's platform begins with "mac").
  std::shared_ptr<XJmessage> makeIDMessage(const QString& id, const list& recipients,
                                           const QString& text, XJattacher* attacher);
  // For each name in order: our own name (unless `realSendToSelf`) is delivered to the receiver
  // client of the message's type at once and reported as delivered; every other name with an
  // available destination gets a send connection; the rest are skipped without a report.
  // With `stored` (the message store's file of it), each send streams the message's wire form
  // from that file (XJsendConn::make).
  void sendMessage(std::shared_ptr<XJmessage> message, const list& recipients,
                   XJtransferProgress* progress, XJsenderClient* senderClient,
                   std::shared_ptr<const storedMessageBytes> stored = nullptr);
  // The same for names separated by ";", without progress display or sender client.
  void sendMessage(std::shared_ptr<XJmessage> message, const QString& recipients);
  // The names of `names`, in order, whose destinations' platforms share their first three
  // characters with `platform`, joined by ";".
  QString getPlatformDests(const QString& platform, const list& names);

  // --- the send queue -------------------------------------------------------------------
  // Aborts every connection of scan batch `batch`, or every connection when it is 0.
  void clearSendQueue(int32_t batch);
  // The connections of batch `batch` in the queue (0: those of no batch).
  int32_t batchCount(int32_t batch);
  // The first connection in the queue that carries message `id`, or null.
  std::shared_ptr<XJsendConn> isMessageInSendQueue(const QString& id);
  // Aborts the one connection isMessageInSendQueue finds.
  void abortMessageSend(const QString& id);
  // Lets pending network events of the queued connections be handled now.
  void pollSendQueue();
  // Aborts every send and lets go of the directory; the node is not used afterwards.
  void close();

  // --- presence and names ---------------------------------------------------------------
  // A "ping" to `address` on our port as part of scan batch `batch` (0: none); `label` gets the
  // connection's label (empty when none could be made). Enciphered, its answer counts only when
  // sealed by user `expected`; with none expected (a scan), by the user its hello names.
  void sendPing(const QString& address, int32_t batch, QString& label,
                const QString& expected = QString());
  // A ping that answers a hello from `address` that named user `name`, outside any batch; its
  // answer, and the answers to its retries, count only when sealed by that user. It goes a
  // moment later (helloAnswers spreads the answers of an office that starts together), so
  // `label` stays empty; while it is refused, turned away or unanswered it is sent again for a
  // while (pingRetries).
  void sendAnsweringPing(const QString& address, QString& label, const QString& name = QString());
  // Every ping's send connection reports its end here.
  void pingEnded(const QString& address, const XJsendConn& conn, pingRetrier::outcome result);
  // A hello naming `name` came from `address`. True when the entry of `name` stays where it is:
  // the office is enciphered and that member answered a ping of ours at its present address,
  // which is not `address`. `address` is then pinged (provers), and the entry moves only once
  // the member's sealed answer comes from there; until then its mail goes where it answered.
  bool keepsProvenAddress(const QString& name, const QString& address);
  // The peer at `address` said bye: its ping is not tried again.
  void peerSaidBye(const QString& address);
  // A bye naming `name` came from `address`, which is not his recorded address: no reason by
  // itself to take him off-line, but one to look. When he is on-line, he is pinged at his
  // recorded address (byeChecks), and taken off-line once that ping ends without his answer,
  // unless he is recorded elsewhere by then. A "-" there tells nothing of who said it: he stays.
  void byeFromElsewhere(const QString& name, const QString& address);
  // The peer at `address` pinged us and had our answer: it knows us, and we know it, so our
  // answer to its hello, if it still waits, and our retries to it are dropped. When an office
  // starts together, each pair then meets over one connection rather than two.
  void peerPinged(const QString& address);
  // Our hello has gone out: the answers to hellos heard before it wait (helloAnswerer).
  void ownHelloSent();
  // A "bye" to every available peer but ourselves; with `skipOwnSubnet` only to those outside
  // our subnet (the UDP notifier says good-bye to the rest).
  void sendGoodBye(bool skipOwnSubnet);
  // A "delname" of `name` to every available peer but ourselves.
  void sendDeleteName(const QString& name);
  // Renames `oldName` in the directory at `date`; when it is our own name, the identity store
  // and `myname` follow, and the old name is kept among our former names (formerOwnNames, in
  // the identity store) from now. The directory is saved. A new name that breaks the name rule
  // changes nothing.
  void doChangeName(const QString& oldName, const QString& newName, double date);
  // The names our user had until lately (from the identity store when there is one).
  formerOwnNames formerNames();
  // Deletes `name` at `date` from the directory and saves it (saveSoon), its clients refreshed
  // soon (refreshStatusClientsSoon); false, changing nothing, for our own name.
  bool doDeleteName(const QString& name, double date);
  // doDeleteName for each of `names`, with one refresh of the directory's clients and one save
  // for them all; our own name among them is passed over.
  void doDeleteNames(const QStringList& names, double date);
  // Adds or removes a flag letter of ours, in `myFlags` and in our own directory entry, and
  // saves the directory when something changed.
  void myFlagsSet(const QString& flag);
  void myFlagsClear(const QString& flag);
  // True when `address` starts with the same leading octets as this machine's address, as many
  // as the netmask covers whole. False when the netmask covers no whole octet.
  bool isAddressInMySubnet(const QString& address);
  // The same, for `own` as this machine's address and netmask.
  static bool isAddressInSubnetOf(const QString& address,
                                  const destinationStuff::localAddress& own);

  // --- receiving ------------------------------------------------------------------------
  // The reply to one complete received message: "ping" with our hello packet, "bye" and
  // "delname" with an empty result (acted upon once the reply has gone out), any other type
  // with what its receiver client returns.
  receiveReply handleMessage(std::shared_ptr<XJmessage> message);
  // Whether the complete received `message` may refresh its sender's entry: not a "bye", and
  // not one that the receiver client of its type took before.
  bool refreshesSender(std::shared_ptr<XJmessage> message);
  // The user name that seals our "+" to `answered` (null: to no message in particular): the
  // name under which it is meant for us (addressedAs), else our name now. A name we had until
  // lately is the name its sender meant, since it has not heard of our rename yet (or, as an
  // administrator's rename of us does, the message made the rename). A ping names nobody and is
  // answered under our name now.
  QString sealName(XJmessage* answered);
  // The name of ours under which `message` is meant for us: as the server it is handed to, to
  // pass it on (a key of its "forward"), else as one of its recipients ("to"); empty when it
  // names us as neither. Mail for a user who sat here before, or for a name we left that another
  // member holds now, is not ours to take.
  QString addressedAs(XJmessage& message);
  // The one rule of whether a name is this copy's user's, for every step that takes a message
  // or passes it on, made for one message: our former names and this machine's address are read
  // once, and each former name is looked up in the directory once, however many times a peer
  // names it.
  class ownNames {
   public:
    explicit ownNames(XJnode& node);
    // Which of our names `names` (joined by ";") gives: our name now, else a name we left lately
    // that no other member holds as far as our directory tells; empty when none. Letter case
    // aside.
    QString among(QStringView names);

   private:
    bool stillOurs(const QString& former);
    XJnode& node;
    formerOwnNames former;
    double now = 0;
    std::optional<QString> ownAddress;   // this machine's, read when first needed
    QHash<QString, bool> heldElsewhere;  // case-folded former name -> another member holds it
  };
  // What `message` says of our user (ownAddressing), read once: kept with the message until its
  // "to" or "forward" changes or we are renamed. Before anything is read into names, a message
  // whose "to", or whose "forward", names more than maxNamesInMessage users is marked
  // tooManyNames and read no further.
  const ownAddressing& addressingOf(XJmessage& message);
  // The most users one message may name in "to", and in "forward": a message to every member
  // of the largest office, as many as our directory holds (XJdestinationList::maxNames).
  static constexpr qsizetype maxNamesInMessage = 10000;
  // The refusal of a message that names more.
  static constexpr char tooManyNames[] = "more names than an office holds";
  // The refusal of a message that names this peer's user nowhere. Its sender keeps the message
  // for the user it names and no longer takes him to be here.
  static constexpr char notAddressedHere[] = "no user of that name here";
  // The cipher for a received opener (cipherFraming::getCrypter over this node).
  int32_t getCrypter(const QByteArray& opener, std::shared_ptr<XJencryption>& cipher,
                     QString& error);

  // --- crypterHolder --------------------------------------------------------------------
  std::shared_ptr<XJencryption> heldCrypter() override { return crypter; }
  std::shared_ptr<XJencryption> makeCrypter(const QString& type, QString& error) override;
  void adoptCrypter(std::shared_ptr<XJencryption> cipher) override { crypter = std::move(cipher); }
  bool encryptionRequired() override { return requireEncryption; }

  QString getMyname() override { return myname; }
  QString getVersion() override { return version; }
  // Our hello packet text as it is now.
  QByteArray helloPacketText();
  // Who we are, for the messages we make.
  messageOrigin origin() const;

  // The send connections in flight; each is held only here.
  std::vector<std::shared_ptr<XJsendConn>> sendQ;
  std::unique_ptr<XJdestinationList> destinations;
  // Every outgoing connection made while this is set is enciphered with it.
  std::shared_ptr<XJencryption> crypter;
  QString attachmentsFolder;
  QString myname;
  int32_t port = 0;
  bool realSendToSelf = false;
  bool useCompression = false;
  QString version;
  // Message type, case-folded, to its receiver client (not owned).
  QHash<QString, XJreceiverClient*> receiveClients;
  XJnodeClient* nodeClient = nullptr;  // not owned
  QString myFlags;                     // single letters; "s" marks a server
  bool changingName = false;           // true while a rename of this node runs
  // Plain exchanges are refused (the setting "useEncryption"); set by the application.
  bool requireEncryption = false;
  // The user identity store that a rename of this node writes to; not owned, may be null.
  preferences* identity = nullptr;
  // The identity store's key of our former names.
  static constexpr char formerNamesKey[] = "formerNames";
  // Makes the send connections.
  sendConnMaker makeSendConn;
  // Makes the endpoints that the addresses of our sends open.
  TCPIPaddress::endpointMaker makeTCPendpoint;
  // The answers to hellos and the pings that found a peer busy, followed until answered.
  std::unique_ptr<pingRetrier> pingRetries;
  // The answers to hellos waiting for their moment.
  std::unique_ptr<helloAnswerer> helloAnswers;
  // The pings that prove a peer at an address before it is taken there: a server heard from
  // before it answered a ping of ours, a member heard from a new address.
  std::unique_ptr<addressProver> provers;
  // The pings that look for a member at his recorded address after a bye from elsewhere.
  std::unique_ptr<byeChecker> byeChecks;
  // This machine's IPv4 address and netmask; tests give their own.
  std::function<destinationStuff::localAddress()> localInterface = destinationStuff::localIPv4;

 private:
  std::shared_ptr<XJsendConn> send(const sendRequest& request);
  std::shared_ptr<XJsendConn> ping(const QString& address, int32_t batch,
                                   const QString& expected = QString());
  // The name each address's hello gave, for the pings that answer it and their retries: only
  // that user may answer them. Kept while the answer waits or is followed (pingRetries), and
  // bounded.
  QHash<QString, QString> helloNames;
  static constexpr qsizetype maxHelloNames = 4096;
  void forgetHelloName(const QString& address);
  // Whether `name` has yet to answer a ping of ours at `address`.
  bool unproven(const QString& address, const QString& name);
  void sendToAvailable(const std::shared_ptr<XJmessage>& message, bool skipOwnSubnet);
  void setOwnFlags();
  // A "bye" of `from` that came from `address` marks that peer off-line when it came from the
  // peer's recorded address and is not one taken before (`key`: its sender and date; empty for
  // one without a date). One from elsewhere is looked into (byeFromElsewhere) and not kept as
  // taken; a bye taken before, from anywhere, changes nothing again.
  void takeBye(const QString& from, const QString& address, const QByteArray& key);
  // The ping of a check of `who` after a bye from elsewhere ended with `result`.
  void byeCheckEnded(const byeChecker::target& who, const XJsendConn& conn,
                     pingRetrier::outcome result);
  // The byes taken lately, oldest first, and bounded: an honest peer never sends one twice.
  std::deque<QByteArray> byesTaken;
  static constexpr size_t maxByesTaken = 1024;
  // Whether a member other than us is recorded under `name`, somewhere but here (`localAddress`
  // gives this machine's address, asked only when needed).
  bool heldByAnother(const QString& name, const std::function<QString()>& localAddress);
  // Our former names while there is no identity store to keep them.
  formerOwnNames formerNamesHeld;

  // Work that must wait until a reply has gone out runs through this object's queue, so that
  // it is dropped with the node.
  std::unique_ptr<QObject> later;
};

}  // namespace quillet
