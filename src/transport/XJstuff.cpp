/*
 * Keeps one borrowed logger and one owned factory in file-local variables, which the initialising
 * call fills and the other functions read without locking.
 */
#include "transport/XJstuff.h"

#include <memory>

#include "core/betaStuff.h"
#include "core/logger.h"
#include "transport/XJserializableFactory.h"

namespace quillet::XJstuff {

namespace {
logger* keptLogger = nullptr;
std::unique_ptr<XJserializableFactory> factory;
}  // namespace

void XJNinitializeNetworking(logger* log) {
  betaStuff::guarded([&] {
    XJNbufferSendSize = 64000;
    // A repeated call keeps the same object, so pointers already handed out by
    // networkingObjectsFactory stay valid.
    if (!factory)
      factory = std::make_unique<XJserializableFactory>();
    else
      factory->registerTags();
    keptLogger = log;
  });
}

void XJNlog(int level, const QString& category, const QString& text) {
  betaStuff::guarded([&] {
    // Initialising again with null turns logging off.
    if (keptLogger) keptLogger->log(level, category, text);
  });
}

XJserializableFactory* networkingObjectsFactory() { return factory.get(); }

logger* theLogger() { return keptLogger; }

}  // namespace quillet::XJstuff
