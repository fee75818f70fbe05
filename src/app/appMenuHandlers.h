#pragma once
// The application's side of the menu bar: its enabling pass (which items may be chosen while
// the program is locked or not, and the Quit item's command key) and the handlers of the sixteen
// items it serves, bound to the bar by ApplicationAddMenuHandlers. Every handler but Hide and
// Lock first tells the idle lock that the user was active.
//
// The application object is reached through appMenuHost; the windows of the rest of the program
// (preferences, about box, networking, groups, users, the password dialogs) are the host's.
// Main thread only.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>

#include "widgets/WindowPreferencesOrdered.h"

class QWidget;

namespace quillet {

class Menu;
class ZQhidingHandler;
class preferences;
class preferencesOrderedHandler;

class appMenuHost {
 public:
  virtual ~appMenuHost() = default;

  // Whether the unlock prompt (theWindowEnterPassword) has been made, and whether it shows now.
  // The program counts as locked until it is made and whenever it shows.
  virtual bool passwordPromptExists() = 0;
  virtual bool passwordPromptVisible() = 0;
  // Whether the automatic-reply store exists, and the active reply ("" for none).
  virtual bool hasAutoReplies() = 0;
  virtual QString autoReplyActive() = 0;
  // The modifier keys held now.
  virtual Qt::KeyboardModifiers heldModifiers();

  // The idle lock: the user was active; take the settings from the identity store again.
  virtual void inactivePasswordTimerDoReset() = 0;
  virtual void inactivePasswordTimerUpdate() = 0;
  virtual ZQhidingHandler* myHidingHandler() = 0;
  virtual bool usePassword() = 0;
  virtual void setUsePassword(bool on) = 0;
  // The identity store's "usePassword" and "password".
  virtual bool identityUsePassword() = 0;
  virtual QString identityPassword() = 0;
  virtual bool quitting() = 0;
  virtual bool quitRequest(bool skipOptions) = 0;
  virtual int32_t currentPrefGroup() = 0;
  // The main settings store (its "pageSetup"), and the window-states store.
  virtual preferences& prefs() = 0;
  virtual preferences& winStates() = 0;
  // The main window as a window; null before the start-up has made it.
  virtual QWidget* theMainWin() = 0;
  // The number of entries of the node's destination list.
  virtual int32_t destinationCount() = 0;

  // The windows of the rest of the program.
  virtual void showPreferences(int32_t tab) = 0;  // WIndowPrefs().openToGroup(tab)
  virtual void showAbout() = 0;                   // WindowAbout().init, modal
  virtual void showNetworking() = 0;              // windowNetworking(), its single instance
  virtual void showGroups() = 0;                  // WindowGroups(), its single instance
  virtual QWidget* makeGroupsWindow() = 0;        // a new groups window (doEditGroups)
  virtual QWidget* WindowUsers() = 0;             // the single users window, list "users"
  virtual std::unique_ptr<preferencesOrderedHandler> makeZibBacksHandler() = 0;
  virtual std::unique_ptr<preferencesOrderedHandler> makeAutoRepliesHandler() = 0;
  // "Please set up a password to use this feature", modal: true for OK.
  virtual bool needPasswordNotice() = 0;
  // The unlock prompt, modal, expecting `password`: true when it was passed.
  virtual bool checkPassword(const QString& password) = 0;
  // The name-and-password dialog on the identity store, modal: true when confirmed.
  virtual bool editNamePassword() = 0;

  // The platform: the page setup dialog, the web browser and the program's short version.
  virtual bool getPageSetupFromUser(QString& setup);
  // The folder of the program's resources (the manual lies there); empty when there is none.
  virtual QString resourcesFolder();
  virtual void openURL(const QUrl& url);
  virtual QString shortVersion();
};

class appMenuHandlers {
 public:
  explicit appMenuHandlers(appMenuHost& host);

  // The maker's web site, under which the Help items' pages lie.
  QString webSite = QStringLiteral("https://www.velmorquay.com");

  void Event_EnableMenuItems();

  bool EditPrefs_Action();
  bool AppleAbout_Action();
  bool HelpLocal_Action();
  bool HelpVQXwebsite_Action();
  bool HelpDownloadPDF_Action();
  bool HelpNewVersion_Action();
  bool EditNetworking_Action();
  bool EditGroups_Action();
  bool FilePageSetup_Action();
  bool EditUsers_Action();
  bool FileQuit_Action();
  bool HelpSupport_Action();
  bool EditZibBacks_Action();
  bool AutoRepliesEdit_Action();
  bool _appHideLock_Action();
  bool EditNamePassword_Action();

  void doEditNamePassword();
  void doEditGroups();

  // The open list editors; null when none is open (an editor deletes itself once closed).
  QPointer<WindowPreferencesOrdered> editZibBacksWin;
  QPointer<WindowPreferencesOrdered> editAutoRepliesWin;
  QPointer<QWidget> theWindowGroups;

 private:
  void openEditor(QPointer<WindowPreferencesOrdered>& field,
                  std::unique_ptr<preferencesOrderedHandler> handler);

  appMenuHost& host;
};

// Binds the sixteen items to the application's handlers, in the order of the binding table.
void ApplicationAddMenuHandlers(Menu& bar, appMenuHandlers& handlers);

}  // namespace quillet
