/*
 * Posts one guarded play to the application object's event loop, reading the sound's name and
 * volume from the settings only when the task runs.
 */
#include "app/sendSoundThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/sounds.h"
#include "core/betaStuff.h"
#include "core/preferences.h"

namespace quillet {

void sendSoundThread::Run() {
  auto* application = QCoreApplication::instance();
  if (!application) return;
  QMetaObject::invokeMethod(
      application,
      betaStuff::guardedSlot([table = &table, prefs = &prefs, alive = table.liveness()] {
        // The captured pointers do not keep the table alive, so this must come before either is
        // used.
        if (alive.expired()) return;
        table->playNamedSound(prefs->get(QStringLiteral("sendSound")).toString(),
                              prefs->get(QStringLiteral("sendSoundVolume")).toInt());
      }),
      Qt::QueuedConnection);
}

}  // namespace quillet
