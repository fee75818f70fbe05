// What holds for every window the program makes: its texts show whole in this platform's fonts,
// and the menu bar's command keys work while it is in front. Set QUILLET_SHOTS to a folder to
// have each window saved there as a picture, to look at.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "admin/WindowAdmin.h"
#include "admin/WindowIPScanning.h"
#include "admin/WindowIPScanningList.h"
#include "admin/WindowLog.h"
#include "admin/WindowScanTimer.h"
#include "admin/adminTestHost.h"
#include "admin/scanWindowsTestSupport.h"
#include "admin/windowNetworking.h"
#include "alerts/XJautoReplies.h"
#include "alerts/ZQreminderDelayWindow.h"
#include "alerts/ZQzibBacks.h"
#include "alerts/incomingAlertWindow.h"
#include "alerts/orderedRepliesHandler.h"
#include "app/Menu.h"
#include "app/WindowAbout.h"
#include "app/WindowQuickTimeFails.h"
#include "app/WindowQuitOptions.h"
#include "app/WindowXJInternalError.h"
#include "app/addedMenuItemStuff.h"
#include "app/appResources.h"
#include "app/messageRoadFakes.h"
#include "app/programPlatform.h"
#include "core/IPscanRange.h"
#include "core/ZQnetworking.h"
#include "core/appContext.h"
#include "core/logger.h"
#include "core/preferences.h"
#include "core/testApplication.h"
#include "core/ui/clippedTexts.h"
#include "core/ui/uiTestApp.h"
#include "core/ui/windowDeclares.h"
#include "core/userIdentity.h"
#include "directory/XJdestinationList.h"
#include "editing/editFieldUndoable.h"
#include "mainwindow/WindowMain.h"
#include "mainwindow/XJdestsListBoxHandler.h"
#include "mainwindow/mainWindowTestHost.h"
#include "users/WindowEditNamePassword.h"
#include "users/WindowEnterPassword.h"
#include "users/WindowGroupName.h"
#include "users/WindowGroups.h"
#include "users/WindowName.h"
#include "users/WindowNeedPassword.h"
#include "users/WindowUsers.h"
#include "users/ZQgroups.h"
#include "users/nameField.h"
#include "users/usersWindowHost.h"
#include "widgets/WindowEditPreferencesOrdered.h"
#include "widgets/WindowPreferencesOrdered.h"

namespace quillet {
namespace {

// The users window's view of an office: Ann on, Bob on through the server, Carl off and hidden,
// the server itself, and this peer, which serves too (so that Delete shows).
class usersFixture : public usersWindowHost {
 public:
  explicit usersFixture(const QString& folder)
      : directory(folder + "/Quillet 5 users", folder + "/deleted names", folder + "/notes",
                  nullptr) {
    directory.addTCPIP("Me", "127.0.0.1", true, "linux", "5.0", "", true);
    directory.addTCPIP("Ann", "10.0.0.2", true, "linux", "5.0", "", true);
    directory.addTCPIP("Bob", "", true, "linux", "5.0", "", false);
    directory.changeDataNoRefreshSave("Bob", "s", "Hub", "");
    directory.addTCPIP("Carl", "10.0.0.4", false, "linux", "4.9", "", true);
    directory.changeDataNoRefreshSave("Carl", "h", "1", "");
    directory.addTCPIP("Hub", "10.0.0.9", true, "linux", "5.0", "s", true);
  }
  XJdestinationList* destinations() override { return &directory; }
  QString myName() override { return "Me"; }
  bool amServer() override { return true; }
  bool sortLast() override { return false; }
  void sendControlMailToAllDeleteName(const list&) override {}

  XJdestinationList directory;
};

class programWindowsTest : public ::testing::Test {
 protected:
  programWindowsTest() {
    host.realWindows = &road;
    host.winStates = &winStates;
    host.zibBacks = &zibBacks;
    mainHost.quit = true;
  }
  ~programWindowsTest() override {
    host.alerts.clear();
    host.autoReplyActiveWin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  struct window {
    QString name;
    std::function<QWidget*()> make;
    bool closeBox;
    bool ours = true;  // else the message road keeps it, and closing it lets it go
    // Controls the design keeps out of the window's view (shown when it is widened).
    QStringList offView = {};
  };

  // Every window, made afresh by each row.
  std::vector<window> windows() {
    auto editor = [this](const QString& title) {
      return new WindowPreferencesOrdered(
          std::make_unique<orderedRepliesHandler>(replies, title, title, "taken", nullptr), false,
          true, winStates);
    };
    return {
        {"main", [this] { return fixtureMainWindow(); }, true},
        {"about", [] { return new WindowAbout; }, true},
        {"quitOptions", [this] { return new WindowQuitOptions(host.prefs, [] {}); }, false},
        {"internalError",
         [] {
           auto* box = new WindowXJInternalError;
           box->error_txt->setText("Internal Error: TypeMismatchException");
           return box;
         },
         false},
        {"quickTimeFails", [] { return new WindowQuickTimeFails; }, true},
        {"name", [] { return new WindowName(appResources::logoBig()); }, false},
        {"namePassword", [] { return new WindowEditNamePassword; }, true},
        {"needPassword", [] { return new WindowNeedPassword(appResources::logoBig()); }, true},
        {"unlockPrompt",
         [] {
           auto* prompt = new WindowEnterPassword(appResources::logoBig());
           prompt->wrong_lbl->show();  // as after a wrong password
           return prompt;
         },
         true},
        {"log", [this] { return new WindowLog(log, host.prefs, winStates, dir.path()); }, true},
        {"scanAddresses",
         [] {
           auto* list = new WindowIPScanningList;
           list->fill("192.168.1.1-254:3484:t=Office,10.0.0.7-7:3484:f=Printer room", 2, 50);
           return list;
         },
         true},
        {"scanRange",
         [] {
           auto* dialog = new WindowIPScanning;
           IPscanRange range;
           range.prefix = "192.168.1.";
           range.ipstart = 1;
           range.ipend = 254;
           range.port = 3484;
           range.userComment = "Office";
           range.active = true;
           dialog->showRange(range);
           return dialog;
         },
         true},
        {"scanTimer",
         [this] {
           scanHost.scheduleOn = true;
           scanHost.scheduleLength = 2;
           scanHost.scheduleUnit = 1;
           return new WindowScanTimer(scanHost);
         },
         true},
        {"admin", [this] { return fixtureAdminWindow(); }, true},
        {"networking", [this] { return new windowNetworking(networkingSide, nullptr); }, true},
        {"alert",
         [this] {
           road.handleMessageArrival(roadFakes::arrival(
               "Ann", "alert", "Are you coming to the meeting at three? See www.example.com",
               "10"));
           road.showPendingArrivals();
           return host.alerts.value("10")->widget();
         },
         true,
         false,
         {"reply_txt", "send_but"}},
        {"alertReplying",
         [this] {
           road.handleMessageArrival(
               roadFakes::arrival("Bob", "alert", "Can you bring the slides?", "11"));
           road.showPendingArrivals();
           auto* alert = dynamic_cast<incomingAlertWindow*>(host.alerts.value("11")->widget());
           alert->show();
           alert->revealReply();  // as when the person activates the window to type
           alert->reply_txt->setText("On my way");
           return alert;
         },
         true, false},
        {"autoReplyActive",
         [this] {
           replies.set("Lunch", "Out for lunch");
           host.replies = &replies;
           road.setAutoReplyActive("Lunch");
           return dynamic_cast<QWidget*>(host.autoReplyActiveWin.get());
         },
         true, false},
        {"reminder",
         [this] {
           auto* reminder = new ZQreminderDelayWindow(host.prefs, nullptr);
           reminder->preset();
           return reminder;
         },
         false},
        {"zibBacks", [=] { return editor("ZibBacks"); }, false},
        {"autoReplies", [=] { return editor("AutoReplies"); }, false},
        {"groups",
         [this] {
           groups.set("Sales", "Ann;Bob");
           groups.set("Night Shift", "");
           auto* editor = new WindowGroups(groups, {"Ann", "Bob", "Carl", "Me"}, winStates);
           editor->groups->setCurrentRow(1);
           return editor;
         },
         false},
        {"groupName",
         [] {
           auto* name = new WindowGroupName;
           name->groupName->setText("Night Shift");
           return name;
         },
         true},
        {"users", [this] { return new WindowUsers(office, false); }, true},
        {"orderedItem",
         [] {
           auto* item = new WindowEditPreferencesOrdered;
           item->setWindowTitle("New ZibBack");
           return item;
         },
         false},
    };
  }

  // The main window in the middle of an exchange: recipients chosen, a few lines in the
  // transcript, a message being written, the quick replies shown.
  QWidget* fixtureMainWindow() {
    auto* main = new WindowMain(mainHost);
    main->selectDestsFromString("Ann;Bob");
    main->addMessageTextToTranscript("Ann", "Are you coming to the meeting at three?", QString(),
                                     list(), 0);
    main->addMessageTextToTranscript("Carl", "Yes, and I will bring the figures.", QString(),
                                     list(), 0);
    main->addMessageTextToTranscript("Ann", QString(), "Hang Up", list(), 0);
    main->outBox->setText("See you there.");
    main->ZBsetVisible(true);
    main->enableOutBoxButtons();
    return main;
  }

  // The administration window choosing a store to push to two users.
  QWidget* fixtureAdminWindow() {
    auto* admin = new WindowAdmin(adminSide, nullptr);
    admin->settingsChoice_pop->setCurrentIndex(admin->settingsChoice_pop->findText("Groups"));
    admin->destsHandler->setCurrentSelections("Ann;Bob");
    return admin;
  }

  // Makes and shows the row's window, runs `check` on it, then lets it go.
  void each(const std::function<void(const window&, QWidget&)>& check) {
    for (const window& row : windows()) {
      SCOPED_TRACE(row.name.toStdString());
      QPointer<QWidget> shown = row.make();
      ASSERT_TRUE(shown);
      shown->show();
      QCoreApplication::sendPostedEvents();
      check(row, *shown);
      if (shown) shown->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (shown && row.ours) delete shown;
    }
  }

  // The networking window's view of the program: default settings, nobody serving nearby.
  class networkingFixture : public networkingHost {
   public:
    networkingFixture(const QString& folder, preferences& states) : store(folder), states(states) {}
    ZQnetworking& networking() override { return store; }
    preferences& winStates() override { return states; }
    bool serverInMySubnet() override { return false; }
    bool noBonjour() override { return false; }
    ZQnetworking store;
    preferences& states;
  };

  roadFakes::host host;
  adminTestHost adminSide;
  mainWindowTestHost mainHost;  // quitting: the main window's close box closes it here
  messageRoad road{host, host.messenger, host.fields()};
  QTemporaryDir dir;
  logger log;
  preferences winStates{dir.path(), nullptr, "window states", "prefs", ""};
  fakeScanWindowsHost scanHost;
  XJautoReplies replies{dir.path()};
  ZQzibBacks zibBacks{dir.path()};
  networkingFixture networkingSide{dir.path(), winStates};
  userIdentity identity{dir.path(), [](QString& name, const QString&) {
                          name = "Ann";
                          return true;
                        }};
  ZQgroups groups{dir.path()};
  usersFixture office{dir.path()};
};

TEST_F(programWindowsTest, noWindowCutsOffItsTexts) {
  const QString shots = qEnvironmentVariable("QUILLET_SHOTS");
  each([&](const window& row, QWidget& shown) {
    QStringList faults = clippedTexts(shown);
    for (const QString& name : row.offView)
      faults.removeIf([&](const QString& fault) { return fault.startsWith(name + " "); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    if (!shots.isEmpty()) shown.grab().save(QDir(shots).filePath(row.name + ".png"));
  });
}

TEST_F(programWindowsTest, theMenuBarsCommandKeysWorkInEveryWindow) {
  Menu::drop();
  QWidget early;  // up before the bar is made
  early.show();
  int quits = 0;
  Menu::instance().standardQuit = [&] { ++quits; };
  addedMenuItemStuff::fileMenuSetup();
  addedMenuItemStuff::windowMenuSetUp(true);
  auto press = [](QWidget& window, Qt::Key key) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kOutcomeWaitMs));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, key,
                    Qt::ControlModifier);
  };
  press(early, Qt::Key_Q);
  EXPECT_EQ(quits, 1);
  early.hide();
  each([&](const window& row, QWidget& shown) {
    QPointer<QWidget> window = &shown;
    // The unlock prompt takes none: at a locked program its keys open no other window.
    const bool commands = windowDeclares::takesCommands(window);
    EXPECT_EQ(commands, row.name != "unlockPrompt");
    press(*window, Qt::Key_M);
    EXPECT_EQ(window->isMinimized(), commands);
    window->showNormal();
    const int before = quits;
    press(*window, Qt::Key_Q);
    EXPECT_EQ(quits, before + (commands ? 1 : 0));
    // Close is there only for a window with a close box.
    press(*window, Qt::Key_W);
    EXPECT_EQ(!window || !window->isVisible(), commands && row.closeBox);
  });
  Menu::drop();
}

// Qt's quit closes every window first and is given up as soon as one refuses: once the program
// is quitting, whatever window is open must let the event loop end.
TEST_F(programWindowsTest, theQuitEndsTheEventLoopWhateverWindowIsOpen) {
  struct quittingScope {
    quittingScope() { theApp().quitting = true; }
    ~quittingScope() { theApp().quitting = false; }
  } quitting;
  each([&](const window&, QWidget& shown) {
    QPointer<QWidget> window = &shown;
    // Bounded: a quit given up would otherwise leave the loop running for good.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    giveUp.start(3000);
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QApplication::exec(), 0) << "the window refused the quit";
    EXPECT_TRUE(!window || !window->isVisible());
  });
}

// A quit the program asks for is certain (the good-bye said, the server closed): even a window
// that refuses to close cannot keep the program running.
TEST(programPlatform, aCertainQuitEndsTheLoopEvenWhenAWindowRefusesToClose) {
  uiTestApp();
  class refusing : public QWidget {
   protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
  } stubborn;
  stubborn.show();
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  giveUp.start(3000);
  programPlatform platform({"quillet"}, "5.0.0");
  platform.requestQuit();
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
}  // namespace quillet
