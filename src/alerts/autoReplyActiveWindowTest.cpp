/*
 * Checks the window shown while an automatic reply is active: its title and editable text, its
 * closing, its saved place and the menu items it leaves enabled. The fixture keeps two stores on
 * one temporary directory, and its make() opens a window on them whose callback adds to `ends`.
 * The last test opens no window: it calls the static menu handler with a lookup over actions of
 * its own.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "alerts/XJautoReplies.h"
#include "alerts/autoReplyActiveWindow.h"
#include "core/preferences.h"
#include "core/ui/uiTestApp.h"
#include "widgets/windowState.h"

namespace quillet {
namespace {

class autoReplyActiveWindowTest : public ::testing::Test {
 protected:
  autoReplyActiveWindowTest() { uiTestApp(); }
  ~autoReplyActiveWindowTest() override {
    // Letting go of the window only schedules its deletion. Sending the deferred deletes here
    // destroys it while `replies`, to which it holds a reference, still exists.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void make(const QString& name) {
    window = autoReplyActiveWindow::make(name, replies, &states, [this] { ++ends; });
  }

  // Declared first, so destroyed last: the directory outlasts the stores built on its path.
  QTemporaryDir dir;
  XJautoReplies replies{dir.path()};
  preferences states{dir.path(), nullptr, "window states", "prefs", ""};
  std::shared_ptr<autoReplyActiveWindow> window;
  int ends = 0;
};

TEST_F(autoReplyActiveWindowTest, ShowsTheReplyAndItsTextReadyForEditing) {
  make("Gone Home");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Quillet AutoReply");
  EXPECT_EQ(window->titleText->text(), "The Gone Home AutoReply is currently active");
  EXPECT_EQ(window->replyText(), "I've gone home for the day.");
  EXPECT_EQ(window->reply->cursorPosition(), window->reply->text().size());
  EXPECT_EQ(window->PushButton1->text(), "Deactivate AutoReply");
  EXPECT_FALSE(window->isModal());
  EXPECT_GE(window->width(), autoReplyActiveWindow::designWidth);
  EXPECT_GE(window->height(), autoReplyActiveWindow::designHeight);

  window->reply->setText("Back at nine");
  EXPECT_EQ(window->replyText(), "Back at nine");
  EXPECT_EQ(replies.get("Gone Home").toString(), "I've gone home for the day.");  // not stored

  // Another reply replaces title and text; a name the store lacks shows an empty text.
  window->setup("Back Soon");
  EXPECT_EQ(window->replyText(), "I'm out.  I'll be back soon.");
  // The store has no such name, so the text is empty. Plain text format makes the label show "<b>"
  // as characters instead of reading it as markup.
  window->setup("Gone & <b>");
  EXPECT_EQ(window->titleText->textFormat(), Qt::PlainText);
  EXPECT_EQ(window->replyText(), "");
}

TEST_F(autoReplyActiveWindowTest, EveryCloseEndsTheReplyOnce) {
  make("Unavailable");
  window->PushButton1->click();
  EXPECT_EQ(ends, 1);
  // The fixture still holds the window that the click closed, so it can be closed a second time;
  // the count must stay at 1.
  window->close();
  EXPECT_EQ(ends, 1);
  // `ends` is not reset for the second window, so its one close brings the count from 1 to 2.
  make("Unavailable");
  window->showMinimized();
  EXPECT_EQ(ends, 1);  // minimized, still active
  window->close();
  EXPECT_EQ(ends, 2);
}

TEST_F(autoReplyActiveWindowTest, SharesOnlyItsPlaceWithTheEditor) {
  // This state must be stored before make(), because the window gets its place while it is made.
  auto editorState = std::make_shared<windowState>();
  editorState->left = 140;
  editorState->top = 120;
  editorState->width = 700;
  editorState->height = 500;
  editorState->visible = true;
  states.set_("autoReplies", variant(editorState));
  make("Unavailable");
  EXPECT_EQ(window->geometry().topLeft(), QPoint(140, 120));
  EXPECT_LT(window->width(), 700);
  window->resize(window->width() + 10, window->height() + 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(editorState->width, 700);  // the editor's size stays its own
  EXPECT_EQ(editorState->height, 500);
}

TEST_F(autoReplyActiveWindowTest, InFrontItLeavesLittleOfTheMenuBar) {
  QMenu replyMenu, windowMenu;
  QList<QAction*> all;
  auto named = [&](const QString& name, QMenu* menu = nullptr) {
    auto* a = menu ? menu->menuAction() : new QAction(name, &replyMenu);
    a->setObjectName(name);
    // Each action starts in the opposite of the state expected at the end, so one the handler
    // leaves alone fails the check.
    a->setEnabled(!name.startsWith("Help") && name != "appHideLock");
    all << a;
    return a;
  };
  for (const char* n :
       {"AppleAbout", "appHideLock", "EditPaste", "EditSelectAll", "EditPrefs", "EditNamePassword",
        "EditNetworking", "EditGroups", "EditZibBacks", "EditUsers", "FilePageSetup",
        "HelpDownloadPDF", "HelpVQXwebsite", "HelpLocal", "HelpNewVersion", "HelpSupport"})
    named(n);
  named("AutoRepliesMenu", &replyMenu);
  named("theWindowMenu", &windowMenu);
  // These items are not in `all`, so the lookup cannot find them; the handler has to reach them
  // through their menus.
  QAction* entry = replyMenu.addAction("Lunch");
  replyMenu.addSeparator();
  QAction* edit = replyMenu.addAction("Edit...");
  QAction* windowItem = windowMenu.addAction("Quillet");
  autoReplyActiveWindow::Event_EnableMenuItems([&](const QString& name) -> QAction* {
    for (QAction* a : all)
      if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
  });
  for (QAction* a : all) {
    if (a->menu()) continue;
    const bool on = a->objectName().startsWith("Help") || a->objectName() == "appHideLock";
    EXPECT_EQ(a->isEnabled(), on) << a->objectName().toStdString();
  }
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_FALSE(windowItem->isEnabled());
}

}  // namespace
}  // namespace quillet
