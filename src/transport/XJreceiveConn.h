#pragma once
// The receiving side of one peer exchange, made by the server for every accepted connection.
// It deciphers what follows a good opener (cipherReader), reads the message with the bounded
// wire reader (streaming the bundle into a new file of the node's attachments folder), refreshes
// the sender in the destination list once its name has arrived, and hands the complete message
// to the host, whose answer becomes the reply.
//
// Refused with a "-" reply, after which nothing more is read and any partial bundle is deleted:
// a bad opener or cipher block (cipherReader's texts), a plain exchange while encryption is
// required, a message over the wire reader's limits (its texts), a sender name that breaks the
// name rule ("invalid sender name"). A connection that ends before its message is complete
// keeps nothing either. Bytes after the end line are left unread.
//
// Large enciphered blocks are deciphered on worker threads (cipherPipeline) and read in their
// order; while the pipeline is full, nothing more is read from the endpoint, so TCP holds the
// sender back. A refusal found behind blocks still in flight waits for them, so the outcome is
// the one a reader taking block after block would give.
#include <QByteArray>
#include <QString>
#include <memory>

#include "messages/XJmessageWireReader.h"
#include "messages/bundleFileSink.h"
#include "transport/XJconn.h"
#include "transport/XJencryption.h"
#include "transport/cipherPipeline.h"
#include "transport/cipherReader.h"

namespace quillet {

class XJreceiveHost;

class XJreceiveConn : public XJconn {
 public:
  static constexpr char invalidSenderName[] = "invalid sender name";

  // A connection over the accepted endpoint `e`, which it becomes the client of; `host` (the
  // server) holds it in its receive queue and must outlive it.
  static std::shared_ptr<XJreceiveConn> make(std::shared_ptr<endpoint> e, XJreceiveHost& host);
  ~XJreceiveConn() override;

  void endpointDataAvailable(endpoint& e) override;

  // The replies: "+" CR LF text "." CR LF; "+" CR LF "." CR LF; "- " text CR LF "." CR LF.
  // Each ends the exchange for this connection.
  void returnResult(const QString& text);
  void returnOK();
  void returnError(const QString& text);

  // Where received bundles go; tests replace its free-space probe.
  bundleFileSink& bundleSink() { return sink; }

  bool done = false;  // the message was handed over, or the exchange was refused
  QString label;
  QString platform;  // the first three pairs, as they arrived
  QString version;
  QString flags;

 protected:
  void leaveQueue() override;

 private:
  XJreceiveConn(std::shared_ptr<endpoint> e, XJreceiveHost& host);
  void handleData();
  // Deciphers `block` at once or hands it to the pipeline; false once the exchange is over.
  bool takeSealed(const cipherReader::event& block);
  // Hands plain bytes to the wire reader; false once the exchange is over.
  bool readPlain(const QByteArray& plain);
  void pairArrived(int32_t number, const QString& key, const QString& value);
  void finishMessage();

  XJreceiveHost& host;
  cipherReader crypt;
  bundleFileSink sink;
  XJmessageWireReader reader;
  QByteArray buffer;                         // plain bytes not yet read
  QString refusal;                           // set by a pair that must end the exchange
  std::unique_ptr<cipherPipeline> unsealer;  // large blocks being deciphered
  XJencryption::blockFunction decipher;      // the unsealer's block function, once known
  QString laterRefusal;                      // a cipher refusal waiting for the blocks before it
  bool refused = false;                      // a "-" reply was written
};

}  // namespace quillet
