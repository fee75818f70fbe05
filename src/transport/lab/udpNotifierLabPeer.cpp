// One peer of the UDP hello/bye lab test, run inside a lab namespace (never on the host's
// network: the script that runs it makes the namespaces).
//
//   udpNotifierLabPeer listen PORT NAME ADDRESS SECONDS
//       Binds all interfaces of its namespace on PORT as "Listener" and waits up to SECONDS for
//       NAME's hello and then its bye from ADDRESS. Succeeds when NAME was learned available at
//       ADDRESS, pinged exactly once for all its hellos, and marked unavailable by its bye.
//   udpNotifierLabPeer announce PORT NAME BROADCAST COUNT
//       Binds all interfaces on PORT as NAME, broadcasts COUNT hellos to BROADCAST 200 ms
//       apart, then two byes. Succeeds when it learned nobody (its own datagrams come back).
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "directory/XJdestinationList.h"
#include "transport/UDPnotifier.h"
#include "transport/fakeTransportNode.h"
#include "transport/lab/labToolUsage.h"

using namespace quillet;

namespace {

int fail(const QString& why) {
  std::printf("FAIL: %s\n", qPrintable(why));
  return 1;
}

int listen(quint16 port, const QString& name, const QString& address, int seconds) {
  fakeTransportNode node;
  node.name = "Listener";
  UDPnotifier notifier(nullptr, node, QHostAddress::AnyIPv4, port, QHostAddress::LocalHost);
  if (!notifier.isBound()) return fail("cannot bind port " + QString::number(port));
  std::printf("listening on %u\n", port);
  std::fflush(stdout);
  bool heardHello = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto dest = node.list->getDestination(name);
    if (!dest) return;
    if (dest->TCPIPdest.available) heardHello = true;
    if (heardHello && !dest->TCPIPdest.available) QCoreApplication::exit(0);
  });
  poll.start(10);
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(2); });
  if (QCoreApplication::exec() != 0) return fail("no hello and bye from " + name + " in time");
  auto dest = node.list->getDestination(name);
  if (dest->TCPIPdest.ipAddr != address)
    return fail(name + " recorded at " + dest->TCPIPdest.ipAddr + ", not " + address);
  if (node.pings != QStringList{address})
    return fail("pings: " + node.pings.join(", ") + "; expected one to " + address);
  std::printf("ok: %s said hello and bye from %s, pinged once\n", qPrintable(name),
              qPrintable(address));
  return 0;
}

int announce(quint16 port, const QString& name, const QString& broadcast, int count) {
  fakeTransportNode node;
  node.name = name;
  UDPnotifier notifier(nullptr, node, QHostAddress::AnyIPv4, port, QHostAddress(broadcast));
  if (!notifier.isBound()) return fail("cannot bind port " + QString::number(port));
  int sent = 0;
  QTimer pace;
  QObject::connect(&pace, &QTimer::timeout, [&] {
    if (sent < count)
      notifier.sendHello();
    else if (sent < count + 2)
      notifier.sendGoodbye();
    else
      QCoreApplication::exit(0);
    ++sent;
  });
  pace.start(200);
  QCoreApplication::exec();
  if (node.list->len() != 0 || !node.pings.isEmpty())
    return fail("the announcer learned from its own datagrams");
  std::printf("ok: %s sent %d hellos and 2 byes to %s\n", qPrintable(name), count,
              qPrintable(broadcast));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  constexpr const char* usage =
      "usage: udpNotifierLabPeer listen PORT NAME ADDRESS SECONDS\n"
      "       udpNotifierLabPeer announce PORT NAME BROADCAST COUNT\n";
  if (auto status = labToolUsage::check(argc, argv, usage)) return *status;
  if (args.size() == 6 && args[1] == "listen")
    return listen(args[2].toUShort(), args[3], args[4], args[5].toInt());
  if (args.size() == 6 && args[1] == "announce")
    return announce(args[2].toUShort(), args[3], args[4], args[5].toInt());
  return labToolUsage::refuse("", usage);
}
