#pragma once
// The listening side of the node. It owns the three ways other peers reach this one: the TCP
// listener on the node's port, whose accepted connections become receive connections kept in
// `receiveQ`; the UDP notifier ("hello" and "bye" datagrams); and the DNS-SD handler, which
// registers our service and browses for the others. A listener or UDP notifier that fails is
// restarted after `restartDelay` (or `badLocalIPRestartDelay` while the node has no local IP
// address of its own, XJstuff::XJNbadLocalIP).
//
// DNS-SD starts after the first scan whatever `useBonjour` says (startBonjour(false)); the setting
// decides only whether the scans browse again and whether turning it on or off starts or stops
// DNS-SD. Stopping the listener stops any registration, whatever the setting. When this machine
// offers no DNS-SD, `noBonjour` is set, `useBonjour` cleared, and discovery goes on by UDP and
// scans.
//
// The addresses are parameters: all interfaces in the program, loopback addresses in tests.
// The server is made once at start-up and starts nothing until startListening. Event-loop thread
// only.
#include <QHostAddress>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/starter.h"
#include "core/starterClient.h"
#include "transport/UDPnotifierClient.h"
#include "transport/UDPnotifierNode.h"
#include "transport/XJreceiveHost.h"
#include "transport/bonjourHandlerClient.h"
#include "transport/connectionMakers.h"
#include "transport/listenerClient.h"
#include "transport/receiveMemoryBudget.h"

namespace quillet {

class TQXlistener;
class UDPnotifier;
class XJbonjourHandler;
class XJnode;
class endpoint;

// Makes the DNS-SD handler of `client`; the program's uses this machine's DNS-SD client.
using bonjourHandlerMaker =
    std::function<std::unique_ptr<XJbonjourHandler>(bonjourHandlerClient& client)>;

// Where the server listens and announces.
struct serverAddresses {
  QHostAddress listen;          // the TCP listener's address
  QHostAddress udpBind;         // the UDP notifier's socket
  QHostAddress udpBroadcast;    // where "hello" and "bye" datagrams go
  bonjourHandlerMaker bonjour;  // how DNS-SD is reached; none: not at all
  // Every interface, the broadcast address of the machine's network and its DNS-SD client: for
  // the program only.
  static serverAddresses program();
  // One loopback address for all three and no DNS-SD, which would announce on the machine's
  // network: for tests (they give the server a fake of their own).
  static serverAddresses loopback(const QString& address);
};

class XJserver : public listenerClient,
                 public starterClient,
                 public UDPnotifierClient,
                 public UDPnotifierNode,
                 public bonjourHandlerClient,
                 public XJreceiveHost {
 public:
  static constexpr int32_t defaultRestartDelay = 10000;            // ms
  static constexpr int32_t defaultBadLocalIPRestartDelay = 60000;  // ms
  static constexpr int32_t maxUDPRestarts = 5;

  // Stores its arguments; starts nothing. `node` must outlive the server. The accepted
  // connections become receive connections through `receiveConns`.
  XJserver(int32_t port, XJnode& node, bool useUDP, bool useBonjour,
           serverAddresses addresses = serverAddresses::program(),
           receiveConnMaker receiveConns = connectionMakers().receiveConns);
  ~XJserver() override;
  XJserver(const XJserver&) = delete;
  XJserver& operator=(const XJserver&) = delete;

  // The listener, then the UDP notifier when `useUDP`. DNS-SD is started by startBonjour.
  void startListening();
  // The listener, the UDP notifier and DNS-SD, whatever the settings say.
  void stopListening();
  void restartIPListener();
  void startIPlistener();
  void stopIPlistener();
  void startUDPnotifier();
  void stopUDPnotifier();
  // `port` = p, and the listener restarts on it.
  void setPort(int32_t p);
  void setUseUDP(bool on);
  void setUseBonjour(bool on);
  // Makes the DNS-SD handler when there is none; with `onlyIfEnabled`, only while `useBonjour`
  // is on.
  void startBonjour(bool onlyIfEnabled);
  void stopBonjour();
  // Registers our service again (name, port, hello packet) when DNS-SD runs, so that the
  // others never see an old name or flags.
  void registerBonjour();
  // The listener's local IP address; empty when no listener was ever made.
  QString getLocalIPaddress();
  // Says "bye" by UDP when the notifier runs, then stops listening.
  void close();
  // Forgets every receive connection; those still exchanging finish by themselves.
  void stopReceives();

  // --- listenerClient -------------------------------------------------------------------
  void listenerClose() override {}
  void listenerBound() override {}
  void listenerOpen() {}
  void listenerNewConnection(std::shared_ptr<endpoint> e) override;
  void listenerError(int32_t code, listener& source) override;
  // --- UDPnotifierClient and the UDP restarter ------------------------------------------
  void UDPerror(int32_t code) override;
  void starterGo() override;
  // --- UDPnotifierNode ------------------------------------------------------------------
  QString myname() override;
  QByteArray helloPacketText() override;
  helloFields parseHello(const QByteArray& text) override;
  XJdestinationList& destinations() override;
  void answerHello(const QString& address, const QString& name, QString& label) override;
  void peerSaidBye(const QString& address) override;
  void byeFromElsewhere(const QString& name, const QString& address) override;
  bool keepsProvenAddress(const QString& name, const QString& address) override;
  void ownHelloSent() override;
  // --- bonjourHandlerClient -------------------------------------------------------------
  QString bonjourName() override;
  int32_t bonjourPort() override;
  QByteArray bonjourHelloPacket() override;
  void bonjourPeerFound(const helloPacket& packet, const QString& ip) override;
  void bonjourPeerGone(const QString& name) override;
  bool bonjourPeerAvailable(const QString& name) override;
  int bonjourPeersAvailable() override;
  // --- XJreceiveHost --------------------------------------------------------------------
  receiveReply handleMessage(std::shared_ptr<XJmessage> message) override;
  bool refreshesSender(std::shared_ptr<XJmessage> message) override;
  XJdestinationList* receiveDestinations() override;
  QString receiveSealName(XJmessage* answered) override;
  QString receiveAttachmentsFolder() override;
  crypterHolder& receiveCrypterHolder() override;
  std::shared_ptr<receiveMemoryBudget> receiveMemory() override { return memoryBudget; }
  void receiveDeQueue(XJreceiveConn& conn) override;
  void pingAnswered(const QString& address) override;

  std::unique_ptr<TQXlistener> listenerIP;
  std::unique_ptr<starter> IPListenerRestarter;
  std::unique_ptr<UDPnotifier> notifier;
  std::unique_ptr<starter> UDPrestarter;
  int32_t errorCount = 0;
  int32_t port = 0;
  bool useUDP = false;
  // The live receive connections.
  std::vector<std::shared_ptr<XJreceiveConn>> receiveQ;
  // What they may hold in memory, together.
  std::shared_ptr<receiveMemoryBudget> memoryBudget = std::make_shared<receiveMemoryBudget>();
  XJnode& node;
  std::unique_ptr<XJbonjourHandler> bonjourHandler;
  bool useBonjour = false;
  bool noBonjour = false;  // the last start found no DNS-SD on this machine

  serverAddresses addresses;
  int32_t restartDelay = defaultRestartDelay;
  int32_t badLocalIPRestartDelay = defaultBadLocalIPRestartDelay;
  receiveConnMaker makeReceiveConn;
  bonjourHandlerMaker makeBonjourHandler;

 private:
  int32_t currentRestartDelay() const;
  // Connections forgotten by stopReceives, held until they end.
  std::vector<std::shared_ptr<XJreceiveConn>> released;
};

}  // namespace quillet
