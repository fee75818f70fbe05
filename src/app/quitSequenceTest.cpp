// The quit sequence with a fake application, and the quit-options window itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/WindowQuitOptions.h"
#include "app/quitSequence.h"
#include "core/ZQprefs.h"
#include "core/testApplication.h"
#include "core/tickClock.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

struct manualClock : tickClock {
  int64_t now = 1000;
  int64_t ticks() const override { return now; }
};

// The application as the quit sequence sees it; `calls` records what was done, in order.
struct fakeQuitHost : quitHost {
  bool cancelled = false, background = false, archive = false, alt = false, well = false;
  bool attachmentsOK = true, node = true, udp = true, quittingNow = false;
  int32_t options = 1, optionsAnswer = 1, queue = 0, queueAfterBye = 0;
  QString folder;
  std::optional<QStringList> keep = QStringList();  // bundles of mail still to deliver
  QStringList calls;
  std::function<void()> whileAsking;  // runs while the attachments question is open

  bool userCancelled() override { return cancelled; }
  bool inBackground() override { return background; }
  bool archiveOnHangup() override { return archive; }
  int32_t quitOptions() override { return options; }
  bool useUDPscan() override { return udp; }
  void showPendingArrivals() override { calls << "showArrivals"; }
  void cmdTranscriptArchive(bool atQuit, bool askNote) override {
    calls << QString("archive %1 %2").arg(atQuit).arg(askNote);
  }
  bool attachWellVisible() override { return well; }
  bool confirmAttachments() override {
    calls << "attachments?";
    if (whileAsking) whileAsking();
    return attachmentsOK;
  }
  int32_t askQuitOptions() override {
    calls << "options?";
    return optionsAnswer;
  }
  bool altKeyDown() override { return alt; }
  void setQuitting() override {
    quittingNow = true;
    calls << "quitting";
  }
  void abortScan() override { calls << "abortScan"; }
  bool hasNode() override { return node; }
  void sendGoodBye(bool useUDP) override {
    calls << QString("bye %1").arg(useUDP);
    queue = queueAfterBye;
  }
  int32_t sendQueueCount() override { return queue; }
  void clearSendQueue(int32_t batch) override { calls << QString("clear %1").arg(batch); }
  void closeNode() override { calls << "closeNode"; }
  void closeServer() override { calls << "closeServer"; }
  void stopDetacher() override { calls << "stopDetacher"; }
  // With whether the attachments are still there.
  bool waitForDetacher(int32_t ms) override {
    calls << QString("waitDetacher %1 %2").arg(ms).arg(QDir(folder).exists());
    return true;
  }
  QString attachmentsFolder() override { return node ? folder : QString(); }
  std::optional<QStringList> bundlesStillToDeliver() override { return keep; }
  void endProgram() override { calls << "end"; }
  void closeWindows() override { calls << "closeWindows"; }
  void removeTranscriptOutOfView() override { calls << "removeOutOfView"; }
  // Where in `calls` each making of the waiting deletion mails came.
  void makeWaitingDeletionMails() override { deletionMailsAt << calls.size(); }
  QList<qsizetype> deletionMailsAt;
};

class quitSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    host.folder = dir.filePath("attachments");
    QDir().mkpath(host.folder + "/123f");
  }
  bool attachmentsLeft() const { return QDir(host.folder).exists(); }

  QTemporaryDir dir;
  fakeQuitHost host;
  manualClock clock;
};

TEST_F(quitSequenceTest, quitEndsCleanlyInOrder) {
  quitSequence quit(host, clock);
  host.archive = true;
  EXPECT_FALSE(quit.quitRequest(false));
  EXPECT_EQ(host.calls, QStringList({"showArrivals", "archive 1 1", "options?", "quitting",
                                     "stopDetacher", "abortScan", "bye 1", "clear 0", "closeServer",
                                     "closeNode", "stopDetacher", "waitDetacher 2500 1",
                                     "closeWindows", "removeOutOfView"}));
  EXPECT_FALSE(attachmentsLeft());
}

TEST_F(quitSequenceTest, bundlesOfMailStillToDeliverOutliveTheQuit) {
  // When the mail still to deliver cannot be read, nothing may go: any bundle could be its.
  struct row {
    std::optional<QStringList> keep;
    QStringList left;
  };
  const row rows[] = {{std::nullopt, {"123", "123f", "456"}},
                      {QStringList{host.folder + "/456"}, {"456"}}};
  for (const row& r : rows) {
    for (const char* name : {"/123", "/456"})
      ASSERT_TRUE(QFile(host.folder + name).open(QIODevice::WriteOnly));
    host.keep = r.keep;
    quitSequence quit(host, clock);
    EXPECT_FALSE(quit.quitRequest(true));
    EXPECT_EQ(QDir(host.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), r.left);
  }
}

TEST_F(quitSequenceTest, whenTheOptionsWindowIsAsked) {
  struct row {
    int32_t options;
    bool alt, skip, background, asked;
  };
  for (const row& r : {row{1, false, false, false, true}, row{2, false, false, false, false},
                       row{1, true, false, false, false}, row{1, false, true, false, false},
                       row{1, false, false, true, false}, row{0, false, false, false, false}}) {
    fakeQuitHost h;
    h.folder = host.folder;
    h.options = r.options;
    h.alt = r.alt;
    h.background = r.background;
    quitSequence quit(h, clock);
    EXPECT_FALSE(quit.quitRequest(r.skip));
    EXPECT_EQ(h.calls.contains("options?"), r.asked) << r.options << r.alt << r.skip;
    EXPECT_TRUE(h.quittingNow);
  }
}

TEST_F(quitSequenceTest, cancelledQuitsKeepTheProgramAndItsAttachments) {
  // The attachments warning comes first; its Cancel asks nothing more (the archive stays made).
  host.archive = true;
  host.well = true;
  host.attachmentsOK = false;
  quitSequence quit(host, clock);
  EXPECT_TRUE(quit.quitRequest(false));
  EXPECT_EQ(host.calls, QStringList({"showArrivals", "archive 1 1", "attachments?"}));
  EXPECT_TRUE(attachmentsLeft());

  // Cancel and Just Hide in the options window: still running, attachments kept.
  for (int32_t answer : {WindowQuitOptions::cancelAnswer, WindowQuitOptions::hideAnswer}) {
    fakeQuitHost h;
    h.folder = host.folder;
    h.well = true;
    h.optionsAnswer = answer;
    quitSequence q(h, clock);
    EXPECT_TRUE(q.quitRequest(false));
    EXPECT_FALSE(h.quittingNow);
    EXPECT_FALSE(h.calls.contains("bye 1"));
    EXPECT_TRUE(attachmentsLeft());
  }
}

TEST_F(quitSequenceTest, aQuitBySignalAsksNothingAndKeepsTheReceivedAttachments) {
  host.archive = true;
  host.well = true;
  host.attachmentsOK = false;  // would cancel, were it asked
  quitSequence quit(host, clock);
  EXPECT_FALSE(quit.quitBySignal());
  EXPECT_EQ(host.calls,
            QStringList({"showArrivals", "archive 1 0", "quitting", "stopDetacher", "abortScan",
                         "bye 1", "clear 0", "closeServer", "closeNode", "stopDetacher",
                         "waitDetacher 2500 1", "closeWindows", "removeOutOfView"}));
  EXPECT_TRUE(QDir(host.folder + "/123f").exists());
  EXPECT_FALSE(quit.quitBySignal());  // a second signal: nothing more
  EXPECT_EQ(host.calls.count("bye 1"), 1);
}

TEST_F(quitSequenceTest, aSignalWhileAQuitAsksEndsTheProgramWithoutTheAnswer) {
  host.well = true;
  host.attachmentsOK = true;
  quitSequence quit(host, clock);
  host.whileAsking = [&] { EXPECT_FALSE(quit.quitBySignal()); };
  EXPECT_TRUE(quit.quitRequest(false));  // handled: the signal's quit is through
  EXPECT_FALSE(host.calls.contains("options?"));
  EXPECT_EQ(host.calls.count("bye 1"), 1);
  EXPECT_EQ(host.calls.count("closeServer"), 1);
  EXPECT_TRUE(attachmentsLeft());
}

// Deletions whose mail waits for a later turn live in memory only: every quit that goes ahead
// makes them once it is certain, before the good-bye that they may leave with; a cancelled quit
// leaves them to their turns.
TEST_F(quitSequenceTest, aQuitMakesTheDeletionMailsStillWaitingBeforeTheGoodBye) {
  struct row {
    const char* what;
    bool bySignal, cancel;
  };
  for (const row& r : {row{"the Quit item", false, false}, row{"an end signal", true, false},
                       row{"a cancelled quit", false, true}}) {
    SCOPED_TRACE(r.what);
    fakeQuitHost h;
    h.folder = host.folder;
    h.well = true;
    h.attachmentsOK = !r.cancel;
    quitSequence quit(h, clock);
    EXPECT_EQ(r.bySignal ? quit.quitBySignal() : quit.quitRequest(true), r.cancel);
    if (r.cancel) {
      EXPECT_TRUE(h.deletionMailsAt.isEmpty());
      continue;
    }
    ASSERT_EQ(h.deletionMailsAt.size(), 1);
    const QStringList before = h.calls.mid(0, h.deletionMailsAt[0]);
    EXPECT_TRUE(before.contains("quitting"));
    EXPECT_FALSE(before.contains("bye 1"));
  }
}

TEST_F(quitSequenceTest, cancelledFirstRunEndsWithoutANode) {
  host.cancelled = true;
  host.node = false;
  quitSequence quit(host, clock);
  EXPECT_FALSE(quit.quitRequest(false));
  EXPECT_EQ(host.calls, QStringList({"closeServer", "stopDetacher", "waitDetacher 0 1",
                                     "closeWindows", "removeOutOfView"}));
}

TEST_F(quitSequenceTest, goodByeSendsGetAtMostTwoAndAHalfSeconds) {
  // The queue empties: the timer ends the program at its next look.
  {
    fakeQuitHost h;
    h.folder = host.folder;
    h.options = 2;
    h.udp = false;
    h.queueAfterBye = 2;
    quitSequence quit(h, clock);
    EXPECT_TRUE(quit.quitRequest(false));
    EXPECT_TRUE(h.quittingNow);
    ASSERT_NE(quit.theQuitTimer(), nullptr);
    EXPECT_EQ(quit.theQuitTimer()->interval(), 33);
    QTest::qWait(80);
    EXPECT_FALSE(h.calls.contains("end"));  // still waiting
    h.queue = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("end"); }, kOutcomeWaitMs));
    EXPECT_EQ(h.calls.mid(h.calls.indexOf("clear 0")),
              QStringList({"clear 0", "closeServer", "closeNode", "stopDetacher",
                           "waitDetacher 2500 1", "closeWindows", "removeOutOfView", "end"}));
    EXPECT_FALSE(attachmentsLeft());
  }
  // A peer that never answers: the end comes once 150 ticks have passed, and unpacking, asked to
  // stop at the start, gets no further wait.
  QDir().mkpath(host.folder);
  host.options = 2;
  host.queueAfterBye = 1;
  quitSequence quit(host, clock);
  EXPECT_TRUE(quit.quitRequest(false));
  clock.now += 150;
  QTest::qWait(80);
  EXPECT_FALSE(host.calls.contains("end"));
  clock.now += 1;
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.calls.contains("end"); }, kOutcomeWaitMs));
  EXPECT_EQ(host.calls.count("end"), 1);
  EXPECT_EQ(host.calls.indexOf("stopDetacher"), host.calls.indexOf("quitting") + 1);
  EXPECT_TRUE(host.calls.contains("waitDetacher 0 1"));
  QTest::qWait(80);
  EXPECT_EQ(host.calls.count("closeServer"), 1);
}

// An archive that ends on a later turn of the event loop, as a long transcript's does.
struct laterArchiveHost : fakeQuitHost {
  archiveDone done;
  void archiveTranscriptThen(bool atQuit, bool askNote, archiveDone then) override {
    cmdTranscriptArchive(atQuit, askNote);
    done = std::move(then);
  }
  // Ends the archive on the next turn.
  void finish(const QString& failure) {
    QTimer::singleShot(0, [this, failure] {
      if (auto then = std::exchange(done, nullptr)) then(failure);
    });
  }
  void setClosing(bool on) override { calls << QString("closing %1").arg(on); }
  bool keepTranscriptForNextStart() override {
    calls << "keepTranscript";
    return true;
  }
  void removeAlertConversations() override { calls << "removeConversations"; }
  // Where in `calls` the archive was last told that nobody answers; -1 before.
  void stopAsking() override { stoppedAskingAt = calls.size(); }
  qsizetype stoppedAskingAt = -1;
};

// The quit waits for its archive, refusing arrivals from its start; a further request or signal
// meanwhile starts no second one (a signal has the quit go on without questions), and once the
// archive ends the quit ends the program by itself.
TEST_F(quitSequenceTest, theQuitGoesOnFromAnArchiveThatEndsLater) {
  laterArchiveHost h;
  h.folder = host.folder;
  h.archive = true;
  quitSequence quit(h, clock);
  EXPECT_TRUE(quit.quitRequest(false));
  EXPECT_EQ(h.calls, QStringList({"showArrivals", "closing 1", "archive 1 1"}));
  EXPECT_TRUE(quit.quitRequest(false));
  EXPECT_TRUE(quit.quitBySignal());
  EXPECT_EQ(h.calls.size(), 3);
  EXPECT_FALSE(h.quittingNow);
  h.finish(QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("end"); }, kOutcomeWaitMs));
  EXPECT_FALSE(h.calls.contains("options?"));
  EXPECT_EQ(h.calls.mid(3, 2), QStringList({"quitting", "stopDetacher"}));
  EXPECT_EQ(h.calls.mid(h.calls.size() - 3),
            QStringList({"closeWindows", "removeOutOfView", "end"}));
  EXPECT_TRUE(attachmentsLeft());  // the signal's quit keeps them
  EXPECT_EQ(h.calls.count("end"), 1);
}

// An archive that could not be stored leaves the transcript's text for the next start; one the
// person cancels the quit after lets arrivals in again.
TEST_F(quitSequenceTest, aFailedArchiveKeepsTheTranscriptAndACancelledQuitTakesArrivals) {
  {
    laterArchiveHost h;
    h.folder = host.folder;
    h.archive = true;
    h.options = 2;
    quitSequence quit(h, clock);
    EXPECT_TRUE(quit.quitRequest(false));
    h.finish(QStringLiteral("No space left on device"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("end"); }, kOutcomeWaitMs));
    EXPECT_FALSE(h.calls.contains("removeOutOfView"));
    EXPECT_EQ(h.calls.mid(h.calls.size() - 4),
              QStringList({"closeWindows", "keepTranscript", "removeConversations", "end"}));
  }
  laterArchiveHost h;
  h.folder = host.folder;
  h.archive = true;
  h.optionsAnswer = WindowQuitOptions::cancelAnswer;
  quitSequence quit(h, clock);
  EXPECT_TRUE(quit.quitRequest(false));
  h.finish(QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("closing 0"); }, kOutcomeWaitMs));
  EXPECT_EQ(h.calls,
            QStringList({"showArrivals", "closing 1", "archive 1 1", "options?", "closing 0"}));
  EXPECT_FALSE(h.quittingNow);
  // The next quit archives again.
  EXPECT_TRUE(quit.quitRequest(false));
  EXPECT_EQ(h.calls.count("archive 1 1"), 2);
}

// An end signal while an archive waits on its note, the quit's own or one before it: the archive
// is told that nobody answers before the quit's archive is asked for (it would wait its turn
// behind the note), and the quit ends by itself once the archives end.
TEST_F(quitSequenceTest, anEndSignalHasTheArchiveAskNothingBeforeTheQuitWaitsOnIt) {
  for (const bool quitFirst : {false, true}) {
    SCOPED_TRACE(quitFirst ? "the quit's own note" : "a note before the quit");
    laterArchiveHost h;
    h.folder = host.folder;
    h.archive = true;
    quitSequence quit(h, clock);
    if (quitFirst) {
      EXPECT_TRUE(quit.quitRequest(false));
    }
    const qsizetype before = h.calls.size();
    EXPECT_TRUE(quit.quitBySignal());
    EXPECT_EQ(h.stoppedAskingAt, before);
    EXPECT_EQ(h.calls.count("archive 1 0") + h.calls.count("archive 1 1"), 1);
    h.finish(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("end"); }, kOutcomeWaitMs));
    EXPECT_FALSE(h.calls.contains("options?"));
    EXPECT_TRUE(h.calls.contains("removeOutOfView"));
  }
}

// Cancelling the attachments question after the quit's archive lets arrivals in again: the
// program goes on as it was.
TEST_F(quitSequenceTest, cancellingTheAttachmentsQuestionTakesArrivalsAgain) {
  laterArchiveHost h;
  h.folder = host.folder;
  h.archive = true;
  h.well = true;
  h.attachmentsOK = false;
  quitSequence quit(h, clock);
  EXPECT_TRUE(quit.quitRequest(false));
  h.finish(QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("attachments?"); }, kOutcomeWaitMs));
  EXPECT_EQ(h.calls,
            QStringList({"showArrivals", "closing 1", "archive 1 1", "attachments?", "closing 0"}));
  EXPECT_FALSE(h.quittingNow);
}

// A quit the person cancelled after its archive failed leaves the reason behind: the next quit,
// with archiving now off, by the menu or by a signal, ends as one without a failed archive does
// (the transcript's file goes) instead of keeping the transcript for that old failure.
TEST_F(quitSequenceTest, aFailedArchivesReasonIsForgottenByTheNextQuit) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "by a signal" : "by the menu");
    laterArchiveHost h;
    h.folder = host.folder;
    h.archive = true;
    h.optionsAnswer = WindowQuitOptions::cancelAnswer;
    quitSequence quit(h, clock);
    EXPECT_TRUE(quit.quitRequest(false));
    h.finish(QStringLiteral("No space left on device"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.calls.contains("closing 0"); }, kOutcomeWaitMs));
    h.archive = false;
    h.optionsAnswer = WindowQuitOptions::quitAnswer;
    EXPECT_FALSE(bySignal ? quit.quitBySignal() : quit.quitRequest(false));
    EXPECT_TRUE(h.calls.contains("removeOutOfView"));
    EXPECT_FALSE(h.calls.contains("keepTranscript"));
  }
}

class quitOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    prefs = std::make_unique<ZQprefs>(dir.path());
  }
  int32_t stored() { return prefs->get("quitOptions").toInt(); }

  QTemporaryDir dir;
  std::unique_ptr<ZQprefs> prefs;
  int hides = 0;
};

TEST_F(quitOptionsTest, answers) {
  struct row {
    const char* what;
    std::function<void(WindowQuitOptions&)> act;
    int32_t answer, storedAfter, hidesAfter;
  };
  const std::vector<row> rows = {
      {"Return", [](WindowQuitOptions& w) { QTest::keyClick(&w, Qt::Key_Return); }, 1, 1, 0},
      {"Escape", [](WindowQuitOptions& w) { QTest::keyClick(&w, Qt::Key_Escape); }, 0, 1, 0},
      {"ticked Cancel",
       [](WindowQuitOptions& w) {
         w.dontAsk_chk->click();
         w.cancel_but->click();
       },
       0, 1, 0},
      {"Just Hide", [](WindowQuitOptions& w) { w.justHide_but->click(); }, 2, 1, 1},
      {"ticked Quit",
       [](WindowQuitOptions& w) {
         w.dontAsk_chk->click();
         EXPECT_FALSE(w.justHide_but->isEnabled());
         w.dontAsk_chk->click();
         EXPECT_TRUE(w.justHide_but->isEnabled());
         w.dontAsk_chk->click();
         w.Quit_but->click();
       },
       1, 2, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    hides = 0;
    WindowQuitOptions window(*prefs, [this] { ++hides; });
    EXPECT_EQ(window.windowTitle(), "Confirm Quit");
    whenModalShows([&](QWidget*) { r.act(window); });
    EXPECT_EQ(window.init(), r.answer);
    EXPECT_EQ(stored(), r.storedAfter);
    EXPECT_EQ(hides, r.hidesAfter);
  }
}

TEST_F(quitOptionsTest, unansweredItQuitsByItself) {
  WindowQuitOptions window(*prefs, [] {});
  EXPECT_EQ(window.Timer1->interval(), 15000);
  EXPECT_TRUE(window.Timer1->isSingleShot());
  window.dontAsk_chk->setChecked(true);  // honoured as for the Quit button
  window.Timer1->start(20);
  QElapsedTimer waited;
  waited.start();
  EXPECT_EQ(window.init(), WindowQuitOptions::quitAnswer);
  EXPECT_LT(waited.elapsed(), 5000);
  EXPECT_EQ(stored(), 2);
}

}  // namespace
}  // namespace quillet
