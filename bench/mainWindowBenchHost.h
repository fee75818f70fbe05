#pragma once
// The application as the main window sees it, for the benchmarks that put the window over a
// whole office: its stores in a temporary folder, the directory the benchmark gives, and a send
// that keeps the moment the message came and how many it names.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "core/preferences.h"
#include "core/preferencesOrdered.h"
#include "directory/XJdestinationList.h"
#include "mainwindow/mainWindowHost.h"
#include "mainwindow/mainWindowParts.h"
#include "mainwindow/plainSpellingField.h"
#include "mainwindow/reminderPopUpStandIn.h"

namespace quillet::benchSupport {

class mainWindowBenchHost : public mainWindowHost {
 public:
  // `users` is not owned and outlives the host; `ownName` is the user the window serves.
  mainWindowBenchHost(XJdestinationList& users, QString ownName)
      : settings(folder.path(), nullptr, QStringLiteral("prefs"), QStringLiteral("pref"), {}),
        states(folder.path(), nullptr, QStringLiteral("window states"), QStringLiteral("pref"), {}),
        groupStore(folder.path(), nullptr, QStringLiteral("groups"), QStringLiteral("pref"), {}),
        replies(folder.path(), QStringLiteral("ZibBacks")),
        users(users),
        ownName(std::move(ownName)) {}

  void send(const outgoingMessage& m) override {
    queuedAt = clock.nsecsElapsed();
    recipients = m.recipients.len();
  }
  QString myName() override { return ownName; }
  void doResetIdle() override {}
  void hideApplication() override {}
  bool quitting() override { return false; }
  preferences& prefs() override { return settings; }
  preferences& winStates() override { return states; }
  preferencesOrdered& zibBacks() override { return replies; }
  preferences& groups() override { return groupStore; }
  XJnode* node() override { return nullptr; }
  XJmessenger* messenger() override { return nullptr; }
  XJdestinationList* destinations() override { return &users; }
  bool canScanNetwork() override { return false; }
  void scanNetwork() override {}
  void editGroups() override {}
  void archiveNewMessage(std::shared_ptr<XJmessage>, std::shared_ptr<XJenvelope>) override {}
  void archiveMessageChanged(std::shared_ptr<XJenvelope>) override {}
  void archiveMessageAddedToFolder(std::shared_ptr<XJenvelope>) override {}
  bool askArchiveNote(QString&) override { return false; }
  std::unique_ptr<liveSpellingField> makeCompositionField(QWidget* window) override {
    return std::make_unique<plainSpellingField>(window);
  }
  std::unique_ptr<reminderPopUp> makeReminderPopUp(QWidget* window) override {
    return std::make_unique<reminderPopUpStandIn>(window);
  }
  std::unique_ptr<QWidget> makeAdminDrawer(QWidget*, std::function<void()>) override {
    return nullptr;
  }

  QElapsedTimer clock;
  qint64 queuedAt = -1;
  int32_t recipients = 0;

 private:
  QTemporaryDir folder;
  preferences settings, states, groupStore;
  preferencesOrdered replies;
  XJdestinationList& users;
  QString ownName;
};

}  // namespace quillet::benchSupport
