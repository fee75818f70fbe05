// How fast the archive is over a large store: 100,000 received transcripts of 0.3 to 4 KB in ten
// folders of the user's and the Trash (archiveSeeder), written into a temporary folder, then
// the archive window (offscreen) over them, each figure beside a baseline of the same run:
//
//   search_pass_s      a full Find pass from "In" for a text no transcript holds, letter case
//                      ignored; baseline_grep_s: `grep -rliF` of the same text over the message
//                      files (after one untimed grep, so that both find the files cached alike)
//   longest_slice_ms   the longest the event loop waited for a turn during that pass
//   load_all_s         opening "All" from a cold envelope cache; baseline_load_s: walking the
//                      envelope store from a cold cache and inserting as many rows into a bare
//                      QTreeWidget
//   trash_10k_s        moving 10,000 selected rows of "All" to the Trash; baseline_write_10k_s:
//                      writing 10,000 envelopes into the envelope store
//
//   archive_bench [transcripts] [folder]     (defaults: 100000, a new temporary folder)
//
// Prints one figure a line, "<name>: <value> <unit>", then each target's ratio. Targets:
// search_pass_s at most 2 x baseline_grep_s; longest_slice_ms at most 50; load_all_s at most
// 2 x baseline_load_s; trash_10k_s at most 2 x baseline_write_10k_s. Build it in Release.
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "archive/WindowArchives.h"
#include "archive/ZQfolders.h"
#include "archive/archiveHost.h"
#include "archive/findState.h"
#include "archive/lab/archiveSeeder.h"
#include "benchSupport.h"
#include "core/ZQprefs.h"
#include "core/dateUtilities.h"
#include "messages/XJenvelopeIterator.h"
#include "messages/messagesTestSupport.h"
#include "widgets/messageList.h"
#include "widgets/messageListTestSupport.h"

using namespace quillet;
using benchSupport::figure;

namespace {

class benchHost : public archiveHost {
 public:
  void resetIdle() override {}
  QString userName() override { return QStringLiteral("alpha"); }
  bool quitting() override { return false; }
  QPixmap picture(const QString&) override { return QPixmap(); }
};

double seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

void ratio(const char* name, double value, double baseline, double target) {
  const double r = baseline > 0 ? value / baseline : 0;
  std::printf("%s: %.2f x (target at most %.1f x) %s\n", name, r, target,
              r <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList args = application.arguments();
  const int32_t count = args.size() > 1 ? args[1].toInt() : 100000;
  QTemporaryDir temporary;
  const QString folder = args.size() > 2 ? args[2] : temporary.path();
  testRecordsFactory records;

  QElapsedTimer clock;
  clock.start();
  archiveSeeder seeder(folder, count, 10, dateUtilities::nowTotalSeconds() - 3600);
  const archiveSeeder::outcome seeded = seeder.seed(QString(), 4);
  if (!seeded.error.isEmpty()) {
    std::fprintf(stderr, "seeding: %s\n", qPrintable(seeded.error));
    return 1;
  }
  std::printf("seeded %d transcripts (%.1f MB of text) in %.1f s\n", count,
              double(seeded.bytes) / 1e6, seconds(clock));

  ZQprefs prefs(folder);
  preferences winStates(folder, nullptr, QStringLiteral("window states"), QStringLiteral("prefs"),
                        QString());
  ZQfolders folders(folder);
  fakeListMessenger messenger(folder);
  benchHost host;
  WindowArchives window(host, prefs, winStates, folders, messenger);
  window.keyboardModifiers = [] { return Qt::NoModifier; };
  window.beep = [] {};

  // ---- search: grep, then one pass of Find from "In"
  const QString absent = QStringLiteral("Zq7Absent");
  const QStringList grepArgs = {QStringLiteral("-rliF"), absent,
                                folder + QStringLiteral("/messages")};
  QProcess::execute(QStringLiteral("grep"), grepArgs);
  clock.restart();
  QProcess::execute(QStringLiteral("grep"), grepArgs);
  const double grepTime = seconds(clock);

  window.cmdLoadFolder(QStringLiteral("In"));
  findState search(absent, window);
  QElapsedTimer turn;
  qint64 longestNs = 0;
  QTimer loopTurns;
  loopTurns.setInterval(0);
  QObject::connect(&loopTurns, &QTimer::timeout, [&] {
    longestNs = std::max(longestNs, turn.nsecsElapsed());
    turn.restart();
  });
  loopTurns.start();
  QCoreApplication::processEvents();
  turn.start();
  clock.restart();
  const bool found = search.find(1);
  const double searchTime = seconds(clock);
  longestNs = std::max(longestNs, turn.nsecsElapsed());
  loopTurns.stop();
  if (found) std::fprintf(stderr, "the absent text was found\n");
  figure("search_pass_s", searchTime, "s");
  figure("baseline_grep_s", grepTime, "s");
  figure("longest_slice_ms", double(longestNs) / 1e6, "ms");
  std::printf("rows_walked: %lld\n", static_cast<long long>(search.steps));

  // ---- opening "All", from a cold envelope cache both times
  messenger.envelopes.clearCache();
  clock.restart();
  int64_t rows = 0;
  {
    QTreeWidget bare;
    bare.setColumnCount(5);
    QList<QTreeWidgetItem*> items;
    XJenvelopeIterator walk(messenger.envelopes);
    std::shared_ptr<XJenvelope> envelope;
    while (walk.nextEnvelope(envelope)) {
      if (!envelope || envelope->folderID == ZQfolders::kTrash) continue;
      auto* item = new QTreeWidgetItem;
      item->setText(0, envelope->who);
      item->setText(1, QString::number(envelope->date, 'f', 0));
      item->setText(2, envelope->subject);
      item->setText(3, envelope->id);
      items.append(item);
    }
    bare.addTopLevelItems(items);
    rows = items.size();
  }
  const double baselineLoad = seconds(clock);
  messenger.envelopes.clearCache();
  clock.restart();
  window.cmdLoadFolder(QStringLiteral("All"));
  const double loadTime = seconds(clock);
  figure("load_all_s", loadTime, "s");
  figure("baseline_load_s", baselineLoad, "s");
  std::printf("rows_loaded: %d (baseline %lld)\n", window.message_lb->rowCount(),
              static_cast<long long>(rows));

  // ---- 10,000 rows spread over "All" to the Trash, and as many envelopes written
  messageList& list = *window.message_lb;
  const int32_t moved = std::min<int32_t>(10000, list.rowCount());
  const int32_t stride = std::max<int32_t>(1, list.rowCount() / std::max(moved, 1));
  QItemSelection chosen;
  QStringList chosenIDs;
  for (int32_t k = 0; k < moved; ++k) {
    const int32_t row = k * stride;
    const QModelIndex first = list.model()->index(row, 0);
    const QModelIndex last = list.model()->index(row, list.columnCount() - 1);
    chosen.select(first, last);
    chosenIDs << list.getRowMessageID(row);
  }
  clock.restart();
  for (const QString& id : chosenIDs) messenger.envelopes.set(id, messenger.envelopes.get(id));
  const double baselineWrite = seconds(clock);
  list.selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
  clock.restart();
  window.cmdDelete();
  const double trashTime = seconds(clock);
  figure("trash_10k_s", trashTime, "s");
  figure("baseline_write_10k_s", baselineWrite, "s");
  std::printf("rows_left: %d\n", list.rowCount());

  ratio("search_pass_s/baseline_grep_s", searchTime, grepTime, 2);
  std::printf("longest_slice_ms: target at most 50 %s\n",
              double(longestNs) / 1e6 <= 50 ? "met" : "MISSED");
  ratio("load_all_s/baseline_load_s", loadTime, baselineLoad, 2);
  ratio("trash_10k_s/baseline_write_10k_s", trashTime, baselineWrite, 2);
  return 0;
}
