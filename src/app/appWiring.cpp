// Where the application object meets the messaging engine and the shell's other pieces. Each
// operation here is the one seam through which the start-up and the reactions reach them.
#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "app/appPlatform.h"
#include "app/appScanHost.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/logger.h"
#include "directory/XJdestinationList.h"
#include "messaging/XJmessengerServer.h"
#include "messaging/XJroutingTable.h"
#include "transport/XJnode.h"
#include "transport/XJserver.h"

namespace quillet {

void app::makeMessenger(bool rebuild, const QString& dataFolder) {
  messenger = std::make_shared<QuilletMessenger>(dataFolder, node.get(), this, rebuild,
                                                 rebuild ? dataFolder : QString());
  messenger->mainSettings = prefs.get();
  messenger->networking = networking.get();
  messenger->server = server.get();
  scanHost = std::make_unique<appScanHost>(*node, *server);
  messenger->scanHost = scanHost.get();
  messenger->deleteServerMailAfterDelivery =
      networking->get(QStringLiteral("serverAutoDelete")).toBool();
  // Ordinary mail goes back to its writer after ten seconds undelivered; the messenger gives
  // the longer periods of attachments and control mail itself.
  messenger->returnAfterDelta = 10.0;
}

void app::setMessengerRouting(const QString& text) {
  if (!messenger) return;
  messenger->routingTable.reset();
  if (!text.isEmpty()) messenger->routingTable = std::make_shared<XJroutingTable>(text);
}

void app::setMessengerDirectToServer(bool on) {
  if (messenger) messenger->directToServer = on;
}

void app::setMessengerMaxHops(int32_t hops) {
  if (messenger) messenger->maxHopCount = hops;
}

void app::changeOwnName(const QString& oldName, const QString& newName) {
  if (!messenger || !node || !node->destinations) return;
  // The others hear of it while our node still carries the old name, then it changes here.
  messenger->sendControlMailChangeName(oldName, newName,
                                       node->destinations->getAllNamesAsList(oldName));
  messenger->handleNameChange(oldName, newName, 0);
}

void app::scanNetwork() {
  if (messenger) messenger->scanNetwork();
}
void app::startBonjourNow() {
  if (server) server->startBonjour(false);
}
void app::makeIdleLockTimer() {}
void app::updateIdleLockTimer() {}
void app::makeSoundTable(const QString&) {}
bool app::soundsFail() { return false; }
void app::showQuickTimeNotice() {}
void app::setUpMenus() {}
void app::makeHidingHandler() {}
void app::hidingActivation() {}
void app::hidingDeactivation() {}
void app::hideWithoutPassword() {}
void app::setHidingPassword(const QString&) {}
void app::makeSleepHandler() {}
void app::showCheckSpellingItem(bool) {}

}  // namespace quillet
