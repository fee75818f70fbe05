#pragma once
// For tests only: a node, server and networking module in one, over a real destination list in
// a temporary folder. It writes down every ping, browse, hello and queue clearing, and keeps the
// pings of each batch outstanding until a test answers them.
#include <QMap>
#include <QStringList>

#include "directory/testDestinationList.h"
#include "transport/UDPnotifierNode.h"
#include "transport/networkScannerHost.h"

namespace quillet {

class fakeTransportNode : public UDPnotifierNode, public networkScannerHost {
 public:
  fakeTransportNode() { list = setup.makeList(); }

  // Both sides.
  XJdestinationList& destinations() override { return *list; }
  QString myname() override { return name; }
  void sendPing(const QString& address, int32_t batch, QString& label) override {
    pings << address;
    if (batch != 0) outstanding[batch] << address;
    label = QString::number(++labels);
    events << "ping " + address;
  }

  // The notifier's side.
  void answerHello(const QString& address, const QString& name, QString& label) override {
    helloNames[address] = name;
    sendPing(address, 0, label);
  }
  void peerSaidBye(const QString& address) override { events << "bye " + address; }
  void byeFromElsewhere(const QString& who, const QString& address) override {
    events << "bye of " + who + " from " + address;
  }
  bool keepsProvenAddress(const QString& who, const QString& address) override {
    if (!keepProven.contains(who)) return false;
    events << "prove " + who + " " + address;
    return true;
  }
  void ownHelloSent() override { events << "hello sent"; }
  QByteArray helloPacketText() override {
    return (name + "\r\n" + platform + "\r\n" + theVersion + "\r\n" + flags + "\r\n").toUtf8();
  }
  // Four CR LF-separated pieces or more; what follows the last CR LF counts when not empty.
  helloFields parseHello(const QByteArray& text) override {
    QStringList pieces = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    if (pieces.size() < 4) return {};
    return {true, pieces[0], pieces[1], pieces[2], pieces[3]};
  }

  // The scanner's side.
  QString version() override { return theVersion; }
  QString myFlags() override { return flags; }
  int32_t batchCount(int32_t batch) override {
    return static_cast<int32_t>(outstanding.value(batch).size());
  }
  void clearSendQueue(int32_t batch) override {
    events << "clear " + QString::number(outstanding.value(batch).size());
    cleared << batch;
    outstanding.remove(batch);
  }
  QString getLocalIPaddress() override { return localIP; }
  bool useBonjour() override { return bonjour; }
  void startBrowse() override { events << "browse"; }
  bool useUDP() override { return udp; }
  void sendHello() override { events << "hello"; }
  void setBadLocalIP(bool bad) override { badLocalIP = bad; }

  // The ping to `address` of any batch has finished.
  void answer(const QString& address) {
    for (auto& batch : outstanding) batch.removeAll(address);
  }

  destinationListTest setup;
  std::unique_ptr<countingList> list;
  QString name = "Me";
  QString platform = "linux";
  QString theVersion = "5.0";
  QString flags;
  QString localIP;
  bool bonjour = false;
  bool udp = false;
  bool badLocalIP = false;
  QStringList pings;
  QStringList keepProven;             // names whose entries a hello from elsewhere does not move
  QMap<QString, QString> helloNames;  // address -> the name its answered hello gave
  QStringList events;                 // "ping A", "clear N", "browse", "hello", in order
  QList<int32_t> cleared;
  QMap<int32_t, QStringList> outstanding;
  int labels = 0;
};

}  // namespace quillet
