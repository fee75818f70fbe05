/*
 * Plays the program around the main window so that a test can drive it alone. What the window asks
 * for (sends, scans, hiding, idle resets) ends up in public counters and records, while its
 * questions are answered from public fields the test sets beforehand. The constructor builds the
 * stores over one temporary folder and fills the quick replies through setReplies. Objects the
 * window asks the host to make are handed over to it; the test keeps only a plain pointer or a
 * callback to reach them.
 */
#pragma once
// For tests: a host of the main window with its stores in a temporary folder, recording what the
// window sends, and the eight quick replies of a first run.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/aHash.h"
#include "core/preferences.h"
#include "core/preferencesOrdered.h"
#include "core/ui/uiTestApp.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/plainSpellingField.h"
#include "mainwindow/reminderPopUpStandIn.h"
#include "messages/XJattacher.h"

namespace quillet {

// A reminder pop-up whose moment the test sets.
class fakeReminderPopUp : public reminderPopUp {
 public:
  explicit fakeReminderPopUp(QWidget* window) : standIn(window) {}
  QWidget* control() override { return standIn.control(); }
  double reminderDelay() override { return delay; }
  void clearReminder() override { delay = 0; }
  // 0 is what clearReminder leaves, so a test can check that the window cleared the reminder.
  double delay = 0;

 private:
  reminderPopUpStandIn standIn;
};

class mainWindowTestHost : public mainWindowHost {
 public:
  // The parts of a send that can be kept after it. The attacher is shared, so it lives on here
  // when the window lets go of its own; the icon is left out because its pointer is good only
  // until the send returns.
  struct sent {
    QString type, text;
    QStringList recipients;
    std::shared_ptr<XJattacher> attacher;
    double reminderTime;
  };

  mainWindowTestHost() {
    uiTestApp();
    // The three stores share the folder and are kept apart by their names alone.
    settings = std::make_unique<preferences>(folder.path(), nullptr, QStringLiteral("prefs"),
                                             QStringLiteral("pref"), QString());
    states = std::make_unique<preferences>(folder.path(), nullptr, QStringLiteral("window states"),
                                           QStringLiteral("pref"), QString());
    groupStore = std::make_unique<preferences>(folder.path(), nullptr, QStringLiteral("groups"),
                                               QStringLiteral("pref"), QString());
    setReplies({{"Yes", "Yes."},
                {"No", "No."},
                {"OK", "OK."},
                {"Thanks", "Thanks."},
                {"I'm Busy", "I'm busy right now. Please try again later."},
                {"Take Message", "Please take a message for me."},
                {"I'll Take It", "I'll take the call, please put it through."},
                {"Hold", "Please tell them to hold."}});
  }

  // Replaces the quick replies by `items` (name, text), in order.
  void setReplies(const std::vector<std::pair<QString, QString>>& items) {
    // The old store is let go before its file is removed, so that the new one starts from nothing.
    // On the constructor's call neither exists, and the failed removal does no harm. A reference
    // taken from zibBacks() earlier is dead from here on.
    replies.reset();
    QFile::remove(folder.filePath(QStringLiteral("ZibBacks")));
    replies = std::make_unique<preferencesOrdered>(folder.path(), QStringLiteral("ZibBacks"));
    aHash changes;
    QStringList order;
    for (const auto& [name, text] : items) {
      changes.set(name, variant(text));
      order << name;
    }
    // The order is an entry of its own: Yes and No give "_" the value "Yes", a tab, "No". A name
    // must therefore hold no tab, and a reply named "_" would lose its text here.
    changes.set(QStringLiteral("_"), variant(order.join(QLatin1Char('\t'))));
    replies->applyChanges(changes);
  }

  void send(const outgoingMessage& m) override {
    // Copied out as plain strings, in the message's order, for easy comparison in a test.
    QStringList names;
    for (int32_t i = 0; i < m.recipients.len(); ++i) names << m.recipients.get(i).toString();
    sends.push_back({m.type, m.text, names, m.attacher, m.delay});
  }
  QString myName() override { return name; }
  void doResetIdle() override { ++idleResets; }
  void hideApplication() override { ++hides; }
  bool quitting() override { return quit; }
  preferences& prefs() override { return *settings; }
  preferences& winStates() override { return *states; }
  preferencesOrdered& zibBacks() override { return *replies; }
  preferences& groups() override { return *groupStore; }
  // With no node and no messenger, whatever the window does with either must allow for null.
  XJnode* node() override { return nullptr; }
  XJmessenger* messenger() override { return nullptr; }
  // Scanning is allowed until the test sets `scanRunning`; scanNetwork only counts and does not
  // set it.
  bool canScanNetwork() override { return !scanRunning; }
  void scanNetwork() override { ++scans; }
  void editGroups() override {}
  void archiveNewMessage(std::shared_ptr<XJmessage>, std::shared_ptr<XJenvelope>) override {}
  void archiveMessageChanged(std::shared_ptr<XJenvelope>) override {}
  void archiveMessageAddedToFolder(std::shared_ptr<XJenvelope>) override {}
  // Answers at once with true and leaves the note as the caller passed it.
  bool askArchiveNote(QString&) override {
    ++archiveNotesAsked;
    return true;
  }
  QString transcriptOutOfViewFile() override { return outOfViewFile; }
  std::unique_ptr<liveSpellingField> makeCompositionField(QWidget* window) override {
    return std::make_unique<plainSpellingField>(window);
  }
  std::unique_ptr<reminderPopUp> makeReminderPopUp(QWidget* window) override {
    auto made = std::make_unique<fakeReminderPopUp>(window);
    // Taken before ownership goes to the caller: the pointer is good only while the window keeps
    // its pop-up, and a second call replaces it.
    reminder = made.get();
    return made;
  }
  std::unique_ptr<QWidget> makeAdminDrawer(QWidget*, std::function<void()> closed) override {
    ++adminDrawers;
    // Kept so that a test can call it and play the drawer being closed.
    adminClosed = std::move(closed);
    return std::make_unique<QWidget>();
  }

  // Declared before the stores so that it is destroyed after them: the folder must still be there
  // while they close.
  QTemporaryDir folder;
  std::unique_ptr<preferences> settings, states, groupStore;
  std::unique_ptr<preferencesOrdered> replies;
  std::vector<sent> sends;
  QString name = QStringLiteral("alpha");
  QString outOfViewFile;  // empty: the transcript keeps all its text in memory
  fakeReminderPopUp* reminder = nullptr;
  // Empty until makeAdminDrawer has run; calling it before then throws std::bad_function_call.
  std::function<void()> adminClosed;
  int idleResets = 0, hides = 0, scans = 0, adminDrawers = 0, archiveNotesAsked = 0;
  bool quit = false, scanRunning = false;
};

}  // namespace quillet
