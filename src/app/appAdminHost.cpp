/*
 * Forwards what the administration window asks to the application object and to the node,
 * preferences and messenger it holds. Nothing is kept here, so each answer reflects the
 * application at the moment of the call. The held parts are tested first: without them a query
 * gives null or false.
 */
#include "app/appAdminHost.h"

#include "app/QuilletMessenger.h"
#include "app/app.h"
#include "core/ZQprefs.h"
#include "directory/XJdestinationList.h"
#include "transport/XJnode.h"

namespace quillet {

XJdestinationList* appAdminHost::destinations() {
  return owner.node ? owner.node->destinations.get() : nullptr;
}

bool appAdminHost::sortByLastName() { return owner.prefs && owner.prefs->get("sortlast").toBool(); }

// With no messenger the push is dropped, and the caller isn't told.
void appAdminHost::sendSettings(const QString& choice, bool addEnabled, bool add,
                                const list& recipients) {
  if (owner.messenger) owner.messenger->sendSettings(choice, addEnabled, add, recipients);
}

void appAdminHost::sendControlMailChangeName(const QString& oldName, const QString& newName,
                                             const list& recipients) {
  if (owner.messenger) owner.messenger->sendControlMailChangeName(oldName, newName, recipients);
}

bool appAdminHost::validateName(const QString& name, bool showAlerts) {
  return owner.validateName(name, showAlerts);
}

bool appAdminHost::quitting() { return owner.quitting(); }

void appAdminHost::showScanTimer() { owner.showScanTimer(); }

}  // namespace quillet
