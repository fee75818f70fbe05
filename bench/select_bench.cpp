// What choosing a whole office costs the program: the main window (offscreen) over a directory of
// the most names a list holds, the own one among them, with a host that takes the message as the
// program's message road does ("queued" is the moment the host has it). Step by step, each asked
// on a turn of the event loop of its own, as a person or the network asks it:
//   select_all      Edit > Select All in the list;
//   return          then Return, which sends to everybody selected;
//   list_merged     a server's list merged into the directory while everybody is selected;
//   next_arrival    what an arriving message does to the list: clears it, selects its sender;
//   groups          the groups pop-up's first group (every other name), then its second (the
//                   others): the most scattered selection there is, replaced by another;
//   select_all_scattered  Edit > Select All over that;
//   typed           Ctrl+A and Return typed in one go (the Return waits for the Select All).
//
//   select_bench [names]     (default: 10000, the list's limit)
//
// Prints one figure a line, "<name>: <value> <unit>": for each step S, S_ms (asked → done) and
// S_longest_slice_ms (the event loop's longest hold from the asking until the loop is idle again);
// return_to_queued_ms (the Return key's event posted → the host has the message),
// typed_return_to_queued_ms (the same, the Return posted together with the Select All), and
// recipients (the message's recipients: the names less the own one). The baseline of the same run,
// a bare QTreeWidget of as many rows beside the window: baseline_select_all_ms (Qt's own Select
// All, one range, and the selected rows read back) and baseline_refill_ms (every row taken out and
// made anew with its name, as a merged list makes the window's rows). Targets: every longest slice
// ≤ 50 ms; return_to_queued_ms and typed_return_to_queued_ms ≤ 1,000.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "benchSupport.h"
#include "directory/XJdestinationList.h"
#include "directory/XJnodeIdentity.h"
#include "mainWindowBenchHost.h"
#include "mainwindow/WindowMain.h"
#include "widgets/ListBoxSelectAllable.h"

using namespace quillet;

namespace {

const QString ownName = QStringLiteral("Ann Own");

class ownIdentity : public XJnodeIdentity {
 public:
  QString getMyname() override { return ownName; }
  QString getVersion() override { return QStringLiteral("5.0"); }
};

// The directory of `names` users, the own one among them, and the most scattered groups there
// are in the host's store: every other name, and the others.
struct office {
  explicit office(int names)
      : users(folder.filePath(QStringLiteral("users")), folder.filePath(QStringLiteral("deleted")),
              folder.filePath(QStringLiteral("notes")), &identity),
        host(users, ownName) {
    users.setDefault(true);
    for (int i = 1; i < names; ++i)
      users.addTCPIP(QStringLiteral("User %1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1), i % 3 != 0, {},
                     QStringLiteral("5.0"), {}, true);
    QStringList everyOther, others;
    for (int i = 1; i < names; ++i)
      (i % 2 == 0 ? everyOther : others)
          << QStringLiteral("User %1").arg(i, 5, 10, QLatin1Char('0'));
    host.groups().set(QStringLiteral("Every other"), everyOther.join(u';'));
    host.groups().set(QStringLiteral("The others"), others.join(u';'));
  }

  QTemporaryDir folder;
  ownIdentity identity;
  XJdestinationList users;
  benchSupport::mainWindowBenchHost host;
};

double msOf(qint64 nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// Asks `ask` on a turn of the event loop of its own and turns the loop until it is done and idle;
// prints S_ms and S_longest_slice_ms.
void step(const char* name, QElapsedTimer& clock, const std::function<void()>& ask) {
  qint64 askedAt = -1, doneAt = -1;
  QTimer::singleShot(0, [&] {
    askedAt = clock.nsecsElapsed();
    ask();
    doneAt = clock.nsecsElapsed();
  });
  const qint64 slice = benchSupport::longestTurnUntil([&] { return doneAt >= 0; });
  benchSupport::figure(qPrintable(QStringLiteral("%1_ms").arg(name)), msOf(doneAt - askedAt), "ms");
  benchSupport::figure(qPrintable(QStringLiteral("%1_longest_slice_ms").arg(name)),
                       static_cast<double>(slice), "ms");
}

// The Return key, posted to `list` now; the event loop turns until the host has the message.
// Prints PREFIX_return_to_queued_ms, and PREFIX_longest_slice_ms for the turns since.
void returnUntilQueued(const char* prefix, benchSupport::mainWindowBenchHost& host, QWidget* list) {
  host.queuedAt = -1;
  const qint64 returnAt = host.clock.nsecsElapsed();
  QCoreApplication::postEvent(
      list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
  const qint64 slice = benchSupport::longestTurnUntil([&] { return host.queuedAt >= 0; });
  benchSupport::figure(qPrintable(QStringLiteral("%1return_to_queued_ms").arg(prefix)),
                       msOf(host.queuedAt - returnAt), "ms");
  benchSupport::figure(qPrintable(QStringLiteral("%1return_longest_slice_ms").arg(prefix)),
                       static_cast<double>(slice), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int names = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
  office made(names);
  benchSupport::mainWindowBenchHost& host = made.host;
  WindowMain window(host);
  window.show();
  window.setReturnKeySends(true);
  benchSupport::spinUntil([] { return false; }, 500);
  auto* list = static_cast<ListBoxSelectAllable*>(window.dests_lb);
  list->setFocus();
  const auto compose = [&] {
    window.outBox->setPlainText(QStringLiteral("The meeting moves to room 4."));
  };
  const auto expectSelected = [&](const char* after, qsizetype count) {
    const qsizetype selected = window.recipients().selectedNames().size();
    if (selected != count)
      std::fprintf(stderr, "after %s: %lld rows selected, not %lld\n", after, (long long)selected,
                   (long long)count);
  };
  // Edit > Select All with the list in front, as the menu hands it on.
  const auto selectAll = [&] { list->menuHandler(QStringLiteral("EditSelectAll")); };
  host.clock.start();

  compose();
  step("select_all", host.clock, selectAll);
  expectSelected("Select All", names - 1);
  returnUntilQueued("", host, list);
  benchSupport::figure("recipients", host.recipients, "");
  step("list_merged", host.clock, [&] { host.destinations()->refreshStatusClients(QString()); });
  expectSelected("the merge", names - 1);
  step("next_arrival", host.clock, [&] {
    window.clearAllSelections();
    window.selectDest(QStringLiteral("User 00001"));
  });
  expectSelected("the arrival", 1);
  step("groups", host.clock, [&] {
    window.recipients().selectGroupByKey(1);
    QTimer::singleShot(0, [&] { window.recipients().selectGroupByKey(2); });
  });
  expectSelected("the groups", names / 2);
  step("select_all_scattered", host.clock, selectAll);
  expectSelected("Select All", names - 1);

  window.clearAllSelections();
  compose();
  QTimer::singleShot(0, list, selectAll);
  returnUntilQueued("typed_", host, list);

  QTreeWidget bare;
  bare.setSelectionMode(QAbstractItemView::ExtendedSelection);
  bare.show();
  const auto refill = [&] {
    bare.clear();
    for (int i = 0; i < names; ++i)
      bare.addTopLevelItem(new QTreeWidgetItem(
          QStringList{QStringLiteral("User %1").arg(i, 5, 10, QLatin1Char('0'))}));
  };
  refill();
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  bare.selectAll();
  if (bare.selectedItems().size() != names) std::fprintf(stderr, "the bare list's Select All\n");
  benchSupport::figure("baseline_select_all_ms", msOf(timer.nsecsElapsed()), "ms");
  QCoreApplication::processEvents();
  timer.start();
  refill();
  benchSupport::figure("baseline_refill_ms", msOf(timer.nsecsElapsed()), "ms");
  return 0;
}
