#pragma once
// The program's one menu bar: a single model of shared actions, each named like its item, from
// which every document window builds its own QMenuBar (menuBarFor). Every other window of the
// program is given the actions when it is shown (giveActionsTo), so that their shortcuts work in
// every window, dialogs included. A change to an item (text, visibility, enabled state, entries
// inserted at run time) therefore shows in every window.
//
// Choosing an item runs the first handler registered under its name, looking at the focused
// control and its parents up to its window, then the active window, then the application
// (registered with a null owner); a handler that answers false passes the choice on, and when
// nobody handles the Quit item its standard action, `standardQuit`, ends the program. A control
// that is a menuHandlingControl serves items by their names as if it had registered handlers.
//
// Before a menu opens, and before a command key is matched against the items, the enabling
// runs: the run-time set-up hooks first, then every item is enabled when its auto-enable flag
// is on or the focused control or the active window has a handler for it, then the enabling
// passes of the application, of the active window and of the focused control, in that order.
// A key typed with Control that is the shortcut of an enabled item goes to that item, whatever
// the focused control would make of it.
//
// Captions of the definition mark their access letter with "&"; captions made from user or peer
// text go through escapeCaption. Main thread only; needs the QApplication.
#include <QAction>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace quillet {

class Menu : public QObject {
 public:
  // The single bar, made on first use; dropped at program end (or by drop, for tests).
  static Menu& instance();
  static void drop();

  Menu();
  ~Menu() override;

  // A new QMenuBar, owned by `window`, that shows the shared menus. A QMainWindow gets it as its
  // menu bar.
  QMenuBar* menuBarFor(QWidget* window);
  // Makes the shortcuts of every item work while `window` is in front, items added later
  // included. Done for each window of the program as it is shown; doing it again does nothing.
  // A window marked as taking no commands (windowDeclares::setTakesNoCommands) gets none.
  void giveActionsTo(QWidget* window);

  // The item (or menu title) of that name anywhere in the bar, compared without regard to case;
  // null when there is none. Looked up afresh on every call.
  QAction* item(const QString& name) const;
  // The menu whose title item has that name; null when none.
  QMenu* menu(const QString& name) const;
  // The menus in the order of the bar.
  const std::vector<QMenu*>& menus() const { return order; }

  static bool autoEnable(const QAction* action);
  // "&" shown as itself in a caption made of user or peer text.
  static QString escapeCaption(const QString& text);

  using handler = std::function<bool()>;
  using enabler = std::function<void()>;
  // Registers `h` for the item `name` on behalf of `owner` (a window or control; null for the
  // application). A later registration for the same owner and name replaces the earlier one.
  // Registrations of an owner go when it is destroyed.
  void addMenuHandler(QObject* owner, const QString& name, handler h);
  // The enabling pass of `owner` (null: the application), replacing an earlier one.
  void setEnabler(QObject* owner, enabler e);
  // A hook run first at every enabling (the File menu's Close item is rebuilt there).
  void addEnablingHook(enabler e);

  // Runs the enabling as the file comment says.
  void enableMenuItems();
  // Runs the handlers of the item `name` as a choice of it does; true when one handled it.
  bool dispatch(const QString& name);
  // Whether an enabled item has the key as its shortcut.
  bool takesKey(const QKeyEvent& key) const;

  // The Quit item's standard action; QCoreApplication::quit unless set.
  std::function<void()> standardQuit;

  // The AutoReplies menu's entries: one per reply name, above its separator and "Edit...", in
  // the given order; choosing one calls `choose` with the name.
  void updateAutoReplies(const QStringList& names, const std::function<void(QString)>& choose);
  // Enables "Edit..." and every entry, checking exactly the entry named `active`.
  void enableAutoReplies(const QString& active);
  // Disables "Edit..." and every entry; their checks stay.
  void unenableAutoReplies();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu* addMenu(const QString& name, const QString& text);
  QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                   bool autoEnable, QAction::MenuRole role = QAction::NoRole);
  void chosen(const QString& name);
  QList<QWidget*> focusChain() const;
  const handler* findHandler(QObject* owner, const QString& name) const;
  void forget(QObject* owner);

  std::vector<std::unique_ptr<QMenu>> owned;
  std::vector<QMenu*> order;
  QHash<QObject*, QHash<QString, handler>> handlers;  // folded names
  QHash<QObject*, enabler> enablers;
  std::vector<enabler> hooks;
  bool enabling = false;
};

// The items that code looks up by name, each found afresh in the bar on every call. The menu
// titles give their menus.
QMenu* theFileMenu();
QMenu* theWindowMenu();
QMenu* AutoRepliesMenu();
QAction* FileSaveAs();
QAction* FilePageSetup();
QAction* FilePrint();
QAction* FileQuit();
QAction* EditUndo();
QAction* EditRedo();
QAction* EditPaste();
QAction* EditSelectAll();
QAction* EditNamePassword();
QAction* EditUsers();
QAction* EditGroups();
QAction* EditZibBacks();
QAction* EditNetworking();
QAction* EditPrefs();
QAction* ToolsFind();
QAction* ToolsFindAgain();
QAction* ToolsFindInNextFolder();
QAction* ToolsCheckSpelling();
QAction* AutoRepliesEdit();
QAction* HelpLocal();
QAction* HelpVQXwebsite();
QAction* HelpDownloadPDF();
QAction* HelpNewVersion();
QAction* HelpSupport();
QAction* AppleAbout();
QAction* appHideLock();

}  // namespace quillet
