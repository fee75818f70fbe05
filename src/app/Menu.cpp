/*
 * Builds one set of shared menus and actions and ties everything to them by item name, compared
 * without regard to case. A choice travels from an action's triggered signal to chosen and on to
 * dispatch, which walks focusChain and then tries the application's own handlers. An
 * application-wide event filter hands the menu titles to windows as they show, and runs
 * enableMenuItems before a command key is matched, because takesKey reads the enabled states that
 * pass leaves behind. Handlers and enablers are both keyed by owner, and forget clears an owner
 * from both tables when it is destroyed.
 */
#include "app/Menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include "core/betaStuff.h"
#include "core/ui/windowDeclares.h"
#include "widgets/menuHandlingControl.h"

namespace quillet {

namespace {

const char* const autoEnableProperty = "quilletAutoEnable";
// The reply's name as given, kept beside the caption because escapeCaption changes the caption.
const char* const replyNameProperty = "quilletReplyName";

// Holds the bar in a function-local static, so it exists from the first call on. After a reset the
// pointer is null and instance() builds a new bar.
std::unique_ptr<Menu>& single() {
  static std::unique_ptr<Menu> bar;
  return bar;
}

// The definition's "Cmd+" is the Control key here.
QKeySequence shortcutOf(const QString& notation) {
  if (notation.isEmpty()) return {};
  QString text = notation;
  // "Cmd+Shift+Z" becomes "Ctrl+Shift+Z". It is then parsed as portable text, so the key names do
  // not depend on the user's language.
  text.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
  return QKeySequence(text, QKeySequence::PortableText);
}

// Walks depth first and lists a submenu's title as well as its contents, separators included.
// Callers that want only choosable items must skip those themselves.
void collect(const QMenu* menu, QList<QAction*>& into) {
  for (QAction* a : menu->actions()) {
    into << a;
    if (a->menu()) collect(a->menu(), into);
  }
}

}  // namespace

Menu& Menu::instance() {
  if (!single()) {
    // The pointer is set only once the constructor has returned, so nothing the constructor runs
    // may call instance(): it would find the pointer still null and start another bar.
    single() = std::make_unique<Menu>();
    // Menus are widgets: they must go while the application object still stands.
    qAddPostRoutine([] { single().reset(); });
  }
  return *single();
}

// Every QMenu and QAction pointer taken from the bar dangles after this. Handlers, enablers and
// hooks go too, and must be registered again on the next bar.
void Menu::drop() { single().reset(); }

Menu::Menu() {
  standardQuit = [] { QCoreApplication::quit(); };

  // The order of the addMenu calls is the order of the bar. An item made with false at the end is
  // enabled only by a handler in the focus chain or by an enabling pass; one made with true starts
  // each enabling switched on.
  QMenu* file = addMenu(QStringLiteral("theFileMenu"), QStringLiteral("&File"));
  addItem(file, QStringLiteral("FileSaveAs"), QStringLiteral("&Save As..."), "Cmd+S", false);
  addItem(file, QStringLiteral("FilePageSetup"), QStringLiteral("Page Set&up..."), {}, false);
  addItem(file, QStringLiteral("FilePrint"), QStringLiteral("&Print..."), "Cmd+P", false);
  // The text "-" makes a separator. Its flag has no effect on the enabling, which passes over
  // separators.
  addItem(file, QStringLiteral("UntitledItem"), QStringLiteral("-"), {}, true);
  // Needs no handler to stay enabled, and its QuitRole is what lets chosen fall back on
  // standardQuit.
  addItem(file, QStringLiteral("FileQuit"), QStringLiteral("Quit"), "Cmd+Q", true,
          QAction::QuitRole);

  QMenu* edit = addMenu(QStringLiteral("UntitledMenu4"), QStringLiteral("&Edit"));
  addItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), "Cmd+Z", false);
  addItem(edit, QStringLiteral("EditRedo"), QStringLiteral("&Redo"), "Cmd+Shift+Z", false);
  addItem(edit, QStringLiteral("UntitledMenu7"), QStringLiteral("-"), {}, false);
  addItem(edit, QStringLiteral("EditCut"), QStringLiteral("&Cut"), "Cmd+X", false);
  addItem(edit, QStringLiteral("EditCopy"), QStringLiteral("C&opy"), "Cmd+C", false);
  addItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), "Cmd+V", false);
  addItem(edit, QStringLiteral("EditClear"), QStringLiteral("C&lear"), {}, false);
  addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), "Cmd+A", false);
  addItem(edit, QStringLiteral("UntitledMenu6"), QStringLiteral("-"), {}, false);
  addItem(edit, QStringLiteral("EditNamePassword"), QStringLiteral("&Name and Password..."), {},
          false);
  addItem(edit, QStringLiteral("EditUsers"), QStringLiteral("&Users..."), "Cmd+U", false);
  addItem(edit, QStringLiteral("EditGroups"), QStringLiteral("&Groups..."), "Cmd+J", false);
  addItem(edit, QStringLiteral("EditZibBacks"), QStringLiteral("&ZibBacks..."), {}, false);
  addItem(edit, QStringLiteral("EditNetworking"), QStringLiteral("Net&working..."), {}, false);
  addItem(edit, QStringLiteral("UntitledMenu5"), QStringLiteral("-"), {}, false);
  addItem(edit, QStringLiteral("EditPrefs"), QStringLiteral("Pre&ferences..."), "Cmd+Y", false,
          QAction::PreferencesRole);

  QMenu* tools = addMenu(QStringLiteral("Tools"), QStringLiteral("&Tools"));
  addItem(tools, QStringLiteral("ToolsFind"), QStringLiteral("&Find..."), "Cmd+F", false);
  addItem(tools, QStringLiteral("ToolsFindAgain"), QStringLiteral("Find A&gain"), "Cmd+G", false);
  addItem(tools, QStringLiteral("ToolsFindInNextFolder"), QStringLiteral("Find In &Next Folder"),
          "Cmd+I", false);
  addItem(tools, QStringLiteral("UntitledMenu2"), QStringLiteral("-"), {}, false);
  addItem(tools, QStringLiteral("ToolsAdminister"), QStringLiteral("Administration"), {}, true);
  addItem(tools, QStringLiteral("ToolsScanNetwork"), QStringLiteral("&Scan Network"), "Cmd+K",
          false);
  addItem(tools, QStringLiteral("ToolsCheckSpelling"), QStringLiteral("Check &Spelling"), "Cmd+;",
          true);
  addItem(tools, QStringLiteral("ToolsDeleteAttachments"), QStringLiteral("Delete Attachments"), {},
          true);
  addItem(tools, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), {}, true);
  addItem(tools, QStringLiteral("ToolsTimestamps"), QStringLiteral("Timestamps"), {}, true);
  addItem(tools, QStringLiteral("ToolsRecipients"), QStringLiteral("Recipients"), {}, true);

  QMenu* replies = addMenu(QStringLiteral("AutoRepliesMenu"), QStringLiteral("AutoReplies"));
  // These two actions must stay the last two of this menu: the AutoReplies methods take everything
  // above them for reply entries.
  addItem(replies, QStringLiteral("UntitledMenu3"), QStringLiteral("-"), {}, true);
  addItem(replies, QStringLiteral("AutoRepliesEdit"), QStringLiteral("Edit..."), {}, true);

  // Starts empty; its items are added at run time.
  addMenu(QStringLiteral("theWindowMenu"), QStringLiteral("&Window"));

  QMenu* help = addMenu(QStringLiteral("Help"), QStringLiteral("&Help"));
  addItem(help, QStringLiteral("HelpLocal"), QStringLiteral("&Quillet Help"), "Cmd+?", false);
  addItem(help, QStringLiteral("divider1"), QStringLiteral("-"), {}, false);
  addItem(help, QStringLiteral("HelpVQXwebsite"), QStringLiteral("&Velmor Quay Software Web site"),
          {}, false);
  addItem(help, QStringLiteral("HelpDownloadPDF"), QStringLiteral("&Download PDF Manual"), {},
          false);
  addItem(help, QStringLiteral("HelpNewVersion"), QStringLiteral("&Check For New Version"), {},
          false);
  addItem(help, QStringLiteral("HelpSupport"), QStringLiteral("&Technical Support"), {}, false);
  addItem(help, QStringLiteral("AppleAbout"), QStringLiteral("About Quillet"), {}, false,
          QAction::AboutRole);
  addItem(help, QStringLiteral("divider2"), QStringLiteral("-"), {}, true);
  addItem(help, QStringLiteral("appHideLock"), QStringLiteral("Hide and Lock"), "Cmd+Shift+H",
          false, QAction::ApplicationSpecificRole);

  // Command keys are matched after the enabling has run, as they are in an opened menu; and
  // every window as it is shown gets the items' shortcuts.
  if (qApp) {
    qApp->installEventFilter(this);
    // Windows already there when the bar is made may have had their Show event before the filter
    // was installed, so they are served here.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (windowDeclares::isProgramWindow(window)) giveActionsTo(window);
  }
}

Menu::~Menu() {
  if (qApp) qApp->removeEventFilter(this);
  // Owners can outlive the bar. They are disconnected before the tables are torn down, so that a
  // late destroyed signal cannot reach forget. The null key stands for the application and has no
  // signal to cut.
  for (auto it = handlers.keyBegin(); it != handlers.keyEnd(); ++it)
    if (*it) disconnect(*it, nullptr, this, nullptr);
  for (auto it = enablers.keyBegin(); it != enablers.keyEnd(); ++it)
    if (*it) disconnect(*it, nullptr, this, nullptr);
}

QMenu* Menu::addMenu(const QString& name, const QString& text) {
  auto menu = std::make_unique<QMenu>(text);
  menu->setObjectName(name);
  // The title action carries the menu's name too: item() finds the title by it, and menu() goes
  // from the title to the menu.
  menu->menuAction()->setObjectName(name);
  menu->menuAction()->setProperty(autoEnableProperty, true);
  connect(menu.get(), &QMenu::aboutToShow, this,
          betaStuff::guardedSlot([this] { enableMenuItems(); }));
  // The raw pointer is taken before the move. `owned` keeps the menu alive, while `order` only
  // refers to it, so the two must change together.
  QMenu* made = menu.get();
  order.push_back(made);
  owned.push_back(std::move(menu));
  return made;
}

QAction* Menu::addItem(QMenu* menu, const QString& name, const QString& text,
                       const QString& shortcut, bool autoEnable, QAction::MenuRole role) {
  // The menu is the action's parent and deletes it.
  auto* action = new QAction(menu);
  action->setObjectName(name);
  action->setProperty(autoEnableProperty, autoEnable);
  if (text == QLatin1String("-")) {
    action->setSeparator(true);
  } else {
    action->setText(text);
    action->setShortcut(shortcutOf(shortcut));
    action->setMenuRole(role);
    // The name is captured by value because the parameter is gone when the signal comes. The
    // choice goes by this name, so changing the action's object name later would not change which
    // handlers run.
    connect(action, &QAction::triggered, this, [this, name] { chosen(name); });
  }
  menu->addAction(action);
  return action;
}

QMenuBar* Menu::menuBarFor(QWidget* window) {
  // Each call makes another bar over the same QMenu objects. A window that is not a QMainWindow
  // just gets the bar as a child widget; no layout is done here.
  auto* bar = new QMenuBar(window);
  for (QMenu* m : order) bar->addMenu(m);
  if (auto* main = qobject_cast<QMainWindow*>(window)) main->setMenuBar(bar);
  return bar;
}

void Menu::giveActionsTo(QWidget* window) {
  // The unlock prompt, for one, serves no command: a locked program opens nothing from its keys.
  if (!windowDeclares::takesCommands(window)) return;
  // Qt finds an item's shortcut through the title of the menu that holds it, so giving a window
  // the menus' titles covers the items made at run time too: the Close item (made anew at every
  // enabling), the Window menu's items and the AutoReplies entries.
  for (QMenu* m : order)
    if (!window->actions().contains(m->menuAction())) window->addAction(m->menuAction());
}

// Goes menu by menu in bar order, title before contents, and returns the first match, so a second
// item with the same name would never be found.
QAction* Menu::item(const QString& name) const {
  for (QMenu* m : order) {
    if (m->menuAction()->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return m->menuAction();
    QList<QAction*> all;
    collect(m, all);
    for (QAction* a : all)
      if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return a;
  }
  return nullptr;
}

QMenu* Menu::menu(const QString& name) const {
  QAction* title = item(name);
  // The name of a plain item gives null as well, since its action holds no menu.
  return title ? title->menu() : nullptr;
}

bool Menu::autoEnable(const QAction* action) {
  // An action that never had the property set reads as false.
  return action->property(autoEnableProperty).toBool();
}

QString Menu::escapeCaption(const QString& text) {
  QString escaped = text;
  // Apply this once, to raw text: "Tom & Jerry" gives "Tom && Jerry", and a second pass would
  // double the signs again.
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  return escaped;
}

void Menu::addMenuHandler(QObject* owner, const QString& name, handler h) {
  // One destroyed connection serves both tables, so it is made only while the owner is in neither.
  // The test must therefore come before the insertion below.
  if (owner && !handlers.contains(owner) && !enablers.contains(owner))
    connect(owner, &QObject::destroyed, this,
            betaStuff::guardedSlot([this, owner] { forget(owner); }));
  // The name is folded here and again in findHandler; the two must fold alike or the lookup
  // misses.
  handlers[owner].insert(name.toCaseFolded(), std::move(h));
}

void Menu::setEnabler(QObject* owner, enabler e) {
  if (owner && !handlers.contains(owner) && !enablers.contains(owner))
    connect(owner, &QObject::destroyed, this,
            betaStuff::guardedSlot([this, owner] { forget(owner); }));
  enablers.insert(owner, std::move(e));
}

// Hooks run in the order they were added and stay for the life of the bar. Adding the same one
// twice runs it twice.
void Menu::addEnablingHook(enabler e) { hooks.push_back(std::move(e)); }

// The owner is already being destroyed, so its pointer serves only as a key. Without the removal,
// a new object at the same address would inherit the old registrations.
void Menu::forget(QObject* owner) {
  handlers.remove(owner);
  enablers.remove(owner);
}

QList<QWidget*> Menu::focusChain() const {
  QList<QWidget*> chain;  // innermost first, the window last
  QWidget* w = QApplication::focusWidget();
  // With neither a focused widget nor an active window the chain is empty, and only the
  // application's handlers and enabler are left.
  if (!w) w = QApplication::activeWindow();
  // Stops at the first window, so a dialog's parent window is not asked. A field in a panel gives
  // field, panel, window.
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) chain << w;
  return chain;
}

// The result points into the table and holds only until `handlers` is changed.
const Menu::handler* Menu::findHandler(QObject* owner, const QString& name) const {
  auto table = handlers.constFind(owner);
  if (table == handlers.constEnd()) return nullptr;
  auto h = table->constFind(name.toCaseFolded());
  return h == table->constEnd() ? nullptr : &*h;
}

void Menu::enableMenuItems() {
  if (enabling) return;  // a hook that opens nothing can still re-enter through a menu
  enabling = true;
  // Hooks may add and delete actions, so they run before any action pointers are collected below.
  for (const enabler& hook : hooks) hook();
  const QList<QWidget*> chain = focusChain();
  for (QMenu* m : order) {
    QList<QAction*> all;
    collect(m, all);
    for (QAction* a : all) {
      // Actions without a name keep their state. The reply entries are such actions:
      // enableAutoReplies and unenableAutoReplies alone set theirs here.
      if (a->isSeparator() || a->menu() || a->objectName().isEmpty()) continue;
      // Having a handler in the chain is enough; what it would answer is not asked. Handlers of
      // the application do not count, so items served only by those need its enabler, run below,
      // to switch them on.
      bool on = autoEnable(a);
      for (QWidget* w : chain) {
        if (on) break;
        auto* control = dynamic_cast<menuHandlingControl*>(w);
        on = findHandler(w, a->objectName()) ||
             (control && control->hasMenuHandler(a->objectName()));
      }
      a->setEnabled(on);
    }
  }
  if (auto e = enablers.constFind(nullptr); e != enablers.constEnd() && *e) (*e)();
  const menuHandlingControl::itemLookup lookup = [this](const QString& name) { return item(name); };
  // The chain is walked backwards, window first, so the focused control has the last word. For one
  // widget, its registered enabler runs before its own EnableMenuItems.
  for (auto w = chain.rbegin(); w != chain.rend(); ++w) {
    if (auto e = enablers.constFind(*w); e != enablers.constEnd() && *e) (*e)();
    if (auto* control = dynamic_cast<menuHandlingControl*>(*w)) control->EnableMenuItems(lookup);
  }
  enabling = false;
}

bool Menu::dispatch(const QString& name) {
  // The chain is taken once, before the first handler runs, so a handler that moves the focus does
  // not change who is asked next. The enabled state is not looked at here: a direct call runs the
  // handlers of a disabled item too.
  for (QWidget* w : focusChain()) {
    // A registered handler that answers false passes the choice first to the same widget's own
    // menuHandler, then to its parent.
    if (const handler* h = findHandler(w, name); h && (*h)()) return true;
    auto* control = dynamic_cast<menuHandlingControl*>(w);
    if (control && control->hasMenuHandler(name) && control->menuHandler(name)) return true;
  }
  if (const handler* h = findHandler(nullptr, name); h && (*h)()) return true;
  return false;
}

// Judges by the states the last enabling left, so enableMenuItems has to run first, as eventFilter
// does.
bool Menu::takesKey(const QKeyEvent& key) const {
  // A shifted symbol ("Cmd+?") arrives with Shift held besides the key it makes.
  const QKeySequence pressed(key.keyCombination());
  // For "Cmd+?" the key arrives as Ctrl+Shift+?, while the item's shortcut is Ctrl+?. Dropping
  // Shift makes the two equal.
  const QKeySequence unshifted(
      QKeyCombination(key.modifiers() & ~Qt::ShiftModifier, Qt::Key(key.key())));
  for (QMenu* m : order) {
    QList<QAction*> all;
    collect(m, all);
    for (const QAction* a : all) {
      if (a->isSeparator() || a->menu() || !a->isEnabled() || !a->isVisible()) continue;
      if (a->shortcut().isEmpty()) continue;
      if (a->shortcut() == pressed || a->shortcut() == unshifted) return true;
    }
  }
  return false;
}

void Menu::chosen(const QString& name) {
  // Every choice from the menus comes in here: a failure names the item after the place.
  betaStuff::guarded(
      [&] {
        // For Quit, a handler's true therefore keeps the program running, and false from all of
        // them lets the standard action end it.
        if (dispatch(name)) return;
        // Looked up only after the handlers have run, since they may have changed the menus.
        QAction* a = item(name);
        if (a && a->menuRole() == QAction::QuitRole && standardQuit) standardQuit();
      },
      name);
}

bool Menu::eventFilter(QObject* watched, QEvent* event) {
  return betaStuff::guarded(betaStuff::failWith(false), [&]() -> bool {
    // A filter on the application sees events for objects of every kind; the isWidgetType test is
    // what makes the cast below valid.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (windowDeclares::isProgramWindow(widget)) giveActionsTo(widget);
    } else if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Plain typing skips the enabling. For command keys it must come before takesKey, both for
      // fresh states and because hooks may remake items, and with them their shortcuts.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        enableMenuItems();
      // Command keys belong to the bar: a text control's own binding of the same key (Ctrl+Y as
      // Redo, Ctrl+K as delete to the end of the line) must not override an enabled item. The
      // override is refused, so the key goes to the item; it reaches the control only when no
      // enabled item takes it.
      if ((key->modifiers() & Qt::ControlModifier) && !QApplication::activePopupWidget() &&
          takesKey(*key)) {
        // Returning true keeps the event from the control, and leaving it ignored lets Qt go on to
        // match shortcuts. Only Control keys are withheld this way, and not while a popup is open.
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  });
}

void Menu::updateAutoReplies(const QStringList& names, const std::function<void(QString)>& choose) {
  QMenu* m = menu(QStringLiteral("AutoRepliesMenu"));
  if (!m) return;
  // Removes from the top until just the separator and "Edit..." remain.
  while (m->actions().size() > 2) {
    QAction* first = m->actions().first();
    m->removeAction(first);
    // Deletion waits for the event loop, because the entry may be the very one whose triggered
    // signal led here.
    first->deleteLater();
  }
  // Names are taken last to first and each is put on top, which gives the order asked for: for
  // "Lunch", "Away" the entry "Away" goes in first and "Lunch" then lands above it.
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    auto* entry = new QAction(escapeCaption(*name), m);
    entry->setProperty(replyNameProperty, *name);
    // Qt toggles the check when the entry is chosen; the next enableAutoReplies sets it again from
    // the active name.
    entry->setCheckable(true);
    connect(entry, &QAction::triggered, this, betaStuff::guardedSlot([choose, n = *name] {
              if (choose) choose(n);
            }));
    // A null position appends, which covers a menu with no actions.
    m->insertAction(m->actions().isEmpty() ? nullptr : m->actions().first(), entry);
  }
}

void Menu::enableAutoReplies(const QString& active) {
  if (QAction* edit = item(QStringLiteral("AutoRepliesEdit"))) edit->setEnabled(true);
  if (QMenu* m = menu(QStringLiteral("AutoRepliesMenu"))) {
    const QList<QAction*> all = m->actions();
    // Leaves out the last two actions: with four in the menu, i takes 0 and 1; with two, the loop
    // does not run.
    for (qsizetype i = 0; i + 2 < all.size(); ++i) {
      all[i]->setEnabled(true);
      // Names compare as the stores compare them, without regard to letter case.
      all[i]->setChecked(
          all[i]->property(replyNameProperty).toString().compare(active, Qt::CaseInsensitive) == 0);
    }
  }
}

// Touches only the enabled state, so the active reply stays marked while its entry is disabled.
void Menu::unenableAutoReplies() {
  if (QAction* edit = item(QStringLiteral("AutoRepliesEdit"))) edit->setEnabled(false);
  if (QMenu* m = menu(QStringLiteral("AutoRepliesMenu"))) {
    const QList<QAction*> all = m->actions();
    for (qsizetype i = 0; i + 2 < all.size(); ++i) all[i]->setEnabled(false);
  }
}

// clang-format off
QMenu* theFileMenu() { return Menu::instance().menu(QStringLiteral("theFileMenu")); }
// These functions go through instance(), so the first call builds the bar if there is none.
QMenu* theWindowMenu() { return Menu::instance().menu(QStringLiteral("theWindowMenu")); }
QMenu* AutoRepliesMenu() { return Menu::instance().menu(QStringLiteral("AutoRepliesMenu")); }
// The string must match the name given to addItem in the constructor. A mismatch still compiles
// and shows only as a null result at run time.
QAction* FileSaveAs() { return Menu::instance().item(QStringLiteral("FileSaveAs")); }
QAction* FilePageSetup() { return Menu::instance().item(QStringLiteral("FilePageSetup")); }
QAction* FilePrint() { return Menu::instance().item(QStringLiteral("FilePrint")); }
QAction* FileQuit() { return Menu::instance().item(QStringLiteral("FileQuit")); }
QAction* EditUndo() { return Menu::instance().item(QStringLiteral("EditUndo")); }
QAction* EditRedo() { return Menu::instance().item(QStringLiteral("EditRedo")); }
// Cut, Copy and Clear have no function of this kind; they are reached through item() with their
// names.
QAction* EditPaste() { return Menu::instance().item(QStringLiteral("EditPaste")); }
QAction* EditSelectAll() { return Menu::instance().item(QStringLiteral("EditSelectAll")); }
QAction* EditNamePassword() { return Menu::instance().item(QStringLiteral("EditNamePassword")); }
QAction* EditUsers() { return Menu::instance().item(QStringLiteral("EditUsers")); }
QAction* EditGroups() { return Menu::instance().item(QStringLiteral("EditGroups")); }
QAction* EditZibBacks() { return Menu::instance().item(QStringLiteral("EditZibBacks")); }
QAction* EditNetworking() { return Menu::instance().item(QStringLiteral("EditNetworking")); }
QAction* EditPrefs() { return Menu::instance().item(QStringLiteral("EditPrefs")); }
QAction* ToolsFind() { return Menu::instance().item(QStringLiteral("ToolsFind")); }
QAction* ToolsFindAgain() { return Menu::instance().item(QStringLiteral("ToolsFindAgain")); }
QAction* ToolsFindInNextFolder() {
  return Menu::instance().item(QStringLiteral("ToolsFindInNextFolder"));
}
QAction* ToolsCheckSpelling() {
  return Menu::instance().item(QStringLiteral("ToolsCheckSpelling"));
}
QAction* AutoRepliesEdit() { return Menu::instance().item(QStringLiteral("AutoRepliesEdit")); }
QAction* HelpLocal() { return Menu::instance().item(QStringLiteral("HelpLocal")); }
QAction* HelpVQXwebsite() { return Menu::instance().item(QStringLiteral("HelpVQXwebsite")); }
QAction* HelpDownloadPDF() { return Menu::instance().item(QStringLiteral("HelpDownloadPDF")); }
QAction* HelpNewVersion() { return Menu::instance().item(QStringLiteral("HelpNewVersion")); }
QAction* HelpSupport() { return Menu::instance().item(QStringLiteral("HelpSupport")); }
QAction* AppleAbout() { return Menu::instance().item(QStringLiteral("AppleAbout")); }
QAction* appHideLock() { return Menu::instance().item(QStringLiteral("appHideLock")); }
// clang-format on

}  // namespace quillet
