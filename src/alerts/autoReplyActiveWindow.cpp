/*
 * Shows the active automatic reply in a small window with an editable text, and reports once when
 * it closes. make is the way in: it builds the window, restores its saved place, fills it from the
 * reply store, shows it and hands it out under shared ownership. The deactivate button and the
 * close box both end in closeEvent, which runs the callback given at construction. Edits stay in
 * the field, where replyText reads them; nothing here writes them back to the store.
 */
#include "alerts/autoReplyActiveWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/betaStuff.h"
#include "core/preferencesOrdered.h"
#include "widgets/anchorLayout.h"

namespace quillet {

std::shared_ptr<autoReplyActiveWindow> autoReplyActiveWindow::make(const QString& name,
                                                                   preferencesOrdered& replies,
                                                                   preferences* winStates,
                                                                   std::function<void()> closed) {
  auto* window = new autoReplyActiveWindow(replies, std::move(closed));
  betaStuff::guarded([&] {
    // Set before Constructor, which is given the saved state, so that only the place is taken from
    // it and the fixed size of this window stands.
    window->ignoreSize = true;
    if (winStates) window->Constructor(*winStates, QStringLiteral("autoReplies"));
    window->setup(name);
    window->showWindow();
  });
  // The last reference may go inside the callback that closeEvent runs, while the window's own
  // code is still on the stack. deleteLater puts the destruction off until control is back in the
  // event loop; a plain delete would destroy the window in the middle of its event.
  return std::shared_ptr<autoReplyActiveWindow>(window,
                                                [](autoReplyActiveWindow* w) { w->deleteLater(); });
}

autoReplyActiveWindow::autoReplyActiveWindow(preferencesOrdered& theReplies,
                                             std::function<void()> whenClosed)
    : winStateWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      replies(theReplies),
      closed(std::move(whenClosed)) {
  setWindowTitle(QStringLiteral("Quillet AutoReply"));
  QFont font = this->font();
  font.setPointSize(12);
  setFont(font);

  titleText = new QLabel(this);
  titleText->setObjectName(QStringLiteral("titleText"));
  titleText->setTextFormat(Qt::PlainText);  // the name is the user's or a peer's text
  reply = new QLineEdit(this);
  reply->setObjectName(QStringLiteral("reply"));
  PushButton1 = new QPushButton(QStringLiteral("Deactivate AutoReply"), this);
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  PushButton1->setAutoDefault(false);

  using L = anchorLayout;
  auto* layout = new anchorLayout(this, QSize(designWidth, designHeight));
  layout->add(titleText, {20, 14, 426, 20}, L::lockLeft | L::lockTop | L::lockRight);
  layout->add(reply, {20, 46, 426, 67}, L::lockAll);
  layout->add(PushButton1, {293, 125, 153, 20}, L::lockRight | L::lockBottom);
  // Not resizable: the window takes the design's size, grown where its texts need more.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(reply, PushButton1);

  // Goes through close() so that the button takes the same path as the close box and the callback
  // runs from one place.
  connect(PushButton1, &QPushButton::clicked, this, betaStuff::guardedSlot([this] { close(); }));
}

void autoReplyActiveWindow::setup(const QString& name) {
  // For "Gone Home" the title reads "The Gone Home AutoReply is currently active". The inserted
  // name is not searched again, so a name that itself contains "$1" is shown as it is.
  titleText->setText(QStringLiteral("The $1 AutoReply is currently active").replace("$1", name));
  // A reply the store no longer holds shows empty.
  reply->setText(replies.get(name).toString());
  reply->setCursorPosition(static_cast<int>(reply->text().size()));
}

void autoReplyActiveWindow::showWindow() {
  // show alone does not bring a window forward that is already visible behind others, hence the
  // raise and the activation.
  show();
  raise();
  activateWindow();
}

QString autoReplyActiveWindow::replyText() { return reply->text(); }

// Sets the menu entries for the time this window is in charge of them: editing and settings
// entries go off, help and hide-and-lock stay on.
void autoReplyActiveWindow::Event_EnableMenuItems(const menuHandlingControl::itemLookup& item) {
  betaStuff::guarded([&] {
    auto set = [&](const char* name, bool on) {
      // A name the lookup does not find is skipped, so a menu bar without some of these entries is
      // fine.
      if (QAction* a = item(QString::fromLatin1(name))) a->setEnabled(on);
    };
    set("AppleAbout", false);
    set("appHideLock", true);
    for (const char* name :
         {"EditPaste", "EditSelectAll", "EditPrefs", "EditNamePassword", "EditNetworking",
          "EditGroups", "EditZibBacks", "EditUsers", "FilePageSetup"})
      set(name, false);
    for (const char* name :
         {"HelpDownloadPDF", "HelpVQXwebsite", "HelpLocal", "HelpNewVersion", "HelpSupport"})
      set(name, true);
    // Every entry of these menus, the AutoReplies' "Edit..." included.
    for (const char* name : {"AutoRepliesMenu", "theWindowMenu"}) {
      QAction* title = item(QString::fromLatin1(name));
      // Covers both a title that was not found and an entry without a submenu; the loop is then
      // left out.
      if (QMenu* menu = title ? title->menu() : nullptr)
        for (QAction* a : menu->actions())
          if (!a->isSeparator()) a->setEnabled(false);
    }
  });
}

void autoReplyActiveWindow::closeEvent(QCloseEvent* event) {
  betaStuff::guarded([&] {
    // The base class goes first, while the window is certain to be whole; after the callback no
    // member may be touched.
    winStateWindow::closeEvent(event);
    // The exchange empties `closed` before the call, so a second close event finds nothing to run.
    // It also moves the function into a local, which stays valid even if the callback gives up the
    // window.
    if (auto done = std::exchange(closed, nullptr)) done();  // may let this window go
  });
}

// Calls QWidget's handler directly and so passes over the one of winStateWindow.
void autoReplyActiveWindow::resizeEvent(QResizeEvent* event) {
  // Only the place is shared with the editor: its size is the editor's own.
  QWidget::resizeEvent(event);
}

}  // namespace quillet
