// Where the application object meets the messaging engine and the shell's other pieces. Each
// operation here is the one seam through which the start-up and the reactions reach them.
#include "app/app.h"
#include "app/appPlatform.h"
#include "core/logger.h"
#include "transport/XJserver.h"

namespace quillet {

void app::makeMessenger(bool, const QString&) {}
void app::setMessengerRouting(const QString&) {}
void app::setMessengerDirectToServer(bool) {}
void app::setMessengerMaxHops(int32_t) {}
void app::changeOwnName(const QString&, const QString&) {}
void app::scanNetwork() {}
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
