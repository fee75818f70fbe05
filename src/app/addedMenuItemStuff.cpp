/*
 * Fills the Window menu, rebuilds the top of the File menu and passes window requests on to the
 * hide-and-lock handler. A triggered Window item runs its own Event_Action inside a guarded slot.
 * windowMenuSetUp only appends, so a second call would double its items, while fileMenuSetup first
 * takes out what its previous run put in and can be repeated.
 */
#include "app/addedMenuItemStuff.h"

#include <QMenu>
#include <QWidget>

#include "app/Menu.h"
#include "app/ZQhidingHandler.h"
#include "app/fileMenuItem.h"
#include "core/betaStuff.h"
#include "widgets/windowMenuItem.h"

namespace quillet::addedMenuItemStuff {

namespace {

void addWindowItem(QMenu* menu, const QString& type, const QString& text, const QString& key) {
  auto* item = new windowMenuItem(menu);
  // A separator keeps no text: styles draw a separator's text as a caption.
  if (text == QLatin1String("-")) {
    item->setSeparator(true);
  } else {
    item->setText(text);
    item->setType(type);
    // An empty key leaves the item without a shortcut; "M" gives Ctrl+M.
    if (!key.isEmpty()) item->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + key));
    QObject::connect(item, &QAction::triggered, item,
                     betaStuff::guardedSlot([item] { item->Event_Action(); }));
  }
  menu->addAction(item);
}

// Without CustomizeWindowHint the window has its default frame, which counts as having a close
// button; with the hint set, only an explicit WindowCloseButtonHint counts.
bool hasCloseBox(const QWidget* w) {
  const Qt::WindowFlags flags = w->windowFlags();
  return !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
}

}  // namespace

void windowMenuSetUp(bool withArchives) {
  QMenu* menu = theWindowMenu();
  if (!menu) return;
  addWindowItem(menu, QStringLiteral("minimize"), QStringLiteral("Minimize"), QStringLiteral("M"));
  addWindowItem(menu, QStringLiteral("zoom"), QStringLiteral("Zoom"), {});
  addWindowItem(menu, {}, QStringLiteral("-"), {});
  addWindowItem(menu, QStringLiteral("WindowMain"), QStringLiteral("Main Window"), {});
  addWindowItem(menu, QStringLiteral("WindowLog"), QStringLiteral("Log Window"),
                QStringLiteral("L"));
  if (withArchives)
    addWindowItem(menu, QStringLiteral("archiveWindow"), QStringLiteral("Archives Window"),
                  QStringLiteral("E"));
  addWindowItem(menu, {}, QStringLiteral("-"), {});
  addWindowItem(menu, QStringLiteral("bringAllToFront"), QStringLiteral("Bring All To Front"), {});
}

void fileMenuSetup() {
  QMenu* menu = theFileMenu();
  if (!menu) return;
  // Runs at every enabling of the bar, not only from the Close item's own: once no window was
  // visible at an enabling, Close would otherwise never come back.
  if (!menu->property("quilletCloseHooked").toBool()) {
    // Set before the hook is added, so the later runs that the hook starts do not add another one.
    menu->setProperty("quilletCloseHooked", true);
    Menu::instance().addEnablingHook([] { fileMenuSetup(); });
  }
  // Takes from the top, where the last run inserted: seven actions lose Close and its separator
  // and five stay. An item added to this menu elsewhere would upset that count.
  while (menu->actions().size() > 5) {
    QAction* first = menu->actions().first();
    menu->removeAction(first);
    // Deletion waits for the event loop, since the call may come from the Close item's own signal.
    first->deleteLater();
  }
  QWidget* front = getFrontmostVisibleWindow();
  if (!front) return;
  auto* close = new fileMenuItem(QStringLiteral("Close"), menu);
  close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
  close->setEnabled(hasCloseBox(front));
  menu->insertAction(menu->actions().first(), close);
  // Close is now at index 0, so index 1 is the former first item and the separator lands between
  // the two.
  menu->insertAction(menu->actions().at(1), new fileMenuItem(QStringLiteral("-"), menu));
}

hidingWindowTargets::hidingWindowTargets(ZQhidingHandler& h, std::function<QWidget*()> m,
                                         std::function<QWidget*()> l, std::function<QWidget*()> a)
    : handler(h), main(std::move(m)), log(std::move(l)), archives(std::move(a)) {}

void hidingWindowTargets::showHidingWindows() { handler.showHidingWindows(); }

void hidingWindowTargets::showWindow(QWidget* window) {
  // The window getters answer null when they have no source or the source has no window; such a
  // request is dropped.
  if (window) handler.showWindow(window);
}

QWidget* getFrontmostVisibleWindow() { return windowMenuItem::frontmostVisibleWindow(); }

}  // namespace quillet::addedMenuItemStuff
