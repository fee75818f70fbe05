#pragma once
// The application as the main window asks of it: the message road's send, the node's name, the
// stores, the messenger for the transcript's archive, the idle lock and hiding. Windows of the
// main window are made here: the composition field, the reminder pop-up, the archive's note and
// the administration window. Event-loop thread only; `owner` outlives it.
#include <QPointer>

#include "app/appAdminHost.h"
#include "mainwindow/mainWindowHost.h"

namespace quillet {

class WindowArchivesNote;
class app;

class appMainWindowHost : public mainWindowHost {
 public:
  explicit appMainWindowHost(app& owner) : owner(owner) {}

  void send(const outgoingMessage& message) override;
  QString myName() override;
  void doResetIdle() override;
  void hideApplication() override;
  bool quitting() override;
  preferences& prefs() override;
  preferences& winStates() override;
  preferencesOrdered& zibBacks() override;
  preferences& groups() override;
  XJnode* node() override;
  XJmessenger* messenger() override;
  bool canScanNetwork() override;
  void scanNetwork() override;
  void editGroups() override;
  void archiveNewMessage(std::shared_ptr<XJmessage> message,
                         std::shared_ptr<XJenvelope> envelope) override;
  void archiveMessageChanged(std::shared_ptr<XJenvelope> envelope) override;
  void archiveMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) override;
  bool askArchiveNote(QString& note) override;
  void answerArchiveNote() override;
  QString transcriptOutOfViewFile() override;
  std::unique_ptr<liveSpellingField> makeCompositionField(QWidget* window) override;
  std::unique_ptr<reminderPopUp> makeReminderPopUp(QWidget* window) override;
  std::unique_ptr<QWidget> makeAdminDrawer(QWidget* parent, std::function<void()> closed) override;

 private:
  app& owner;
  appAdminHost adminSide{owner};          // what the administration window is made over
  QPointer<WindowArchivesNote> openNote;  // the archive's note while it asks
};

}  // namespace quillet
