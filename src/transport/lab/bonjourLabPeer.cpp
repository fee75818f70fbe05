// One peer of the DNS-SD lab test, run inside a lab peer's namespace, whose own avahi-daemon
// serves it. Both peers register, browse and resolve through their daemons; each must find the
// other at the other's lab address, and itself at its own. Then peer 1 closes its handler and
// peer 2 must see its service go. The two meet through marker files in a shared folder.
//
// usage: bonjourLabPeer ROLE OTHER-ADDRESS MEETING-FOLDER
// Runs only where tools/lab has set QUILLET_LAB_PEER to ROLE, so it can never reach a daemon of
// the host's own network. Exits 0 on success, 1 when the time runs out, 2 on misuse.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "core/appContext.h"
#include "core/logger.h"
#include "transport/XJbonjourHandler.h"
#include "transport/bonjourHandlerClient.h"
#include "transport/lab/labToolUsage.h"

// The bus library keeps its connection for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace quillet {
namespace {

constexpr int timeLimitMs = 45000;

class stderrLogView : public logView {
 public:
  QString text() const override { return {}; }
  void setText(const QString&) override {}
  void append(const QString& more) override {
    std::fprintf(stderr, "log: %s\n", qPrintable(more.trimmed()));
  }
};

class labNode : public bonjourHandlerClient {
 public:
  QString name;
  QString flags;
  QStringList found;  // "name|platform|version|flags@ip"
  QStringList gone;

  QString bonjourName() override { return name; }
  int32_t bonjourPort() override { return 3484; }
  QByteArray bonjourHelloPacket() override {
    return helloPacket::build(name, "linux", "5.0", flags).packet;
  }
  void bonjourPeerFound(const helloPacket& p, const QString& ip) override {
    const QString entry = p.name + '|' + p.platform + '|' + p.version + '|' + p.flags + '@' + ip;
    if (!found.contains(entry)) std::printf("found %s\n", qPrintable(entry));
    std::fflush(stdout);
    found << entry;
  }
  void bonjourPeerGone(const QString& n) override {
    std::printf("gone %s\n", qPrintable(n));
    std::fflush(stdout);
    gone << n;
  }
  // Nothing is known but what DNS-SD tells, so every instance is resolved.
  bool bonjourPeerAvailable(const QString&) override { return false; }
  int bonjourPeersAvailable() override { return 0; }
};

QString peerName(int role) { return QStringLiteral("lab peer %1").arg(role); }
QString flagsOf(int role) { return role == 2 ? QStringLiteral("s") : QString(); }
QString entry(int role, const QString& ip) {
  return peerName(role) + "|linux|5.0|" + flagsOf(role) + '@' + ip;
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
  using namespace quillet;
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  constexpr const char* usage =
      "usage: bonjourLabPeer 1|2 OTHER-ADDRESS MEETING-FOLDER, as that peer of a lab (tools/lab "
      "exec)\n";
  if (auto status = labToolUsage::check(argc, argv, usage)) return *status;
  const int role = args.size() == 4 ? args[1].toInt() : 0;
  if ((role != 1 && role != 2) || qEnvironmentVariable("QUILLET_LAB_PEER") != args[1] ||
      qEnvironmentVariable("QUILLET_LAB_ADDR").isEmpty())
    return labToolUsage::refuse("", usage);
  const int other = 3 - role;
  const QString otherAddress = args[2];
  const QDir meeting(args[3]);
  const QString ownAddress = qEnvironmentVariable("QUILLET_LAB_ADDR");

  stderrLogView view;
  logger log;
  log.logLevel = 6;
  log.myEditField = &view;
  theApp().theLog = &log;

  labNode node;
  node.name = peerName(role);
  node.flags = flagsOf(role);
  auto handler = std::make_unique<XJbonjourHandler>(node);
  if (!handler->browser() || !handler->registered) {
    std::printf("FAIL: no DNS-SD through this peer's daemon\n");
    return 1;
  }

  auto mark = [&](const char* what) { QFile(meeting.filePath(what)).open(QIODevice::WriteOnly); };
  auto marked = [&](const char* what) { return meeting.exists(what); };
  const QString ownEntry = entry(role, ownAddress);
  const QString otherEntry = entry(other, otherAddress);

  int result = 1;
  bool closed = false;
  QTimer step;
  QObject::connect(&step, &QTimer::timeout, [&] {
    const bool bothFound = node.found.contains(ownEntry) && node.found.contains(otherEntry);
    if (role == 1) {
      // Closing withdraws the registration while this client stays connected to its daemon.
      if (!closed && bothFound && marked("p2-found")) {
        handler->close();
        closed = true;
        std::printf("closed\n");
      }
      if (closed && marked("p2-saw-close")) result = 0;
    } else {
      if (bothFound && !marked("p2-found")) mark("p2-found");
      if (node.gone.contains(peerName(other))) {
        mark("p2-saw-close");
        result = 0;
      }
    }
    if (result == 0) app.quit();
  });
  step.start(100);
  QTimer::singleShot(timeLimitMs, &app, [&] {
    std::printf("FAIL: time is up; found %s; gone %s\n", qPrintable(node.found.join(", ")),
                qPrintable(node.gone.join(", ")));
    app.quit();
  });
  app.exec();
  handler.reset();
  theApp().theLog = nullptr;
  if (result == 0) std::printf("ok: peer %d\n", role);
  return result;
}
