// The application as the messenger's client: the archive window's list follows the stores, the
// main window shows when a scan runs, and the user is asked once before old mail is deleted
// automatically for the first time.
#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "app/appMenuHandlers.h"
#include "app/appMessageRoad.h"
#include "app/appPlatform.h"
#include "app/appScanHost.h"
#include "app/heldQuestions.h"
#include "archive/archiveWindowView.h"
#include "core/ZQprefs.h"
#include "core/betaStuff.h"
#include "mainwindow/mainWindowView.h"
#include "messages/XJenvelope.h"
#include "messaging/XJmessengerServer.h"
#include "transport/XJnode.h"
#include "transport/XJstuff.h"

namespace quillet {

namespace {
constexpr int32_t sendingFolder = 2;
}  // namespace

void app::XJmessengerClientNewMessage(std::shared_ptr<XJmessage>, std::shared_ptr<XJenvelope>) {}

void app::XJmessengerClientFolderChanged(int32_t folderID) {
  if (theArchivesWin && theArchivesWin->isFolderCurrent(folderID))
    theArchivesWin->folderChanged(folderID);
}

void app::XJmessengerClientMessageChanged(std::shared_ptr<XJenvelope> envelope) {
  if (!envelope || !theArchivesWin) return;
  if (theArchivesWin->isFolderCurrent(envelope->folderID)) {
    theArchivesWin->updateMessage(envelope->id);
  } else {
    // Moved where the view shown does not reach (the Trash, seen from "All"): its row goes.
    theArchivesWin->messageIDwasDeleted(envelope->id);
  }
}

void app::XJmessengerClientMessageAddedToFolder(std::shared_ptr<XJenvelope> envelope) {
  if (!envelope || !theArchivesWin || !theArchivesWin->isFolderCurrent(envelope->folderID)) return;
  // Only a server lists control mail and mail still being sent.
  const bool amServer = node && XJstuff::XJNhasNodeFlag(node->myFlags, QStringLiteral("s"));
  if (!amServer && (envelope->isInternalMessage() || envelope->folderID == sendingFolder)) return;
  theArchivesWin->insertRow(envelope);
}

void app::XJmessengerClientMessageDeletedFromFolder(const QString& messageID, int32_t folderID) {
  if (theArchivesWin && theArchivesWin->isFolderCurrent(folderID))
    theArchivesWin->messageIDwasDeleted(messageID);
}

namespace {
const QString firstAutoDeleteKey = QStringLiteral("firstAutoDelete");
}  // namespace

bool app::XJmessengerClientCancelAutoDelete(const QStringList&) {
  bool cancel = false;
  betaStuff::guarded([&] {
    if (!prefs || !prefs->get(firstAutoDeleteKey).toBool()) return;
    if (questions->holding()) {
      // The question waits for the unlock, and this run with it: it goes ahead once agreed to.
      cancel = true;
      questions->ask(
          [this] {
            if (askFirstAutoDelete()) autoDeleteOldMail();
          },
          firstAutoDeleteKey);
      return;
    }
    cancel = !askFirstAutoDelete();
  });
  return cancel;
}

bool app::askFirstAutoDelete() {
  if (!prefs || !prefs->get(firstAutoDeleteKey).toBool()) return true;
  if (platform.askYesNo(
          QStringLiteral("Ok to delete old sent mail and trash?"),
          QStringLiteral(
              "By default Quillet automatically deletes trash if it is older than one month."))) {
    // Asked once, and only cleared once the user agreed: a refusal asks again next time.
    prefs->setSave(firstAutoDeleteKey, false);
    return true;
  }
  // The Archive tab, where the Trash's deletion is set.
  currentPrefGroup = 2;
  menuHandlers->EditPrefs_Action();
  return false;
}

void app::XJmessengerClientNetworkScanFinished() {
  if (startBonjourAfterScan) {
    startBonjourNow();
    startBonjourAfterScan = false;
  }
  if (theMainWin) theMainWin->setScanningVisible(false);
}

void app::XJmessengerClientNetworkScanStarting() {
  if (theMainWin) theMainWin->setScanningVisible(true);
}

void app::XJmessengerClientChangingMessageStatus(std::shared_ptr<XJenvelope>, const QString&) {}

}  // namespace quillet
