#include "app/appMainWindowHost.h"

#include <QWidget>

#include "alerts/ZQzibBacks.h"
#include "app/QuilletMessenger.h"
#include "app/ZQgroups.h"
#include "app/app.h"
#include "app/inactivePasswordTimer.h"
#include "core/ZQprefs.h"
#include "core/ui/ProcessDeclares.h"
#include "mainwindow/plainSpellingField.h"
#include "mainwindow/reminderPopUpStandIn.h"
#include "transport/XJnode.h"

namespace quillet {

void appMainWindowHost::send(const QString& type, const QString& text, const list& recipients,
                             std::shared_ptr<XJattacher> attacher, XJtransferProgress* progress,
                             const QImage* icon, double reminderTime) {
  owner.send(type, text, recipients, std::move(attacher), QString(), progress, false, icon,
             reminderTime, false);
}

QString appMainWindowHost::myName() { return owner.node ? owner.node->getMyname() : QString(); }

void appMainWindowHost::doResetIdle() {
  if (owner.myInactivePasswordTimer) owner.myInactivePasswordTimer->doReset();
}

void appMainWindowHost::hideApplication() { ProcessDeclares::ProcessShowHideApp(false); }

bool appMainWindowHost::quitting() { return owner.quitting(); }
preferences& appMainWindowHost::prefs() { return *owner.prefs; }
preferences& appMainWindowHost::winStates() { return *owner.winStates; }
preferencesOrdered& appMainWindowHost::zibBacks() { return *owner.zibBacks; }
preferences& appMainWindowHost::groups() { return *owner.groups; }
XJnode* appMainWindowHost::node() { return owner.node.get(); }
XJmessenger* appMainWindowHost::messenger() { return owner.messenger.get(); }

bool appMainWindowHost::canScanNetwork() {
  return owner.messenger && !owner.messenger->scanner && !owner.quitting();
}

void appMainWindowHost::scanNetwork() { owner.scanNetwork(); }
void appMainWindowHost::editGroups() { owner.doEditGroups(); }

void appMainWindowHost::archiveNewMessage(std::shared_ptr<XJmessage> message,
                                          std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientNewMessage(std::move(message), std::move(envelope));
}

void appMainWindowHost::archiveMessageChanged(std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientMessageChanged(std::move(envelope));
}

void appMainWindowHost::archiveMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) {
  owner.XJmessengerClientMessageAddedToFolder(std::move(envelope));
}

// Stand-in until the archive's note dialog exists: archived transcripts carry no note.
bool appMainWindowHost::askArchiveNote(QString& note) {
  note.clear();
  return true;
}

// Stand-in until the live-spelling field exists.
std::unique_ptr<liveSpellingField> appMainWindowHost::makeCompositionField(QWidget* window) {
  return std::make_unique<plainSpellingField>(window);
}

// Stand-in until the reminder pop-up exists.
std::unique_ptr<reminderPopUp> appMainWindowHost::makeReminderPopUp(QWidget* window) {
  return std::make_unique<reminderPopUpStandIn>(window);
}

// Stand-in until the administration window exists: Administration opens nothing.
std::unique_ptr<QWidget> appMainWindowHost::makeAdminDrawer(QWidget*, std::function<void()>) {
  return nullptr;
}

}  // namespace quillet
