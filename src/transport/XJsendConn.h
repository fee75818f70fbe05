#pragma once
// The sending side of one peer exchange: opens a connection to one recipient, writes the opener
// (with a cipher), the encoded message and its bundle, reads the reply and reports the outcome
// to its sender client once it has left the node's send queue.
//
// The exchange, sender to receiver: [ "~" type "~" check-block ] message-chunks; each text chunk
// and each bundle block of at most 128000 bytes is written plain or as cipher blocks. Receiver to
// sender, always plain: "+" CR LF result "." CR LF, or "-" blank error CR LF "." CR LF. After
// an enciphered exchange the "+" answer carries the receiver's seal (cipherFraming).
//
// Outcomes (empty: delivered):
//   "+" reply                      ""  (also a "+" reply cut short or whose result lacks its
//                                       final CR LF: the receiver took the message)
//   "+" reply to an enciphered     unsealedAnswer (marked unavailable): the answer may come
//   send without the receiver's    from anyone who took the recipient's address, so the
//   seal                           message was not delivered (a ping so answered refreshes
//                                  nobody)
//   "+" reply to an enciphered     sealedByAnother (marked unavailable): a host that took the
//   send sealed by another user    recipient's address handed the exchange on to another
//                                  member, who took it; the recipient did not
//   "-" reply / other reply        "recipient did not accept the message and gave the error
//                                   message: " + its text, without the blanks around it ("no
//                                   reason given" when it has none) / the whole reply (a "-"
//                                   saying that no user of that name is there, read by
//                                   saysNotHere: marked unavailable)
//   abort, watchdog                "sending was aborted"
//   bundle short of its count      "unable to read the attachments file"
//   message that cannot be encoded lastEncodeError, or "unable to encode the message"
//                                  (`unsendable` set: no send of it can ever succeed)
//   no reply, no error code        "unable to establish TCP/IP connection" (marked unavailable)
//   no reply after error N         "TCP/IP connection error: N"            (marked unavailable)
// Each outcome is also read once, here, into its ending: what the sender acts on, never the
// error's text.
// Messages without an "id" ("ping", "bye", "delname") report nothing and never mark a
// destination unavailable; a ping answered with a good hello packet refreshes that peer, and
// every ping tells the node how it ended (XJnode::pingEnded), for its retries.
//
// Bounded: one block of the bundle is read at a time and the next only after the endpoint has
// sent the previous one; a reply is read up to maxReply bytes. An enciphered bundle is read and
// enciphered on worker threads instead (cipherPipeline), a few blocks to a job, each job reading
// its own part of the file at its own offset, at most the pipeline's depth of jobs ahead of the
// endpoint; its blocks are still written one at a time in order, each as a cipher block of its
// own of at most the endpoint's maximum send size.
#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "core/tickClock.h"
#include "messages/XJmessage.h"
#include "messages/fileDescriptor.h"
#include "messages/storedWireSource.h"
#include "transport/XJconn.h"
#include "transport/XJencryption.h"
#include "transport/cipherPipeline.h"
#include "transport/pingRetrier.h"
#include "transport/sendProgressTimer.h"

namespace quillet {

class XJaddress;
class XJencryption;
class XJnode;
class XJsenderClient;
class XJtransferProgress;

class XJsendConn : public XJconn {
 public:
  // What a refusal's text follows in the outcome reported to the sender client.
  static constexpr char refusedByRecipient[] =
      "recipient did not accept the message and gave the error message: ";
  static constexpr qsizetype maxReply = 1024 * 1024;
  // What a job of the sealer gives back: its blocks, each framed for the wire, or (`error` set)
  // why there are none.
  struct sealedBlocks {
    QByteArrayList blocks;
    QString error;
  };

  // Makes the connection live: builds the message's chunk list, puts the connection into the
  // node's sendQ, opens an endpoint to `address` and tells `senderClient` (may be null) that it
  // is starting. `progress` (may be null) shows the transfer. The node's cipher, when it has
  // one, enciphers the exchange. A message that cannot be encoded, or an address that gives
  // no endpoint (reported as a peer that cannot be reached), ends the send on a later turn of
  // the event loop, never inside this call, with its outcome reported like any other.
  // With `stored` (the store's file of the message, which `message` is as read from it or as
  // written to it), the wire form is streamed from that file a piece at a time instead, and
  // `message` only says what the send is (its id, type, bundle and catalog).
  static std::shared_ptr<XJsendConn> make(
      XJmessage& message, XJaddress& address, const QString& platform, XJnode& node,
      XJtransferProgress* progress, XJsenderClient* senderClient = nullptr,
      const tickClock& clock = tickClock::monotonic(),
      std::shared_ptr<const storedMessageBytes> stored = nullptr);
  ~XJsendConn() override;

  void endpointDataAvailable(endpoint& e) override;
  void endpointSendComplete(endpoint& e) override;
  void endpointConnected(endpoint& e) override;
  void endpointSendProgress(int32_t bytesSent, int32_t bytesLeft) override;
  // Leaves the queue and reports the outcome; acts once.
  void deQueue() override;
  // Ends the send now with "sending was aborted" (unless the reply already said "+").
  void abort() override;

  // How a send ended, as its sender acts on it.
  enum class ending {
    taken,       // the receiver took the message
    refused,     // an answer other than "+": a refusal whatever its text, garbage, a reply too
                 // long
    notThere,    // whoever answers there is not the user meant: no user of that name there, or
                 // an answer without his seal (the destination is marked unavailable)
    unanswered,  // no complete answer: the connection failed, closed or was aborted
    notSent,     // this side could not send it: the bundle, the cipher, the encoding
  };
  // The ending of this send; meaningful once it has left the queue.
  ending outcome() const;
  // Whether the send is still moving: it connected and has sent at a LAN's pace
  // (movingBytesPerSecond) over the last movingWindowTicks (or since it connected, when that was
  // less long ago), or it has written every byte within movingWindowTicks and waits for the
  // answer (the receiver may be taking the message as it is asked), or it began within
  // movingWindowTicks and has not connected yet (a message given its turn behind others has had
  // no time to move). A message whose delivery period ends is not taken from a send that is
  // still moving: cut short, a large one could never reach a busy colleague. `leastPerSecond`
  // is the pace it must keep; at 0, any bytes sent within the window will do.
  bool stillMoving(double leastPerSecond = movingBytesPerSecond) const;
  static constexpr double movingBytesPerSecond = 256 * 1024;
  static constexpr int64_t movingWindowTicks = 10 * tickClock::perSecond;
  // Whether a refusal's `text` says that no user of the name the message is for is there: the
  // node's notAddressedHere, letter case and blanks aside.
  static bool saysNotHere(const QString& text);

  static constexpr char unsealedAnswer[] =
      "the answer to an enciphered message was not sealed with the pass phrase";
  static constexpr char sealedByAnother[] =
      "the answer to an enciphered message was sealed by another member";

  QByteArray reply;                        // every byte of the reply so far
  XJsenderClient* senderClient = nullptr;  // not owned
  std::shared_ptr<encodedChunkList> message;
  size_t messageIndex = 0;  // the next chunk to take
  // Or the wire form as it is read from the stored message's file.
  std::unique_ptr<storedWireSource> stream;
  std::unique_ptr<QFile> curFile;
  int64_t remainingFileLen = 0;
  QString progressID;
  QByteArray pendingWriteData;  // prepared bytes that did not fit the output buffer yet
  bool sending = false;         // written bytes wait for the endpoint's send complete
  std::unique_ptr<cipherPipeline<sealedBlocks>> sealer;  // the bundle's blocks being enciphered
  XJencryption::blockFunction encipher;                  // the sealer's block function
  std::shared_ptr<const fileDescriptor> sealerSource;    // the bundle, for the sealer's jobs
  int64_t sealerOffset = 0;            // where the sealer's next job reads in the bundle
  QByteArrayList sealedBlocksWaiting;  // blocks of the job taken last, not written yet
  std::shared_ptr<XJencryption> crypter;
  bool done = false;  // the reply is complete, or the send ended otherwise
  QString msgID;
  QString destName;
  // The user whose seal an enciphered answer must carry: the peer we meant, the recipient or
  // the server the mail is handed to (destName); for a ping, the user expected at its address,
  // or empty when any member may answer (a scan), whose own hello then names it.
  QString answerer;
  XJtransferProgress* transferProgress = nullptr;  // not owned
  int32_t batchID = 0;
  XJnode* node = nullptr;  // not owned
  bool isPing = false;
  QString error;
  QString label;
  QString peerAddress;  // where the connection goes
  std::unique_ptr<sendProgressTimer> mySendProgressTimer;
  int32_t delay = 0;
  QString ZQtype;
  bool unsendable = false;  // the message cannot be encoded: no send of it can ever succeed
  QByteArray sentOpener;    // the opener this exchange began with; empty when plain

 protected:
  void leaveQueue() override;

 private:
  XJsendConn(const tickClock& clock);
  void writeMessage();
  void write(const QByteArray& data);
  void writeFileBlock();
  void writeSealedBlock();
  // The plain bytes of a block of the bundle: what fits the endpoint's output buffer once
  // enciphered and framed; the next block is that or what remains, whichever is smaller.
  int64_t fileBlockSize();
  int64_t nextFileBlockSize();
  // Hands the sealer's workers the next parts of the bundle while it has room.
  void feedSealer();
  // Opens the bundle of a file chunk; false (after ending the send) when it cannot give the
  // bytes its count announced.
  bool openFile(const encodedChunk& chunk);
  // Writes the stream's next piece.
  void writeStreamed();
  // Ends the send with an outcome of our own: `why` is the error text, `kind` its ending.
  void fail(const QString& why, ending kind = ending::notSent);
  // The bytes for the wire: enciphered as blocks with a cipher. Nothing when that failed.
  std::optional<QByteArray> prepare(const QByteArray& data);
  void replyComplete();
  // Whether the receiver took the message: its reply begins with "+" and, when we enciphered,
  // carries its seal.
  bool taken() const;
  // Whose seal the answer must carry (answerer, or for a ping to nobody in particular, the user
  // its answer's hello names).
  QString sealExpectedFrom() const;
  // How a ping ended, for the node's retries.
  pingRetrier::outcome pingOutcome() const;

  const tickClock& clock;
  // What was sent by when: one sample a second at most, the last window's worth.
  std::deque<std::pair<int64_t, int64_t>> paceSamples;  // ticks, bytes sent by then
  int64_t bytesSent = 0;
  int64_t startedAt = 0;            // ticks when the send was made
  int64_t lastProgressAt = 0;       // ticks at the last bytes sent
  bool wroteAll = false;            // every byte of the message went to the endpoint
  int64_t wroteAllAt = 0;           // when, in ticks
  bool sealChecked = false;         // the complete reply carried the receiver's seal
  ending how = ending::unanswered;  // set as the reply is read or the send fails
};

}  // namespace quillet
