// The menu bar: its definition as code finds it, the run-time File and Window items, and the
// application's enabling pass and handlers.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "app/Menu.h"
#include "app/ZQhidingHandler.h"
#include "app/addedMenuItemStuff.h"
#include "app/appMenuHandlers.h"
#include "core/betaStuff.h"
#include "core/testApplication.h"
#include "core/ui/uiTestApp.h"
#include "editing/dateTimeThing.h"
#include "editing/editFieldKeyChecker.h"
#include "editing/editFieldUndoable.h"
#include "editing/editFieldUndoableKeyChecker.h"
#include "users/WindowEnterPassword.h"
#include "users/passwordField.h"
#include "widgets/ListBoxSelectAllable.h"
#include "widgets/windowMenuItem.h"

namespace quillet {
namespace {

// What the menu shows: "-" for a separator line, "[text]" for a separator that a style would
// draw with a caption.
QStringList texts(const QMenu* menu) {
  QStringList list;
  for (const QAction* a : menu->actions()) {
    if (!a->isSeparator())
      list << a->text();
    else
      list << (a->text().isEmpty() ? "-" : "[" + a->text() + "]");
  }
  return list;
}

class menuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiTestApp();
    Menu::drop();
  }
  void TearDown() override { Menu::drop(); }
};

TEST_F(menuBarTest, definitionAsCodeFindsIt) {
  EXPECT_EQ(texts(theFileMenu()),
            QStringList({"&Save As...", "Page Set&up...", "&Print...", "-", "Quit"}));
  EXPECT_TRUE(theWindowMenu()->actions().isEmpty());
  EXPECT_EQ(texts(AutoRepliesMenu()), QStringList({"-", "Edit..."}));
  // Found by name whatever the case, the same object on every call; kinds carried as roles.
  EXPECT_EQ(Menu::instance().item("fileQUIT"), FileQuit());
  EXPECT_EQ(FileQuit(), FileQuit());
  EXPECT_EQ(FileQuit()->menuRole(), QAction::QuitRole);
  EXPECT_EQ(EditPrefs()->menuRole(), QAction::PreferencesRole);
  EXPECT_EQ(AppleAbout()->text(), "About Quillet");
  EXPECT_EQ(appHideLock()->shortcut(), QKeySequence("Ctrl+Shift+H"));
  EXPECT_EQ(ToolsCheckSpelling()->shortcut(), QKeySequence("Ctrl+;"));
  EXPECT_EQ(HelpLocal()->shortcut(), QKeySequence("Ctrl+?"));
  EXPECT_EQ(Menu::instance().item("nothing"), nullptr);

  // Every window shows the same menus: a change shows in all of them.
  QWidget one, two;
  QMenuBar* a = Menu::instance().menuBarFor(&one);
  QMenuBar* b = Menu::instance().menuBarFor(&two);
  ASSERT_EQ(a->actions().size(), 6);
  EXPECT_EQ(a->actions(), b->actions());
  EXPECT_EQ(Menu::escapeCaption("Tom & Jerry"), "Tom && Jerry");
}

TEST_F(menuBarTest, closeItemFollowsTheFrontWindow) {
  addedMenuItemStuff::fileMenuSetup();
  EXPECT_EQ(theFileMenu()->actions().size(), 5);  // no visible window

  QWidget window;
  window.show();
  Menu::instance().enableMenuItems();
  Menu::instance().enableMenuItems();  // twice: still one Close
  EXPECT_EQ(texts(theFileMenu()).mid(0, 3), QStringList({"Close", "-", "&Save As..."}));
  EXPECT_EQ(theFileMenu()->actions().size(), 7);
  EXPECT_TRUE(theFileMenu()->actions().first()->isEnabled());
  EXPECT_EQ(theFileMenu()->actions().first()->shortcut(), QKeySequence("Ctrl+W"));

  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.show();
  Menu::instance().enableMenuItems();
  EXPECT_FALSE(theFileMenu()->actions().first()->isEnabled());

  window.setWindowFlags(Qt::Window);
  window.show();
  Menu::instance().enableMenuItems();
  theFileMenu()->actions().first()->trigger();  // Close closes it
  EXPECT_FALSE(window.isVisible());
  Menu::instance().enableMenuItems();
  EXPECT_EQ(theFileMenu()->actions().size(), 5);
  // The hook keeps running at every enabling, so Close comes back with a window.
  window.show();
  Menu::instance().enableMenuItems();
  EXPECT_EQ(theFileMenu()->actions().size(), 7);
}

TEST_F(menuBarTest, windowMenuItems) {
  addedMenuItemStuff::windowMenuSetUp(true);
  EXPECT_EQ(texts(theWindowMenu()),
            QStringList({"Minimize", "Zoom", "-", "Main Window", "Log Window", "Archives Window",
                         "-", "Bring All To Front"}));
  QStringList keys;
  for (const QAction* a : theWindowMenu()->actions())
    if (!a->shortcut().isEmpty()) keys << a->shortcut().toString();
  EXPECT_EQ(keys, QStringList({"Ctrl+M", "Ctrl+L", "Ctrl+E"}));
  auto* zoom = dynamic_cast<windowMenuItem*>(theWindowMenu()->actions().at(1));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->type, "zoom");
}

// The application as its menus see it.
struct fakeMenuHost : appMenuHost {
  QWidget* prompt = nullptr;
  bool replies = true;
  QString active;
  Qt::KeyboardModifiers held;
  int resets = 0, updates = 0;
  bool use = false, identityUse = false, quittingNow = false, quitAnswer = true;
  bool noticeOK = false, dialogOK = false, promptOK = false;
  int hides = 0, quitRequests = 0, dialogs = 0;
  QStringList opened;

  struct handler : ZQhidingHandler {
    handler(hidingHost& h, fakeMenuHost& m) : ZQhidingHandler(h, nullptr, nullptr, {}), menu(m) {}
    void doHideForPassword() override { ++menu.hides; }
    fakeMenuHost& menu;
  };
  struct noHost : hidingHost {
    bool onHiding() override { return false; }
    void setOnLaunchOnce() override {}
    bool checkPassword(const QString&) override { return false; }
    void closeAllAlerts(bool) override {}
  } hiding;
  handler hider{hiding, *this};

  bool passwordPromptExists() override { return prompt; }
  bool passwordPromptVisible() override { return prompt && prompt->isVisible(); }
  bool hasAutoReplies() override { return replies; }
  QString autoReplyActive() override { return active; }
  Qt::KeyboardModifiers heldModifiers() override { return held; }
  void inactivePasswordTimerDoReset() override { ++resets; }
  void inactivePasswordTimerUpdate() override { ++updates; }
  ZQhidingHandler* myHidingHandler() override { return &hider; }
  bool usePassword() override { return use; }
  void setUsePassword(bool on) override { use = on; }
  bool identityUsePassword() override { return identityUse; }
  QString identityPassword() override { return "hash"; }
  bool quitting() override { return quittingNow; }
  bool quitRequest(bool) override {
    ++quitRequests;
    return quitAnswer;
  }
  int32_t currentPrefGroup() override { return 0; }
  preferences& prefs() override { throw std::logic_error("not here"); }
  preferences& winStates() override { throw std::logic_error("not here"); }
  QWidget* theMainWin() override { return nullptr; }
  int32_t destinationCount() override { return 0; }
  void showPreferences(int32_t) override {}
  void showAbout() override {}
  void showNetworking() override {}
  void showGroups() override {}
  QWidget* makeGroupsWindow() override { return nullptr; }
  QWidget* WindowUsers() override { return nullptr; }
  std::unique_ptr<preferencesOrderedHandler> makeZibBacksHandler() override { return {}; }
  std::unique_ptr<preferencesOrderedHandler> makeAutoRepliesHandler() override { return {}; }
  bool needPasswordNotice() override { return noticeOK; }
  bool checkPassword(const QString&) override { return promptOK; }
  bool editNamePassword() override {
    ++dialogs;
    if (dialogOK) identityUse = true;
    return dialogOK;
  }
  void openURL(const QUrl& url) override { opened << url.toString(); }
  QString shortVersion() override { return "5.0.1"; }
  QString resources;
  QString resourcesFolder() override { return resources; }
};

TEST_F(menuBarTest, applicationEnablingFollowsTheLock) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  ApplicationAddMenuHandlers(Menu::instance(), app);
  addedMenuItemStuff::windowMenuSetUp(true);
  Menu::instance().updateAutoReplies({"Lunch", "Away & back"}, {});
  EXPECT_EQ(texts(AutoRepliesMenu()), QStringList({"Lunch", "Away && back", "-", "Edit..."}));
  const QList<QAction*> guarded = {
      AppleAbout(), appHideLock(),  EditPrefs(), EditNamePassword(), EditNetworking(),
      EditGroups(), EditZibBacks(), EditUsers(), FilePageSetup(),    AutoRepliesEdit()};
  const QList<QAction*> help = {HelpLocal(), HelpVQXwebsite(), HelpDownloadPDF(), HelpNewVersion(),
                                HelpSupport()};
  QAction* lunch = AutoRepliesMenu()->actions().at(0);
  QAction* away = AutoRepliesMenu()->actions().at(1);

  QWidget prompt;
  struct row {
    QWidget* prompt;
    bool promptShown;
    bool unlocked;
  };
  for (const row& r :
       {row{nullptr, false, false}, row{&prompt, true, false}, row{&prompt, false, true}}) {
    SCOPED_TRACE(r.unlocked);
    host.prompt = r.prompt;
    prompt.setVisible(r.promptShown);
    host.active = "AWAY & Back";  // the active name as another spelling gave it
    Menu::instance().enableMenuItems();
    for (QAction* a : guarded) EXPECT_EQ(a->isEnabled(), r.unlocked) << a->objectName().data();
    for (QAction* a : help) EXPECT_TRUE(a->isEnabled());
    for (QAction* a : theWindowMenu()->actions()) EXPECT_EQ(a->isEnabled(), r.unlocked);
    EXPECT_EQ(lunch->isEnabled(), r.unlocked);
    if (r.unlocked) {
      EXPECT_FALSE(lunch->isChecked());
      EXPECT_TRUE(away->isChecked());
    }
  }
  // Locking again leaves the checks as they were.
  prompt.show();
  Menu::instance().enableMenuItems();
  EXPECT_TRUE(away->isChecked());
  EXPECT_FALSE(away->isEnabled());

  // The Quit item's command key follows Option (Alt) with Command (Control).
  host.held = Qt::AltModifier | Qt::ControlModifier;
  Menu::instance().enableMenuItems();
  EXPECT_EQ(FileQuit()->shortcut(), QKeySequence("Ctrl+Alt+Q"));
  host.held = Qt::ControlModifier;
  Menu::instance().enableMenuItems();
  EXPECT_EQ(FileQuit()->shortcut(), QKeySequence("Ctrl+Q"));
}

// Help's first item opens the manual's pages from the resources, in the desktop's browser.
TEST_F(menuBarTest, helpOpensTheInstalledManual) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  host.resources = dir.path();
  app.HelpLocal_Action();
  EXPECT_TRUE(host.opened.isEmpty()) << "no manual, nothing to open";

  ASSERT_TRUE(QDir(dir.path()).mkpath("manual"));
  QFile page(dir.filePath("manual/index.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  app.HelpLocal_Action();
  EXPECT_EQ(host.opened, QStringList({QUrl::fromLocalFile(page.fileName()).toString()}));
  EXPECT_EQ(host.resets, 2);
}

TEST_F(menuBarTest, quitAndHideAndLockHandlers) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  ApplicationAddMenuHandlers(Menu::instance(), app);
  int ended = 0;
  Menu::instance().standardQuit = [&] { ++ended; };

  // Quit: the request's true keeps the program; false lets the standard quit end it.
  FileQuit()->trigger();
  EXPECT_EQ(host.quitRequests, 1);
  EXPECT_EQ(ended, 0);
  host.quitAnswer = false;
  FileQuit()->trigger();
  EXPECT_EQ(ended, 1);
  // Once quitting, a further Quit is handled and does nothing.
  host.quittingNow = true;
  FileQuit()->trigger();
  EXPECT_EQ(host.quitRequests, 2);
  EXPECT_EQ(ended, 1);

  // Hide and Lock without a password: the notice's Cancel neither hides nor opens the dialog.
  const int resets = host.resets;
  EXPECT_FALSE(app._appHideLock_Action());
  EXPECT_EQ(host.dialogs, 0);
  EXPECT_EQ(host.hides, 0);
  // Notice accepted, dialog left without a password: no hiding.
  host.noticeOK = true;
  app._appHideLock_Action();
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_EQ(host.hides, 0);
  // Dialog confirmed with a password: hidden, and the idle lock takes the new settings.
  host.dialogOK = true;
  app._appHideLock_Action();
  EXPECT_TRUE(host.use);
  EXPECT_EQ(host.updates, 1);
  EXPECT_EQ(host.hides, 1);
  EXPECT_EQ(host.resets, resets);  // Hide and Lock never counts as activity

  // Name and Password with the prompt cancelled: no dialog.
  const int dialogs = host.dialogs;
  EXPECT_FALSE(app.EditNamePassword_Action());
  EXPECT_EQ(host.dialogs, dialogs);
  EXPECT_GT(host.resets, resets);

  // The version check carries the version unchanged.
  HelpNewVersion()->trigger();
  EXPECT_EQ(host.opened.value(0), "https://www.velmorquay.com/cgi/vcheck.cgi?p=15&v=5.0.1");
}

TEST_F(menuBarTest, aFailingHandlerIsReportedWithTheItemAndTheNextChoiceStillServes) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  ApplicationAddMenuHandlers(Menu::instance(), app);
  const betaStuff::betaHooks saved = betaStuff::hooks();
  QStringList shown;
  betaStuff::hooks() = {[&](const QString& m) { shown << m; }, [] {}};
  int prints = 0;
  Menu::instance().addMenuHandler(nullptr, "filePrint", [&]() -> bool {
    if (++prints == 1) throw std::runtime_error("handler bug");
    return true;
  });
  FilePrint()->trigger();
  FilePrint()->trigger();
  betaStuff::hooks() = saved;
  EXPECT_EQ(prints, 2);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("unknownExceptionType in Menu::chosen (app/Menu.cpp:"))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(") " + FilePrint()->objectName() + ":  "))
      << shown[0].toStdString();
}

TEST_F(menuBarTest, commandKeysReachTheFrontWindowThenTheApplication) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  ApplicationAddMenuHandlers(Menu::instance(), app);
  QWidget main, other;
  Menu::instance().menuBarFor(&main);
  Menu::instance().menuBarFor(&other);
  int prints = 0;
  Menu::instance().addMenuHandler(&main, "filePrint", [&] {
    ++prints;
    return true;
  });
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kOutcomeWaitMs));
  Menu::instance().enableMenuItems();
  EXPECT_FALSE(FilePrint()->isEnabled());  // served by a window that is not in front
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main, kOutcomeWaitMs));
  QTest::keyClick(&main, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(prints, 1);
  EXPECT_TRUE(FilePrint()->isEnabled());
  QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(host.quitRequests, 1);

  // A select-all list serves Select All while it has the focus and rows.
  auto* list = new ListBoxSelectAllable(&main);
  list->setColumnCount(1);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const char* row : {"a", "b"}) new QTreeWidgetItem(list, QStringList(row));
  list->show();
  list->setFocus();
  Menu::instance().enableMenuItems();
  ASSERT_TRUE(EditSelectAll()->isEnabled());
  EditSelectAll()->trigger();
  EXPECT_EQ(list->selectedItems().size(), 2);

  // Close, made anew at the enabling that the command key itself brings, closes the window.
  addedMenuItemStuff::fileMenuSetup();
  QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(main.isVisible());
}

// The unlock prompt serves no command: at a locked prompt Ctrl+? opens no Help and Ctrl+Q no
// Confirm Quit, where any other window of the program opens them.
TEST_F(menuBarTest, theUnlockPromptsKeysOpenNoOtherWindow) {
  fakeMenuHost host;
  appMenuHandlers app(host);
  ApplicationAddMenuHandlers(Menu::instance(), app);
  QTemporaryDir dir;
  host.resources = dir.path();
  ASSERT_TRUE(QDir(dir.path()).mkpath("manual"));
  QFile page(dir.filePath("manual/index.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  WindowEnterPassword prompt;
  host.prompt = &prompt;
  QWidget other;
  const struct {
    const char* name;
    QWidget* window;
    int opened;
  } rows[] = {{"another window", &other, 1}, {"the unlock prompt", &prompt, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    host.opened.clear();
    host.quitRequests = 0;
    row.window->show();
    row.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(row.window, kOutcomeWaitMs));
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : row.window;
    QTest::keyClick(keys, Qt::Key_Question, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(host.opened.size(), row.opened);
    EXPECT_EQ(host.quitRequests, row.opened);
    row.window->hide();
  }
  EXPECT_TRUE(prompt.password_txt->text().isEmpty());
}

// Types a key with the text the X11 platform gives it: Control makes letters control
// characters (Ctrl+K is 0x0b), and Backspace, Delete and Escape have theirs.
void typeAsX11(QWidget* target, Qt::Key key, Qt::KeyboardModifiers held) {
  QString text;
  if (key >= Qt::Key_A && key <= Qt::Key_Z)
    text = (held & Qt::ControlModifier) ? QString(QChar(key - Qt::Key_A + 1))
                                        : QString(QChar(key)).toLower();
  else if (key == Qt::Key_Backspace)
    text = QStringLiteral("\x08");
  else if (key == Qt::Key_Delete)
    text = QStringLiteral("\x7f");
  else if (key == Qt::Key_Escape)
    text = QStringLiteral("\x1b");
  QTest::sendKeyEvent(QTest::Press, target, key, text, held);
  QTest::sendKeyEvent(QTest::Release, target, key, text, held);
}

// A window with the bar, in front, for the Edit menu over its controls.
class editMenuTest : public menuBarTest {
 protected:
  void SetUp() override {
    menuBarTest::SetUp();
    window = std::make_unique<QWidget>();
    Menu::instance().menuBarFor(window.get());
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kOutcomeWaitMs));
  }
  QAction* item(const char* name) { return Menu::instance().item(name); }
  // Chooses the item as a user does: the menu opens (the enabling runs), then the choice.
  void choose(const char* name) {
    Menu::instance().enableMenuItems();
    item(name)->trigger();
  }
  // The Edit items that the focused control serves, as they stand after an enabling.
  QStringList enabledEditItems() {
    Menu::instance().enableMenuItems();
    QStringList on;
    for (const char* name :
         {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
      if (item(name)->isEnabled()) on << QString(name).mid(4);
    return on;
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(editMenuTest, editItemsActOnTheFocusedFieldThroughItsHistory) {
  auto* field = new editFieldUndoable(window.get());
  field->setGeometry(10, 10, 300, 40);
  field->show();
  field->setFocus();
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(enabledEditItems(), QStringList({"SelectAll"}));
  QTest::keyClicks(field, "one two");
  EXPECT_EQ(enabledEditItems(), QStringList({"Undo", "SelectAll"}));
  choose("EditUndo");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(enabledEditItems(), QStringList({"Redo", "SelectAll"}));
  choose("EditRedo");
  EXPECT_EQ(field->text(), "one two");
  choose("EditSelectAll");
  EXPECT_EQ(field->textCursor().selectedText(), "one two");
  EXPECT_EQ(enabledEditItems(), QStringList({"Undo", "Cut", "Copy", "Clear", "SelectAll"}));
  choose("EditCut");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "one two");
  choose("EditUndo");  // the cut text comes back, selected
  EXPECT_EQ(field->textCursor().selectedText(), "one two");
  choose("EditClear");
  EXPECT_EQ(field->text(), "");
  choose("EditUndo");
  EXPECT_EQ(field->text(), "one two");
  QGuiApplication::clipboard()->setText("!");
  field->core().target().setSelStart(7);
  EXPECT_TRUE(enabledEditItems().contains("Paste"));
  choose("EditPaste");
  EXPECT_EQ(field->text(), "one two!");
  choose("EditUndo");
  EXPECT_EQ(field->text(), "one two");
  field->core().target().setSelStart(4);
  field->core().target().setSelLength(3);
  QGuiApplication::clipboard()->clear();
  choose("EditCopy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "two");

  // A read-only field offers only Copy and Select All.
  field->setReadOnlyField(true);
  EXPECT_EQ(enabledEditItems(), QStringList({"Copy", "SelectAll"}));
}

TEST_F(editMenuTest, editItemsActOnTheFocusedDateField) {
  auto* field = new timeThing(window.get());
  field->setGeometry(10, 10, 120, 30);
  field->open();
  field->time().fillWithSpecifiedInfo(QTime(9, 5));
  field->show();
  field->setFocus();
  field->core().highlightField(1);
  QGuiApplication::clipboard()->setText("10:30 PM");
  for (const char* never : {"Cut", "Clear", "SelectAll", "Paste"})
    EXPECT_FALSE(enabledEditItems().contains(never)) << never;
  QTest::keyClick(field, Qt::Key_3);
  EXPECT_EQ(field->core().text(), "09:53 AM");
  EXPECT_TRUE(enabledEditItems().contains("Undo"));
  choose("EditUndo");
  EXPECT_EQ(field->core().text(), "09:05 AM");
  EXPECT_FALSE(enabledEditItems().contains("Undo"));
  // Ctrl+Y is Preferences, never the platform's Redo.
  int prefs = 0;
  Menu::instance().addMenuHandler(nullptr, "EditPrefs", [&] { return ++prefs, false; });
  Menu::instance().setEnabler(nullptr, [] { EditPrefs()->setEnabled(true); });
  typeAsX11(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(prefs, 1);
  EXPECT_EQ(field->core().text(), "09:05 AM");
  choose("EditRedo");
  EXPECT_EQ(field->core().text(), "09:53 AM");
  choose("EditCopy");  // the whole text, whatever is selected
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "09:53 AM");
  QGuiApplication::clipboard()->setText("10:30 PM");
  field->core().highlightField(5);  // Paste only over the whole text
  EXPECT_TRUE(enabledEditItems().contains("Paste"));
  choose("EditPaste");
  EXPECT_EQ(field->core().text(), "10:30 PM");
}

TEST_F(editMenuTest, pasteIntoKeyCheckingFieldsIsTestedWhole) {
  auto* digits = new editFieldUndoableKeyChecker(window.get());
  digits->init(false, "0123456789");
  auto* name = new editFieldKeyChecker(window.get());
  name->init(true, ";|");
  for (QWidget* field : {static_cast<QWidget*>(digits), static_cast<QWidget*>(name)}) {
    field->show();
    field->setFocus();
    const bool isDigits = field == digits;
    auto text = [&] { return isDigits ? digits->text() : name->text(); };
    QGuiApplication::clipboard()->setText(isDigits ? "4b" : "a;b");
    ASSERT_TRUE(enabledEditItems().contains("Paste"));
    choose("EditPaste");
    EXPECT_EQ(text(), "");
    QGuiApplication::clipboard()->setText(isDigits ? "45" : "ab");
    choose("EditPaste");
    EXPECT_EQ(text(), isDigits ? "45" : "ab");
    ASSERT_TRUE(enabledEditItems().contains("Undo"));
    choose("EditUndo");
    EXPECT_EQ(text(), "");
  }
}

TEST_F(editMenuTest, selectAllOverAListNeedsRows) {
  auto* list = new ListBoxSelectAllable(window.get());
  list->setColumnCount(1);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->show();
  list->setFocus();
  Menu::instance().enableMenuItems();
  EXPECT_FALSE(EditSelectAll()->isEnabled());
  new QTreeWidgetItem(list, QStringList("a"));
  Menu::instance().enableMenuItems();
  EXPECT_TRUE(EditSelectAll()->isEnabled());
  list->ignoreSelectAll = true;
  Menu::instance().enableMenuItems();
  EXPECT_FALSE(EditSelectAll()->isEnabled());
}

// Command keys typed in a field go to the bar; every other key that edits goes through the
// field's history, so one Undo (itself Ctrl+Z, through the bar) takes the change back.
TEST_F(editMenuTest, commandKeysInAFieldGoToTheBar) {
  int prefs = 0, scans = 0;
  bool scanOn = false;
  Menu& bar = Menu::instance();
  bar.addMenuHandler(nullptr, "EditPrefs", [&] { return ++prefs, false; });
  bar.addMenuHandler(window.get(), "ToolsScanNetwork", [&] { return ++scans, true; });
  bar.setEnabler(nullptr, [] { EditPrefs()->setEnabled(true); });
  bar.setEnabler(window.get(), [&] { item("ToolsScanNetwork")->setEnabled(scanOn); });
  auto* field = new editFieldUndoable(window.get());
  field->setGeometry(10, 10, 300, 40);
  field->show();
  field->setFocus();

  struct row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool scanOn;  // Scan Network (Ctrl+K) enabled
    int selStart, selLength;
    const char* after;
    const char* clipboard;  // after the key
    int prefs, scans;
  };
  const row rows[] = {
      {Qt::Key_Y, Qt::ControlModifier, false, 7, 0, "one two", "clip", 1, 0},
      {Qt::Key_K, Qt::ControlModifier, true, 3, 0, "one two", "clip", 0, 1},
      {Qt::Key_K, Qt::ControlModifier, false, 3, 0, "one two", "clip", 0, 0},
      {Qt::Key_H, Qt::ControlModifier, false, 7, 0, "one two", "clip", 0, 0},
      {Qt::Key_Escape, Qt::NoModifier, false, 7, 0, "one two", "clip", 0, 0},
      {Qt::Key_Insert, Qt::ControlModifier, false, 0, 3, "one two", "one", 0, 0},
      {Qt::Key_Backspace, Qt::ControlModifier, false, 7, 0, "one ", "clip", 0, 0},
      {Qt::Key_Delete, Qt::ControlModifier, false, 0, 0, "two", "clip", 0, 0},
      {Qt::Key_Delete, Qt::ShiftModifier, false, 4, 3, "one ", "two", 0, 0},
      {Qt::Key_Insert, Qt::ShiftModifier, false, 7, 0, "one twoclip", "clip", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(QKeySequence(r.key | r.modifiers).toString().toStdString());
    field->setText("");
    QTest::keyClicks(field, "one two");
    field->core().target().setSelStart(r.selStart);
    field->core().target().setSelLength(r.selLength);
    QGuiApplication::clipboard()->setText("clip");
    prefs = scans = 0;
    scanOn = r.scanOn;
    typeAsX11(field, r.key, r.modifiers);
    EXPECT_EQ(field->text(), r.after);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), r.clipboard);
    EXPECT_EQ(prefs, r.prefs);
    EXPECT_EQ(scans, r.scans);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString(r.after) == "one two" ? "" : "one two");
  }
  // Redo is the bar's Ctrl+Shift+Z: the last row's paste comes back.
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field->text(), "one twoclip");
}

}  // namespace
}  // namespace quillet
