// After a bug, until the program's end: what arrives is turned away, so that its sender keeps it,
// and the transcript is archived as a quit would archive it, just before the end.
#include <gtest/gtest.h>

#include <QTest>

#include "app/QuilletMessenger.h"
#include "app/ZQhidingHandler.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appTestSupport.h"
#include "app/messageRoad.h"
#include "app/threadPeer.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/exceptions.h"
#include "core/testApplication.h"
#include "core/testReports.h"
#include "core/userIdentity.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/mainWindowParts.h"
#include "messages/XJenvelope.h"
#include "transport/XJnode.h"

namespace quillet {
namespace {

// The program's own main window, and an internal-error window that stays open (the event loop
// running, as in its own) while `whileShown` runs.
struct reportingPlatform : appTests::platformWithWindow {
  void showInternalError(const QString& report) override {
    fakePlatform::showInternalError(report);
    if (whileShown) whileShown();
  }
  std::function<void()> whileShown;
};

// A started program with a line in its transcript and "archiveOnHangup" on, optionally with a
// lock password. The reporter's end is recorded with what the archive held at that moment.
struct programWithBug {
  explicit programWithBug(bool password) {
    platform.seedNetworking();
    {
      ZQnetworking networking(platform.dataFolderPath());
      networking.set("useEncryption", false);  // the peer below sends plain
      networking.save();
    }
    platform.seedIdentity("alpha", [password](userIdentity& identity) {
      if (!password) return;
      identity.setPassword("secret");
      identity.set("usePassword", true);
    });
    platform.unlockAnswer = [this] { return rightPassword; };
    betaStuff::hooks().quit = [this] {
      ++ends;
      archivedAtEnd = archivedTexts();
    };
    a = std::make_unique<app>(platform);
    started = a->Event_Open();
    if (!started) return;
    a->prefs->set("archiveOnHangup", true);
    platform.main->addMessageTextToTranscript("gamma", "see you tomorrow", QString(), list(), 0);
  }
  ~programWithBug() {
    // Alert windows of an arrival that was wrongly taken go while their settings are there.
    if (a && a->road) a->road->road.closeAllAlerts(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    a.reset();
  }

  // The texts of the archived messages in "In".
  QStringList archivedTexts() {
    QStringList texts;
    auto walk = a->messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> stored;
    while (walk->nextEnvelope(stored)) {
      auto message = a->messenger->messages->getM(stored->id);
      if (stored->folderID == 1 && message) texts << message->get("text").toString();
    }
    return texts;
  }

  // Sends an alert from "ann" over the network and gives the answer, the loop running meanwhile.
  QByteArray arrival(const QString& text) {
    XJmessage message("msg", messageOrigin{"linux", "5.0", "", "ann"}, "alpha");
    message.set("id", QString::number(++ids));
    message.set("orig", "ann");
    message.set("ZQtype", "alert");
    message.set("text", text);
    threadPeer ann(appTests::loopbackAddress, a->node->port, wireOf(message));
    if (!QTest::qWaitFor([&] { return ann.answered.load(); }, kOutcomeWaitMs)) return "no answer";
    return ann.reply;
  }

  QString transcript() { return platform.main->transcript().plainText(); }

  testReports reports;  // first: the program puts its own hooks over these, and back
  reportingPlatform platform;
  std::unique_ptr<app> a;
  bool started = false;
  bool rightPassword = false;  // what the unlock prompt is answered with
  int ends = 0;
  QStringList archivedAtEnd;
  int ids = 7000;
};

TEST(appAfterBug, whileTheReportIsOpenArrivalsAreRefusedAndTheTranscriptIsArchivedBeforeTheEnd) {
  programWithBug s(false);
  ASSERT_TRUE(s.started);
  QByteArray during;
  int endsDuring = -1;
  s.platform.whileShown = [&] {
    during = s.arrival("are you there?");
    endsDuring = s.ends;
  };
  EXPECT_TRUE(s.a->Event_UnhandledException(NilObjectException("no envelope")));
  EXPECT_TRUE(during.startsWith("- internal error")) << during.toStdString();
  EXPECT_EQ(endsDuring, 0);
  // And so on until the end.
  const QByteArray after = s.arrival("still there?");
  EXPECT_TRUE(after.startsWith("- internal error")) << after.toStdString();
  QTest::qWait(100);
  EXPECT_FALSE(s.transcript().contains("there?")) << s.transcript().toStdString();

  // Archived before the end, as the quit would; once, and without what was turned away.
  EXPECT_EQ(s.ends, 1);
  ASSERT_EQ(s.archivedAtEnd.size(), 1);
  EXPECT_TRUE(s.archivedAtEnd[0].contains("see you tomorrow"));
  EXPECT_FALSE(s.archivedAtEnd[0].contains("there?"));
}

// Locked, the report and the end wait for the password, a whole night perhaps: arrivals are
// turned away all that time, and the transcript is archived once the report has been seen.
TEST(appAfterBug, whileLockedArrivalsAreRefusedAndTheArchiveWaitsWithTheEnd) {
  programWithBug s(true);
  ASSERT_TRUE(s.started);
  s.a->menuHandlers->_appHideLock_Action();
  ASSERT_GE(s.a->myHidingHandler->hideState, ZQhidingHandler::locked);
  EXPECT_TRUE(s.a->Event_UnhandledException(NilObjectException("no envelope")));
  const QByteArray reply = s.arrival("are you there?");
  EXPECT_TRUE(reply.startsWith("- internal error")) << reply.toStdString();
  QTest::qWait(100);
  EXPECT_EQ(s.ends, 0);
  EXPECT_TRUE(s.archivedTexts().isEmpty());

  s.rightPassword = true;
  s.a->showRequested({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.ends == 1; }, kOutcomeWaitMs));
  EXPECT_EQ(s.platform.journal.filter("internalError").size(), 1);
  ASSERT_EQ(s.archivedAtEnd.size(), 1);
  EXPECT_TRUE(s.archivedAtEnd[0].contains("see you tomorrow"));
  EXPECT_FALSE(s.archivedAtEnd[0].contains("there?"));
}

// The archive after a bug is the quit's: only with "archiveOnHangup", not when a quit under way
// archived already, and once however many reports follow. It comes after the report, before the
// end.
TEST(appAfterBug, theTranscriptIsArchivedWhenTheQuitWouldHaveArchivedIt) {
  struct row {
    const char* name;
    bool archiveOnHangup;
    bool quitting;
    int reports;
    QStringList expected;
  };
  const QStringList once = {"internalError", "main.archiveAfterBug", "end"};
  const std::vector<row> table = {
      {"archiving", true, false, 1, once},
      {"not archiving", false, false, 1, {"internalError", "end"}},
      {"quitting", true, true, 1, {"end"}},
      {"two reports", true, false, 2, once + QStringList{"internalError", "end"}},
  };
  for (const row& r : table) {
    SCOPED_TRACE(r.name);
    testReports reports;
    appTests::fakePlatform platform;
    platform.seedNetworking();
    platform.seedIdentity("alpha");
    betaStuff::hooks().quit = [&] { platform.journal << "end"; };
    app a(platform);
    ASSERT_TRUE(a.Event_Open());
    a.prefs->set("archiveOnHangup", r.archiveOnHangup);
    a.setQuitting(r.quitting);
    platform.journal.clear();
    for (int i = 0; i < r.reports; ++i) a.Event_UnhandledException(NilObjectException("x"));
    QStringList seen;
    for (const QString& line : platform.journal)
      for (const char* kind : {"internalError", "main.archiveAfterBug", "end"})
        if (line.startsWith(QLatin1String(kind))) seen << kind;
    EXPECT_EQ(seen, r.expected);
    a.setQuitting(false);
  }
}

}  // namespace
}  // namespace quillet
