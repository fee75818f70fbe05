// The application object's own events and its messenger callbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "alerts/incomingAlertWindow.h"
#include "app/QuilletMessenger.h"
#include "app/SleepHandlerTimer.h"
#include "app/ZQhidingHandler.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appTestSupport.h"
#include "app/messageRoadFakes.h"
#include "app/notification.h"
#include "app/quitSequence.h"
#include "core/SystemAlerts.h"
#include "core/ZQprefs.h"
#include "core/exceptions.h"
#include "core/testApplication.h"
#include "core/testFiles.h"
#include "core/testLog.h"
#include "core/testReports.h"
#include "core/ui/ProcessDeclares.h"
#include "core/userIdentity.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/transcriptView.h"
#include "messages/XJattacher.h"
#include "messages/XJdetacherThread.h"
#include "messages/XJenvelope.h"
#include "messages/slowBundleTestFile.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"

namespace quillet {
namespace {

using appTests::fakePlatform;
using appTests::platformWithWindow;
using appTests::startedApp;

TEST(appEvents, AnUnhandledExceptionOfAnyKindIsShownLoggedAndEndsTheProgram) {
  fakePlatform platform;  // first: the reporter's hooks below stand over its own
  testReports reports;
  testLog log(1);
  {
    app a(platform);
    EXPECT_TRUE(a.Event_UnhandledException(NilObjectException("no main window")));
    EXPECT_TRUE(a.Event_UnhandledException(std::runtime_error("bad_function_call")));
  }
  const QStringList reported = {
      "NilObjectException in app:UnhandledException:  no main window",
      "unknownExceptionType in app:UnhandledException:  bad_function_call"};
  QStringList shown, logged;
  for (const QString& r : reported) {
    shown << "internalError " + r;
    logged << "betaException\t" + r;
  }
  // Shown in the program's internal-error window, not the reporter's plain box.
  EXPECT_EQ(platform.journal.filter("internalError"), shown);
  EXPECT_TRUE(reports.shown.isEmpty());
  EXPECT_EQ(log.lines(), logged);
  EXPECT_EQ(reports.quits, 2);
  // Gone with the application object, the window gives way to the reporter's own box again.
  betaStuff::betaException(NilObjectException("late"), "place");
  EXPECT_EQ(reports.shown, QStringList{"NilObjectException in place:  late"});
}

TEST(appEvents, activationFollowsTheApplicationState) {
  fakePlatform platform;
  app a(platform);
  a.Event_Deactivate();
  EXPECT_TRUE(a.inBackground);
  a.Event_Activate();
  EXPECT_FALSE(a.inBackground);
}

std::shared_ptr<XJenvelope> envelope(const QString& id, int32_t folder, const QString& subject) {
  return std::make_shared<XJenvelope>(id, "beta", 1.0, subject, folder, true);
}

TEST(appEvents, activationEndsThePendingAttentionRequest) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->notify = std::make_shared<notification>(nullptr);
  s.a->Event_Deactivate();
  s.a->Event_Activate();
  EXPECT_FALSE(s.a->notify);
  EXPECT_FALSE(s.a->inBackground);
}

TEST(appEvents, activationDuringTheStartUpLeavesTheHidingHandlerAlone) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->myHidingHandler->setHideState(ZQhidingHandler::behind);
  s.a->inAppOpen = true;
  s.a->Event_Activate();
  EXPECT_EQ(s.a->myHidingHandler->hideState, ZQhidingHandler::behind);
  s.a->inAppOpen = false;
  s.a->Event_Activate();
  EXPECT_EQ(s.a->myHidingHandler->hideState, ZQhidingHandler::shown);
}

TEST(appEvents, quittingSaysGoodByeAndClosesTheNetworking) {
  startedApp s;
  ASSERT_TRUE(s.started);
  const int32_t port = s.a->server->port;
  // Nobody to say good-bye to by TCP: the quit is through at once and the caller ends the loop.
  EXPECT_FALSE(s.a->quitter->quitRequest(true));
  EXPECT_TRUE(s.a->quitting());
  QTcpSocket socket;
  socket.connectToHost(appTests::loopbackAddress, quint16(port));
  EXPECT_FALSE(socket.waitForConnected(1000));
  // A restart after a wake that falls into the quit reopens nothing.
  auto* sleeper = dynamic_cast<SleepHandlerTimer*>(s.a->sleeper.get());
  EXPECT_TRUE(sleeper);
  if (sleeper) sleeper->starterGo();
  QTcpSocket again;
  again.connectToHost(appTests::loopbackAddress, quint16(port));
  EXPECT_FALSE(again.waitForConnected(1000));
  s.a->setQuitting(false);
}

// A received bundle may take minutes to unpack: the quit asks it to stop and never waits
// longer than its 2.5 s, and the received attachments go with it.
TEST(appEvents, quittingStopsUnpackingAndWaitsNoLongerThanTheQuitAllows) {
  startedApp s;
  ASSERT_TRUE(s.started);
  const QString attachments = s.a->node->attachmentsFolder;
  QDir().mkpath(attachments);
  const QString bundle = attachments + "/1";
  XJdetacherThread::start(attachmentsTest::slowBundle(bundle), bundle, nullptr);
  EXPECT_FALSE(XJdetacherThread::waitForAll(200));  // under way

  QElapsedTimer quitting;
  quitting.start();
  EXPECT_FALSE(s.a->quitter->quitRequest(true));
  EXPECT_LT(quitting.elapsed(), 2500);
  EXPECT_TRUE(XJdetacherThread::waitForAll(1000));
  EXPECT_FALSE(QFileInfo::exists(attachments));
  s.a->setQuitting(false);
}

// While received attachments wait in the main window's well, the quit asks first.
TEST(appEvents, quittingWithAttachmentsInTheWellAsksFirst) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto* mainWin = dynamic_cast<appTests::fakeMainWindow*>(s.a->theMainWin.get());
  ASSERT_NE(mainWin, nullptr);
  mainWin->wellShows = true;
  QStringList asked;
  int answer = 2;  // Cancel
  const auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    asked << r.message;
    return answer;
  });
  EXPECT_TRUE(s.a->quitter->quitRequest(true));
  EXPECT_FALSE(s.a->quitting());
  EXPECT_EQ(asked, QStringList{"You have attachments."});
  answer = 1;
  EXPECT_FALSE(s.a->quitter->quitRequest(true));
  EXPECT_TRUE(s.a->quitting());
  SystemAlerts::setAlertPresenter(previous);
  s.a->setQuitting(false);
}

// An end signal (a logout) asks nothing: not about the attachments in the well, nor for the
// archive's note. The received attachments stay for the next quit, which asks about them.
TEST(appEvents, aQuitBySignalAsksNothingAndKeepsTheReceivedAttachments) {
  QStringList asked;
  const auto previous = SystemAlerts::setAlertPresenter([&](const SystemAlerts::alertRequest& r) {
    asked << r.message;
    return 1;
  });
  startedApp s;
  ASSERT_TRUE(s.started);
  auto* mainWin = dynamic_cast<appTests::fakeMainWindow*>(s.a->theMainWin.get());
  ASSERT_NE(mainWin, nullptr);
  mainWin->wellShows = true;
  s.a->prefs->set("archiveOnHangup", true);
  const QString attachments = s.a->node->attachmentsFolder;
  ASSERT_TRUE(testFiles::writeFile(attachments + "/1", "received"));
  ASSERT_TRUE(QDir().mkpath(attachments + "/1f/photos"));

  EXPECT_FALSE(s.a->quitter->quitBySignal());
  EXPECT_TRUE(s.a->quitting());
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(s.platform.journal.contains("main.archive 1 0"));
  EXPECT_TRUE(QFileInfo::exists(attachments + "/1"));
  EXPECT_TRUE(QFileInfo::exists(attachments + "/1f/photos"));
  s.a->setQuitting(false);

  s.a.reset();
  s.a = std::make_unique<app>(s.platform);
  ASSERT_TRUE(s.a->Event_Open());
  EXPECT_FALSE(s.a->quitter->quitRequest(true));
  EXPECT_EQ(asked, QStringList{"You have attachments."});
  EXPECT_FALSE(QFileInfo::exists(attachments + "/1"));
  s.a->setQuitting(false);
  SystemAlerts::setAlertPresenter(previous);
}

// With "archiveOnHangup" on, a quit keeps the main window's transcript in the archive's "In";
// a quit by signal too, without asking for the note.
TEST(appEvents, quittingArchivesTheTranscript) {
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal);
    platformWithWindow platform;
    platform.seedNetworking();
    platform.seedIdentity("alpha");
    app a(platform);
    ASSERT_TRUE(a.Event_Open());
    a.prefs->set("archiveOnHangup", true);
    a.prefs->set("showWindowArchivesNote", bySignal);
    platform.main->addMessageTextToTranscript("gamma", "see you tomorrow", QString(), list(), 0);
    bool noteAsked = false;
    QTimer closer;  // a note dialog, were one shown, is closed unanswered
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        noteAsked = true;
        modal->close();
      }
    });
    closer.start(200);
    // The archive goes a piece at a time on later turns; the quit then ends the program itself.
    if (bySignal ? a.quitter->quitBySignal() : a.quitter->quitRequest(true)) {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return platform.journal.contains("requestQuit"); }, 60'000));
    }
    EXPECT_FALSE(noteAsked);
    int archived = 0;
    auto walk = a.messenger->iterateEnvelopes();
    std::shared_ptr<XJenvelope> stored;
    while (walk->nextEnvelope(stored)) {
      auto message = a.messenger->messages->getM(stored->id);
      if (stored->folderID == 1 && message &&
          message->get("text").toString().contains("see you tomorrow"))
        ++archived;
    }
    EXPECT_EQ(archived, 1);
    a.setQuitting(false);
  }
}

// The main window's transcript keeps its text out of view past its bound in a file of the data
// folder that serves one run: a start clears the name of what a run that crashed left (a link
// there goes, never what it points at; text is set aside for the archive), the transcript makes
// it private, and a quit removes it once the transcript, whole, is archived.
TEST(appEvents, theTranscriptsFileOfTextOutOfViewServesOneRun) {
  platformWithWindow platform;
  platform.seedNetworking();
  platform.seedIdentity("alpha");
  const QString file = QDir(platform.dataFolderPath()).filePath("transcript out of view");
  const QString target = platform.folder.filePath("elsewhere");
  ASSERT_TRUE(testFiles::writeFile(target, "not the program's"));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()),
            0);
  app a(platform);
  ASSERT_TRUE(a.Event_Open());
  EXPECT_FALSE(QFileInfo(file).isSymLink());
  EXPECT_EQ(testFiles::readFile(target), "not the program's");

  auto* view = qobject_cast<transcriptView*>(platform.main->transcript().control());
  ASSERT_NE(view, nullptr);
  view->viewLimit = 2'000;
  view->outOfViewLimit = 1'000;
  const QString text = QStringLiteral("a line of the long text\r\n").repeated(400);
  platform.main->addMessageTextToTranscript("gamma", text, QString(), list(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->showing(); }, 60'000));
  EXPECT_EQ(testFiles::modeOf(file), 0600);

  a.prefs->set("archiveOnHangup", true);
  if (a.quitter->quitBySignal()) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.journal.contains("requestQuit"); }, 60'000));
  }
  EXPECT_FALSE(QFileInfo::exists(file));
  QString archived;
  auto walk = a.messenger->iterateEnvelopes();
  std::shared_ptr<XJenvelope> stored;
  while (walk->nextEnvelope(stored))
    if (auto message = a.messenger->messages->getM(stored->id))
      archived = message->get("text").toString();
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  EXPECT_TRUE(archived ==
              QStringLiteral("gamma: ") + lines + QStringLiteral("\r\r[Transcript Archived]\r\r"))
      << archived.size() << " characters archived";
  a.setQuitting(false);
}

// The texts of the archived transcripts in "In", by id.
QStringList archivedTranscripts(XJmessenger& messenger) {
  QMap<QString, QString> texts;
  auto walk = messenger.iterateEnvelopes();
  std::shared_ptr<XJenvelope> stored;
  while (walk->nextEnvelope(stored))
    if (auto message = messenger.messages->getM(stored->id); message && stored->folderID == 1)
      texts[stored->id] = message->get("text").toString();
  return texts.values();
}

// A hang-up's archive, more text, then a quit whose archive the disk refuses: the transcript
// kept for the next start holds what the hang-up's archive holds too, and that start brings the
// archive up to date instead of storing it all a second time. Every text is stored once, in
// order, under the hang-up archive's note.
TEST(appEvents, aTranscriptKeptAfterAHangUpsArchiveUpdatesThatArchiveAtTheNextStart) {
  platformWithWindow platform;
  platform.seedNetworking();
  platform.seedIdentity("alpha");
  const QDir data(platform.dataFolderPath());
  const QString store = data.filePath("messages");
  const QString text = QStringLiteral("a line of the long text\r\n").repeated(400);
  QString archiveId;
  {
    app a(platform);
    ASSERT_TRUE(a.Event_Open());
    a.prefs->set("archiveOnHangup", true);
    a.prefs->set("showWindowArchivesNote", false);
    auto* view = qobject_cast<transcriptView*>(platform.main->transcript().control());
    ASSERT_NE(view, nullptr);
    view->viewLimit = 2'000;
    view->outOfViewLimit = 1'000;
    platform.main->addMessageTextToTranscript("gamma", "gamma's first\r\n" + text, QString(),
                                              list(), 0);
    auto hangUp = std::make_shared<XJmessage>();
    hangUp->set("orig", "gamma");
    hangUp->set("text", "bye for now");
    platform.main->doHangup(hangUp);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return archivedTranscripts(*a.messenger).size() == 1; }, 60'000));
    auto later = std::make_shared<XJmessage>();
    later->set("orig", "carl");
    later->set("text", "carl's after the hang-up");
    platform.main->addMessageToTranscript(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->showing(); }, 60'000));

    // The disk refuses the quit's archive; the hang-up's stays as it was.
    archiveId = QDir(store).entryList(QDir::Files).value(0);
    const QByteArray hangUpsArchive = testFiles::readFile(store + u'/' + archiveId);
    ASSERT_FALSE(hangUpsArchive.isEmpty());
    ASSERT_TRUE(QDir(store).removeRecursively());
    if (a.quitter->quitBySignal()) {
      EXPECT_TRUE(
          QTest::qWaitFor([&] { return platform.journal.contains("requestQuit"); }, 60'000));
    }
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(testFiles::writeFile(store + u'/' + archiveId, hangUpsArchive));
    a.setQuitting(false);
  }
  ASSERT_TRUE(QFileInfo::exists(data.filePath("transcript out of view")));

  app next(platform);
  ASSERT_TRUE(next.Event_Open());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return data.entryList({QStringLiteral("kept transcript*")}, QDir::Files).isEmpty(); },
      60'000));
  const QStringList archived = archivedTranscripts(*next.messenger);
  ASSERT_EQ(archived.size(), 1);
  const QString& all = archived[0];
  EXPECT_EQ(all.count("gamma's first"), 1);
  EXPECT_EQ(all.count("a line of the long text"), 400);
  EXPECT_EQ(all.count("bye for now"), 1);
  EXPECT_EQ(all.count("carl's after the hang-up"), 1);
  EXPECT_LT(all.indexOf("bye for now"), all.indexOf("carl's after the hang-up"));
  auto envelope = next.messenger->getEnvelope(archiveId);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope->who, QStringLiteral("carl"));
  next.setQuitting(false);
}

// Each open alert window keeps its conversation past its bound in a file of the data folder of
// its own: a start clears the names a run that crashed left (a link there goes, never what it
// points at; a conversation is set aside for the archive), the window makes its file private,
// and the file goes at the quit, with the window still open or with its conversation handed on
// to the transcript (whose own file does not hold it yet: until then it is the copy on the disk).
TEST(appEvents, anAlertWindowsFileOfItsConversationServesThatWindowOnly) {
  platformWithWindow platform;
  platform.seedNetworking();
  platform.seedIdentity("alpha");
  const QDir data(platform.dataFolderPath());
  const auto files = [&] {
    return data.entryList({QStringLiteral("alert conversation *")}, QDir::Files | QDir::System);
  };
  ASSERT_TRUE(testFiles::writeFile(data.filePath("alert conversation 1"), "a crashed run's"));
  const QString target = platform.folder.filePath("elsewhere");
  ASSERT_TRUE(testFiles::writeFile(target, "not the program's"));
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(data.filePath("alert conversation 7")).constData()),
            0);
  app a(platform);
  ASSERT_TRUE(a.Event_Open());
  EXPECT_EQ(files(), QStringList());
  EXPECT_EQ(testFiles::readFile(target), "not the program's");

  int ids = 300;
  // Three messages from `from`, in the one window they open once all are in.
  const auto write = [&](const QString& from) -> incomingAlertWindow* {
    for (const QString& text :
         {QStringLiteral("first"), QString(2'000'000, u'b'), QString(2'000'000, u'c')})
      a.road->road.handleMessageArrival(
          roadFakes::arrival(from, "alert", text, QString::number(++ids), "alpha"));
    incomingAlertWindow* window = nullptr;
    const bool in = QTest::qWaitFor(
        [&] {
          for (WindowAlert* w : incomingAlertWindow::openWindowsFrontToBack())
            if (w->from() == from && w->ids().len() == 3)
              window = dynamic_cast<incomingAlertWindow*>(w);
          return window != nullptr;
        },
        60'000);
    return in ? window : nullptr;
  };
  incomingAlertWindow* gamma = write("gamma");
  ASSERT_NE(gamma, nullptr);
  ASSERT_EQ(files().size(), 1);
  EXPECT_EQ(testFiles::modeOf(data.filePath(files()[0])), 0600);
  gamma->open_but->click();
  EXPECT_EQ(files().size(), 1);

  ASSERT_NE(write("delta"), nullptr);
  EXPECT_EQ(files().size(), 2);
  EXPECT_FALSE(a.quitter->quitBySignal());
  EXPECT_EQ(files(), QStringList());
  a.road->road.closeAllAlerts(false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  a.setQuitting(false);
}

// Mail for a peer that is off-line waits in the stores for the next run, and its bundle with it:
// the quit deletes only what was received.
// Sends "beta", who is off-line, a message with `file` attached: its id, and its bundle in the
// attachments folder.
void sendWithAttachment(app& a, const QString& file, QString& id, QString& bundle) {
  auto attacher = std::make_shared<XJattacher>();
  ASSERT_TRUE(attacher->add(file));
  list to;
  to.append("beta");
  a.messenger->send(QString(), "see attached", to, nullptr, attacher, nullptr, 0);
  auto walk = a.messenger->iterateEnvelopes();
  std::shared_ptr<XJenvelope> envelope;
  ASSERT_TRUE(walk->nextEnvelope(envelope));
  id = envelope->id;
  const QStringList bundles = a.messenger->messages->getM(id)->bundlePaths();
  ASSERT_EQ(bundles.size(), 1);
  bundle = bundles.first();
  ASSERT_TRUE(QFileInfo(bundle).size() > 0);
  ASSERT_EQ(QFileInfo(bundle).absolutePath(), a.node->attachmentsFolder);
}

TEST(appEvents, quittingKeepsTheBundlesOfMailStillToDeliver) {
  QTemporaryDir files;
  const QString file = files.filePath("report.txt");
  ASSERT_TRUE(testFiles::writeFile(file, "the figures"));
  QString id, bundle;
  {
    startedApp s;
    ASSERT_TRUE(s.started);
    ASSERT_NO_FATAL_FAILURE(sendWithAttachment(*s.a, file, id, bundle));
    const QString attachments = s.a->node->attachmentsFolder;
    ASSERT_TRUE(testFiles::writeFile(attachments + "/1", "received"));
    ASSERT_TRUE(QDir().mkpath(attachments + "/1f/report"));

    EXPECT_FALSE(s.a->quitter->quitRequest(true));
    EXPECT_FALSE(QFileInfo::exists(attachments + "/1"));
    EXPECT_FALSE(QFileInfo::exists(attachments + "/1f"));
    s.a->setQuitting(false);

    // The next run finds the message still waiting, its bundle whole.
    s.a.reset();
    s.a = std::make_unique<app>(s.platform);
    ASSERT_TRUE(s.a->Event_Open());
    auto message = s.a->messenger->messages->getM(id);
    ASSERT_TRUE(message);
    ASSERT_TRUE(s.a->messenger->getDelivery(id));
    EXPECT_TRUE(s.a->messenger->getDelivery(id)->isMessagePending("beta"));
    EXPECT_EQ(message->bundlePaths(), QStringList{bundle});
    EXPECT_GT(QFileInfo(bundle).size(), 0);
  }
}

TEST(appEvents, quittingKeepsTheAttachmentsWhileAMessageStillToDeliverDoesNotRead) {
  QTemporaryDir files;
  const QString file = files.filePath("report.txt");
  ASSERT_TRUE(testFiles::writeFile(file, "the figures"));
  startedApp s;
  ASSERT_TRUE(s.started);
  QString id, bundle;
  ASSERT_NO_FATAL_FAILURE(sendWithAttachment(*s.a, file, id, bundle));
  const QString attachments = s.a->node->attachmentsFolder;
  ASSERT_TRUE(testFiles::writeFile(attachments + "/1", "received"));
  // A folder in place of the message's file: which bundles it needs cannot be told.
  const QString record = s.a->messenger->messages->rootPath() + "/" + id;
  ASSERT_TRUE(QFile::remove(record));
  ASSERT_TRUE(QDir().mkpath(record + "/inner"));

  EXPECT_FALSE(s.a->quitter->quitRequest(true));
  EXPECT_TRUE(QFileInfo::exists(bundle));
  EXPECT_TRUE(QFileInfo::exists(attachments + "/1"));
  s.a->setQuitting(false);
}

TEST(appEvents, aLaterLaunchHandsOverItsFiles) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->showRequested({"/tmp/x.txt", "/tmp/y.txt"});
  EXPECT_EQ(s.platform.journal.filter("attachmentsAdd"),
            QStringList({"main.attachmentsAdd /tmp/x.txt", "main.attachmentsAdd /tmp/y.txt"}));
}

// A started application with the program's own main window and a lock password.
struct windowedApp {
  windowedApp() {
    platform.seedNetworking();
    platform.seedIdentity("alpha", [](userIdentity& identity) {
      identity.setPassword("secret");
      identity.set("usePassword", true);
    });
    platform.unlockAnswer = [this] { return atPrompt ? atPrompt() : false; };
    a = std::make_unique<app>(platform);
    started = a->Event_Open();
    platform.journal.clear();
  }
  ~windowedApp() { ProcessDeclares::ProcessShowHideApp(true); }

  platformWithWindow platform;
  std::function<bool()> atPrompt;  // the unlock prompt's answer
  std::unique_ptr<app> a;
  bool started = false;
};

TEST(appEvents, aLaterLaunchShowsNothingOfALockedProgramBeforeThePassword) {
  windowedApp s;
  ASSERT_TRUE(s.started);
  QWidget* main = s.platform.main;
  s.a->menuHandlers->_appHideLock_Action();
  s.a->Event_Deactivate();  // what hiding the program brings
  ASSERT_EQ(s.a->myHidingHandler->hideState, ZQhidingHandler::locked);
  ASSERT_FALSE(main->isVisible());

  bool seenAtPrompt = true;
  s.atPrompt = [&] {
    seenAtPrompt = main->isVisible();
    return true;
  };
  QTemporaryDir dir;
  const QString file = dir.filePath("x.txt");
  QFile(file).open(QIODevice::WriteOnly);
  s.a->showRequested({file});
  EXPECT_FALSE(main->isVisible());
  ASSERT_TRUE(s.platform.main->attachments);
  EXPECT_EQ(s.platform.main->attachments->getCount(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s.platform.journal.contains("prompt.checkPassword"); },
                              kOutcomeWaitMs));
  EXPECT_FALSE(seenAtPrompt);
  EXPECT_TRUE(main->isVisible());
}

TEST(appEvents, aLaterLaunchBringsAMinimisedMainWindowForward) {
  windowedApp s;
  ASSERT_TRUE(s.started);
  QWidget* main = s.platform.main;
  // Minimised, then left for another program, or hidden with the program.
  for (bool hide : {false, true}) {
    main->showMinimized();
    if (hide) ProcessDeclares::ProcessShowHideApp(false);
    s.a->Event_Deactivate();
    s.a->showRequested({});
    EXPECT_TRUE(main->isVisible()) << hide;
    EXPECT_FALSE(main->isMinimized()) << hide;
    EXPECT_TRUE(QTest::qWaitForWindowActive(main, kOutcomeWaitMs)) << hide;
  }
  EXPECT_FALSE(s.platform.journal.contains("prompt.checkPassword"));
}

TEST(appMessengerClient, archiveRowsFollowTheStoresOfTheShownFolder) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& a = *s.a;
  s.archiveWindow().shownFolder = 0;                          // "All"
  a.XJmessengerClientMessageChanged(envelope("1", 3, "hi"));  // Trash is not in "All"
  a.XJmessengerClientMessageChanged(envelope("2", 1, "hi"));
  a.XJmessengerClientMessageDeletedFromFolder("3", 1);
  a.XJmessengerClientMessageDeletedFromFolder("4", 3);
  a.XJmessengerClientMessageAddedToFolder(envelope("5", 1, "hi"));
  EXPECT_EQ(s.platform.journal, QStringList({"archive.deleted 1", "archive.update 2",
                                             "archive.deleted 3", "archive.insert 5"}));
}

TEST(appMessengerClient, onlyAServerListsControlMailAndMailBeingSent) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& a = *s.a;
  appTests::fakeArchiveWindow& archive = s.archiveWindow();
  archive.shownFolder = 2;  // "Sending"
  a.XJmessengerClientMessageAddedToFolder(envelope("1", 2, "hi"));
  archive.shownFolder = 1;
  a.XJmessengerClientMessageAddedToFolder(envelope("2", 1, XJenvelope::kControlSubject));
  EXPECT_TRUE(s.platform.journal.isEmpty());

  a.node->myFlagsSet("s");
  a.XJmessengerClientMessageAddedToFolder(envelope("3", 1, XJenvelope::kControlSubject));
  archive.shownFolder = 2;
  a.XJmessengerClientMessageAddedToFolder(envelope("4", 2, "hi"));
  EXPECT_EQ(s.platform.journal, QStringList({"archive.insert 3", "archive.insert 4"}));
}

TEST(appMessengerClient, firstAutomaticDeletionAsksUntilTheUserAgrees) {
  startedApp s;
  ASSERT_TRUE(s.started);
  auto& a = *s.a;
  s.platform.yes = false;
  EXPECT_TRUE(a.XJmessengerClientCancelAutoDelete({"1"}));
  EXPECT_EQ(a.currentPrefGroup, 2);  // the Archive tab, where the Trash is set
  EXPECT_TRUE(a.prefs->get("firstAutoDelete").toBool());
  s.platform.yes = true;
  EXPECT_FALSE(a.XJmessengerClientCancelAutoDelete({"1"}));
  EXPECT_FALSE(a.XJmessengerClientCancelAutoDelete({"1"}));
  EXPECT_EQ(s.platform.journal.filter("askYesNo").size(), 2);
  // Saved at once: a new store reads it back.
  ZQprefs again(s.platform.storage());
  EXPECT_FALSE(again.get("firstAutoDelete").toBool());
}

TEST(appMessengerClient, scanIndicatorFollowsTheScan) {
  startedApp s;
  ASSERT_TRUE(s.started);
  s.a->XJmessengerClientNetworkScanStarting();
  s.a->XJmessengerClientNetworkScanFinished();
  EXPECT_EQ(s.platform.journal, QStringList({"main.scanning 1", "main.scanning 0"}));
  EXPECT_FALSE(s.a->startBonjourAfterScan);
}

}  // namespace
}  // namespace quillet
