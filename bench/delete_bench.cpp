// What deleting a whole office in the users window costs the program: a node (no listener, so
// nothing leaves) whose directory holds `names` users, its messenger, and the main window
// (offscreen) over the same directory, as the program has them when the users window's OK hands
// every name that is off to the messenger. Two colleagues are on through a server (so no mail
// to them leaves either) and stay; every other name goes.
//   delete_ms                 OK → the messenger has every name (the call returns)
//   delete_longest_slice_ms   the event loop's longest hold from OK until every deletion's mail
//                             is made and stored
//   delete_until_stored_ms    OK → every deletion's mail made and stored
//   mails, mail_recipients    the mails made, and the names they go to, all counted
//   rows_left                 the main window's rows afterwards (the own user and the two)
//
//   delete_bench [names]     (default: 10000, the list's limit)
//
// Prints one figure a line, "<name>: <value> <unit>". Target: every slice ≤ 50 ms, and the
// mails as many as the names deleted, each to the users who stay.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "benchSupport.h"
#include "core/ZQnetworking.h"
#include "directory/XJdestinationList.h"
#include "mainWindowBenchHost.h"
#include "mainwindow/WindowMain.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"
#include "transport/nodeFolderSupport.h"
#include "widgets/ListBoxSelectAllable.h"

using namespace quillet;

namespace {

const QString ownName = QStringLiteral("Ann Own");

double msOf(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int names = argc > 1 ? std::max(4, std::atoi(argv[1])) : 10000;
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  XJstuff::XJNinitializeNetworking(nullptr);
  noCipherClient ciphers;
  XJnode node(nodeParametersIn(ownName, work.path(), 1), &ciphers);
  XJdestinationList& users = *node.destinations;
  users.setDefault(true);
  list going;
  for (int i = 1; i < names - 2; ++i) {
    const QString name = QStringLiteral("User %1").arg(i, 5, 10, QLatin1Char('0'));
    users.addTCPIP(name, QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1), false, {},
                   QStringLiteral("5.0"), {}, true);
    going.append(name);
  }
  // On through a server: available, with no address of their own to send to.
  for (const char* colleague : {"Bob Stays", "Cy Stays"}) {
    users.addTCPIP(colleague, QString(), true, {}, QStringLiteral("5.0"), {}, false);
    users.changeDataNoRefreshSave(colleague, QStringLiteral("s"), QStringLiteral("Srv"), {});
  }
  ZQnetworking networking(work.path());
  XJmessengerServer messenger(work.path(), &node, nullptr, false, QString());
  messenger.networking = &networking;
  benchSupport::mainWindowBenchHost host(users, ownName);
  {
    WindowMain window(host);
    window.show();
    benchSupport::spinUntil([] { return false; }, 500);
    const int32_t before = messenger.messages->len();
    host.clock.start();
    qint64 askedAt = -1, returnedAt = -1;
    QTimer::singleShot(0, [&] {
      askedAt = host.clock.nsecsElapsed();
      messenger.sendControlMailToAllDeleteName(going);
      returnedAt = host.clock.nsecsElapsed();
    });
    const auto stored = [&] {
      return returnedAt >= 0 && messenger.messages->len() - before >= going.len();
    };
    const qint64 slice = benchSupport::longestTurnUntil(stored);
    const qint64 storedAt = host.clock.nsecsElapsed();
    benchSupport::figure("delete_ms", msOf(returnedAt - askedAt), "ms");
    benchSupport::figure("delete_longest_slice_ms", static_cast<double>(slice), "ms");
    benchSupport::figure("delete_until_stored_ms", msOf(storedAt - askedAt), "ms");
    QStringList keys;
    messenger.messages->keysAsStringList(keys);
    double recipients = 0;
    for (const QString& key : keys)
      if (auto m = messenger.messages->getM(key))
        recipients += m->getTo().split(u';', Qt::SkipEmptyParts).size();
    benchSupport::figure("mails", static_cast<double>(messenger.messages->len() - before), "");
    benchSupport::figure("mail_recipients", recipients, "");
    benchSupport::figure(
        "rows_left", static_cast<ListBoxSelectAllable*>(window.dests_lb)->topLevelItemCount(), "");
  }
  node.close();
  return 0;
}
