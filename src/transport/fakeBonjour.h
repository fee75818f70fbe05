#pragma once
// For tests only: a DNS-SD client in memory. The factory keeps every registrar, browser and
// lookup it made (they stay owned by the handler), so a test can drive their events and see
// what the handler asked of them.
#include <QStringList>
#include <vector>

#include "transport/XJbonjourHandler.h"
#include "transport/bonjourFactory.h"
#include "transport/bonjourHandlerClient.h"

namespace quillet {

struct fakeBonjourState {
  bool available = true;
  bool browseStarts = true;
  bool lookupStarts = true;
  bool registerStarts = true;
  QStringList calls;  // what the handler asked, in order
};

class fakeRegistrar : public bonjourRegistrar {
 public:
  explicit fakeRegistrar(fakeBonjourState& s) : s(s) {}
  bool register_(const QString& name, const QString& domain, int32_t port,
                 const QByteArray& text) override {
    s.calls << QStringLiteral("register %1|%2|%3|%4")
                   .arg(name, domain)
                   .arg(port)
                   .arg(QString::fromUtf8(text));
    return s.registerStarts;
  }
  void Close() override { s.calls << QStringLiteral("close registration"); }
  fakeBonjourState& s;
};

class fakeBrowser : public bonjourBrowser {
 public:
  fakeBrowser(fakeBonjourState& s, XJbonjourHandler& h) : s(s), handler(h) {}
  ~fakeBrowser() override { s.calls << QStringLiteral("browse ends"); }
  bool browse(const QString& type, const QString& domain) override {
    s.calls << QStringLiteral("browse %1|%2").arg(type, domain);
    return s.browseStarts;
  }
  bool Available() override { return s.available; }
  // The events of a browse.
  void appear(const QString& name) { handler.startLookup(name, "_vqx-xj5._tcp", "local"); }
  void goAway(const QString& name) { handler.setUnavailable(name); }
  fakeBonjourState& s;
  XJbonjourHandler& handler;
};

class fakeLookup : public bonjourLookup {
 public:
  fakeLookup(fakeBonjourState& s, XJbonjourHandler& h) : s(s), handler(h) {}
  bool getDone() override { return done; }
  void setName(const QString& n) override { name = n; }
  bool lookup(int32_t interfaceIndex, const QString& n, const QString& type,
              const QString& domain) override {
    s.calls << QStringLiteral("lookup %1|%2|%3|%4").arg(interfaceIndex).arg(n, type, domain);
    return s.lookupStarts;
  }
  QString getTheIP() override { return ip; }
  int32_t getThePort() override { return port; }
  QByteArray getTheTxtRecord() override { return txt; }
  QString getName() override { return name; }
  // An answer as the daemon gives it: the TXT record without its first length byte.
  void answer(const QByteArray& txtRecord, const QString& address, int32_t p) {
    txt = txtRecord;
    ip = address;
    port = p;
    done = true;
    if (!ip.isEmpty()) handler.checkLookup(*this);
    handler.lookupEnded();
  }
  // The daemon gave up (it does after 5 s without an answer).
  void fail() {
    done = true;
    handler.lookupEnded();
  }
  fakeBonjourState& s;
  XJbonjourHandler& handler;
  bool done = false;
  QString name, ip;
  int32_t port = 0;
  QByteArray txt;
};

class fakeBonjourFactory : public bonjourFactory {
 public:
  explicit fakeBonjourFactory(fakeBonjourState& s) : s(s) {}
  bool available() override { return s.available; }
  std::unique_ptr<bonjourRegistrar> makeRegistrar() override {
    return std::make_unique<fakeRegistrar>(s);
  }
  std::unique_ptr<bonjourBrowser> makeBrowser(XJbonjourHandler& h) override {
    auto b = std::make_unique<fakeBrowser>(s, h);
    browsers.push_back(b.get());
    return b;
  }
  std::unique_ptr<bonjourLookup> makeLookup(XJbonjourHandler& h) override {
    auto l = std::make_unique<fakeLookup>(s, h);
    lookups.push_back(l.get());
    return l;
  }
  fakeBonjourState& s;
  std::vector<fakeBrowser*> browsers;  // not owned; the last one made is last
  std::vector<fakeLookup*> lookups;    // not owned
};

// The node and its destination list as the handler sees them.
class fakeBonjourNode : public bonjourHandlerClient {
 public:
  QString name = QStringLiteral("Anne");
  int32_t port = 3484;
  QString flags;
  QStringList found;  // "name|platform|version|flags@ip"
  QStringList gone;
  QStringList available;  // the names the list marks available

  QString bonjourName() override { return name; }
  int32_t bonjourPort() override { return port; }
  QByteArray bonjourHelloPacket() override {
    return helloPacket::build(name, "linux", "5.0", flags).packet;
  }
  void bonjourPeerFound(const helloPacket& p, const QString& ip) override {
    found << p.name + '|' + p.platform + '|' + p.version + '|' + p.flags + '@' + ip;
  }
  void bonjourPeerGone(const QString& n) override { gone << n; }
  bool bonjourPeerAvailable(const QString& n) override {
    return available.contains(n, Qt::CaseInsensitive);
  }
  int bonjourPeersAvailable() override { return int(available.size()); }
};

}  // namespace quillet
