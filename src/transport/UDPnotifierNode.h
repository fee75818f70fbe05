#pragma once
// What the UDP notifier needs of the local node: its name, its hello packet, a parser of the
// hello packets of others, its destination list and its ping. The node implements it; tests use
// a fake. Kept this small so that the notifier never depends on how the node is built.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace quillet {

class XJdestinationList;

// The four fields of a received hello packet and whether it parsed (four CR LF-ended lines).
struct helloFields {
  bool isValid = false;
  QString name;
  QString platform;
  QString version;
  QString flags;
};

class UDPnotifierNode {
 public:
  virtual ~UDPnotifierNode() = default;

  // The node's user name now (it can change between datagrams).
  virtual QString myname() = 0;
  // The node's hello packet, built from its values now.
  virtual QByteArray helloPacketText() = 0;
  // A received hello packet, parsed.
  virtual helloFields parseHello(const QByteArray& text) = 0;
  // The node's destination list; not owned, never null while the notifier lives.
  virtual XJdestinationList& destinations() = 0;
  // Answers a hello from `address` that named user `name` with a ping on the node's port (tried
  // again while it is refused or unanswered; enciphered, only that user's sealed answer counts)
  // and gives back the label of the ping's send connection.
  virtual void answerHello(const QString& address, const QString& name, QString& label) = 0;
  // The peer at `address` said bye.
  virtual void peerSaidBye(const QString& address) = 0;
  // A bye naming user `name` came from `address`, which is not the one recorded for him: he is
  // pinged at his recorded address, and taken off-line when he does not answer there.
  virtual void byeFromElsewhere(const QString& name, const QString& address) = 0;
  // Whether a hello naming user `name` from `address` must leave that user's entry where it is:
  // in an enciphered office, a member that answered a ping of ours at another address keeps it
  // until `address` answers one too, sealed by that member. When true, the node has asked for
  // that ping.
  virtual bool keepsProvenAddress(const QString& name, const QString& address) = 0;
  // Our own hello has gone out, after every hello that had reached us was handled: those peers
  // hear ours and answer it, so ours to them need not hurry.
  virtual void ownHelloSent() = 0;
};

}  // namespace quillet
