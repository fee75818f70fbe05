/*
 * Answers the archive window from the application's current state; before there is a node the
 * user's name is empty, and without the idle timer a reset does nothing.
 */
#include "app/appArchiveHost.h"

#include "app/app.h"
#include "app/appResources.h"
#include "app/inactivePasswordTimer.h"
#include "transport/XJnode.h"

namespace quillet {

void appArchiveHost::resetIdle() {
  if (owner.myInactivePasswordTimer) owner.myInactivePasswordTimer->doReset();
}

QString appArchiveHost::userName() { return owner.node ? owner.node->myname : QString(); }

bool appArchiveHost::quitting() { return owner.quitting(); }

QPixmap appArchiveHost::picture(const QString& name) { return appResources::pictureNamed(name); }

}  // namespace quillet
