#pragma once
// The receiving side of one peer exchange, made by the server for every accepted connection.
// It deciphers what follows a good opener (cipherReader), reads the message with the bounded
// wire reader (streaming the bundle into a new file of the node's attachments folder), and hands
// the complete message to the host, whose answer becomes the reply. Just before, the sender is
// refreshed in the destination list at the connection's address, unless the host says the
// message may not (one taken before, a "bye"); a message cut short refreshes nothing.
//
// Refused with a "-" reply, after which nothing more is read and any partial bundle is deleted:
// a bad opener or cipher block (cipherReader's texts), a plain exchange while encryption is
// required, a message over the wire reader's limits (its texts), a sender name that breaks the
// name rule or names our own user from an address that is not this machine's ("invalid sender
// name"), and a connection whose message (values, and pieces still
// arriving) would take what all receive connections hold past the host's receiveMemoryBudget
// ("too much received at once"). A connection that ends before its message is complete keeps
// nothing either. Bytes after the end line are left unread; those after a refusal are dropped.
// The endpoint hears when the opener has been read (openerComplete).
//
// Large enciphered blocks are deciphered on worker threads (cipherPipeline) and read in their
// order; while the pipeline is full, nothing more is read from the endpoint, so TCP holds the
// sender back. A block that falls wholly inside the bundle, where nothing but the bundle's bytes
// can be, is written into the bundle file at its place by the worker that deciphered it (each
// block's plain length is known from its cipher length before it is deciphered), and counted
// as read when its turn comes. A refusal found behind blocks still in flight waits for them, so
// the outcome is the one a reader taking block after block would give.
//
// One turn of the event loop takes at most turnBytes from the endpoint; what is left is taken
// on the turns that follow, so a message of megabytes never holds the loop for long while it
// comes, and other peers and the windows are served in between. When the peer has ended, what
// the endpoint still holds is read at once, as its last bytes.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/readsWaiting.h"
#include "messages/XJmessageWireReader.h"
#include "messages/bundleFileSink.h"
#include "transport/XJconn.h"
#include "transport/XJencryption.h"
#include "transport/cipherPipeline.h"
#include "transport/cipherReader.h"
#include "transport/receiveMemoryBudget.h"

namespace quillet {

class XJreceiveHost;

class XJreceiveConn : public XJconn {
 public:
  static constexpr char invalidSenderName[] = "invalid sender name";
  static constexpr char tooMuchHeld[] = "too much received at once";
  // A bundle too short for what its catalog places in it (attachmentsStuff::leastBundleLength):
  // taken, it would be counted delivered while its receiver can unpack nothing of it.
  static constexpr char damagedAttachments[] = "the attachments arrived damaged";

  // A connection over the accepted endpoint `e`, which it becomes the client of; `host` (the
  // server) holds it in its receive queue and must outlive it.
  static std::shared_ptr<XJreceiveConn> make(std::shared_ptr<endpoint> e, XJreceiveHost& host);
  ~XJreceiveConn() override;

  // The most bytes one turn of the event loop reads from the endpoint.
  static constexpr int64_t turnBytes = 256 * 1024;

  void endpointDataAvailable(endpoint& e) override;
  void endpointDisconnected(endpoint& e) override;
  void endpointError(endpoint& e, int32_t code) override;

  // The replies: "+" CR LF text "." CR LF; "+" CR LF "." CR LF; "- " text CR LF "." CR LF.
  // Each ends the exchange for this connection.
  // A "+" to an enciphered exchange is sealed under `sealAs`, or the name the host gives for no
  // message in particular when that is empty.
  void returnResult(const QString& text, const QString& sealAs = QString());
  void returnOK();
  void returnError(const QString& text);
  // How long an answered exchange stays open for its sender to read the answer and leave, as
  // it does at once. Then this side closes it: a peer that stays, silent or sending on, would
  // otherwise hold one of the few connection slots. Tests shorten it.
  static inline std::chrono::milliseconds answerLinger{5000};

  // Where received bundles go; tests replace its free-space probe.
  bundleFileSink& bundleSink() { return sink; }

  bool done = false;  // the message was handed over, or the exchange was refused
  QString label;
  QString platform;  // the first three pairs, as they arrived
  QString version;
  QString flags;
  QString sender;  // the fourth pair, once it has arrived and passed the name checks

 protected:
  void leaveQueue() override;

 private:
  // Closes the connection once answerLinger has passed, unless it has ended by then.
  void closeAfterAnswer();
  XJreceiveConn(std::shared_ptr<endpoint> e, XJreceiveHost& host);
  // Moves what has arrived on `e` into the cipher reader, within what the turn may still read.
  void readFrom(endpoint& e);
  // Reads what is left in the endpoint on a later turn of the loop, when this one has read its
  // share and nothing else will call.
  void readOnLaterTurn();
  void handleData();
  // What the connection holds in memory outside the bundle.
  int64_t heldBytes() const;
  // Brings this connection's share of the host's memory budget up to date; refuses the
  // exchange (false) when the budget cannot hold it.
  bool keepWithinMemory();
  // A block still enciphered (in the cipher reader's buffer, shared), and its plain length.
  struct sealedBlock {
    QByteArray bytes;
    qsizetype from = 0;
    qsizetype length = 0;
    qsizetype plainLength = 0;
  };
  // What a job of the unsealer gives back: its blocks' plain bytes, or none when it wrote them
  // into the bundle itself, or (`error` set) why it could not write them.
  struct openedBlocks {
    QByteArrayList plain;
    QString error;
  };
  // A job of the unsealer, in order: the plain length of its blocks, and whether the job writes
  // them into the bundle.
  struct unsealJob {
    int64_t plainLength;
    bool intoBundle;
  };
  // Where an unsealer's job writes its blocks: the bundle file, from `offset` on, taking its
  // turn on `turn` with the other jobs of the bundle.
  struct bundlePlace {
    std::shared_ptr<const fileDescriptor> file;
    std::shared_ptr<std::mutex> turn;
    int64_t offset = 0;
  };
  // An unsealer's job: deciphers `blocks` and gives their plain texts or, with a file in
  // `place`, writes them one after the other into it. Any thread.
  static std::optional<openedBlocks> openBlocks(const XJencryption::blockFunction& decipher,
                                                const std::vector<sealedBlock>& blocks,
                                                const bundlePlace& place);

  // Deciphers `block` at once or gathers it for the pipeline; false once the exchange is over.
  bool takeSealed(const cipherReader::event& block);
  // Hands the gathered blocks to the pipeline as one job. Only when it is not full.
  void submitGathered();
  // Takes the unsealer's results that are ready, in order; false once the exchange is over.
  bool takeOpened();
  // Hands plain bytes to the wire reader; false once the exchange is over.
  bool readPlain(const QByteArray& plain);
  // Acts on what the wire reader made of the bytes it got; false once the exchange is over.
  bool afterRead(XJmessageWireReader::readResult result);
  void pairArrived(int32_t number, const QString& key, const QString& value);
  // Records the sender (the fourth pair) at the connection's address; nothing before it came.
  void refreshSender();
  void finishMessage();
  // Whether `name`, a sender's, is ours on a connection from elsewhere (logged when so).
  bool claimsOurName(const QString& name);
  // Tells the endpoint, once, that the opener is read: enciphered, once its check block passed;
  // plain, once the sender's name (the fourth pair) has arrived.
  void openerRead();

  XJreceiveHost& host;
  cipherReader crypt;
  bundleFileSink sink;
  XJmessageWireReader reader;
  QByteArray buffer;  // plain bytes not yet read
  QString refusal;    // set by a pair that must end the exchange
  std::unique_ptr<cipherPipeline<openedBlocks>> unsealer;  // large blocks being deciphered
  std::vector<sealedBlock> gathered;                       // blocks for the unsealer's next job
  std::deque<unsealJob> unsealJobs;                        // the unsealer's jobs, oldest first
  int64_t plainInFlight = 0;                               // their plain bytes
  std::shared_ptr<std::mutex> bundleTurn;  // the jobs' turns at writing into the bundle file
  XJencryption::blockFunction decipher;    // the unsealer's block function, once known
  QString laterRefusal;                    // a cipher refusal waiting for the blocks before it
  bool refused = false;                    // a "-" reply was written
  int64_t turnLeft = 0;                    // what this turn of the loop may still read
  bool lastBytes = false;                  // the peer has ended: all it left is read at once
  bool laterTurnQueued = false;
  // Held while a later turn is queued to read what the endpoint holds already, outside a
  // bundle: the message's answer then waits for those bytes, while a bundle of many megabytes
  // takes its time anyway and must not hold the views back all that time.
  std::optional<readsWaiting::token> readsAtHand;
  bool openerTold = false;

  // What the connection holds in memory is a share of the host's budget.
  std::shared_ptr<receiveMemoryBudget> memory;
  int64_t memoryHeld = 0;
  int64_t valuesInFlight = 0;  // plain bytes of the unsealer's jobs not written into the bundle
};

}  // namespace quillet
