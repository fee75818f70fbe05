#include "messages/XJenvelopeIterator.h"

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"

namespace quillet {

XJenvelopeIterator::XJenvelopeIterator(quillet::hash& source) : store(source) {
  for (int32_t i = 0; i < store.len(); ++i) {
    const QString key = store.nthKey(i);
    if (key.compare(QLatin1String(".DS_store"), Qt::CaseInsensitive) != 0) keys.append(key);
  }
}

bool XJenvelopeIterator::nextEnvelope(std::shared_ptr<XJenvelope>& envelope) {
  return betaStuff::guarded(QStringLiteral("nextEnvelope"), [&] {
    if (index >= keys.size()) return false;
    lastKey = keys[index++];
    envelope = store.get(lastKey).as<XJenvelope>();
    // A key deleted since the walk began is simply gone; one still stored did not read.
    if (!envelope && store.defined(lastKey))
      if (auto* log = theApp().theLog)
        log->log(3, QStringLiteral("XJenvelopeIterator"),
                 QStringLiteral("Unreadable envelope: ") + logger::peerText(lastKey));
    return true;
  });
}

}  // namespace quillet
