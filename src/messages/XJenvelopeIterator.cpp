#include "messages/XJenvelopeIterator.h"

#include "core/appContext.h"
#include "core/logger.h"

namespace quillet {

namespace {
// Keys read ahead at a time: enough to keep the workers busy, few enough to hold in memory.
constexpr int32_t readAheadBatch = 4096;
}  // namespace

XJenvelopeIterator::XJenvelopeIterator(quillet::hash& source)
    : store(source), files(dynamic_cast<fHash*>(&source)) {
  for (int32_t i = 0; i < store.len(); ++i) {
    const QString key = store.nthKey(i);
    if (key.compare(QLatin1String(".DS_store"), Qt::CaseInsensitive) != 0) keys.append(key);
  }
}

XJenvelopeIterator::~XJenvelopeIterator() {
  // What a walk ended early read ahead is not kept.
  if (readingAhead) files->readAhead({});
}

// A fault here goes to the caller's guard: false would read as the end of the walk, and a
// caller (the quit's list of bundles still to deliver) would take a part for the whole.
bool XJenvelopeIterator::nextEnvelope(std::shared_ptr<XJenvelope>& envelope) {
  if (index >= keys.size()) return false;
  if (files && index % readAheadBatch == 0) {
    files->readAhead(keys.mid(index, readAheadBatch));
    readingAhead = true;
  }
  lastKey = keys[index++];
  variant value;
  lastReadFailed_ = !store.tryGet(lastKey, value);  // the store logged it
  envelope = value.as<XJenvelope>();
  // A key deleted since the walk began is simply gone; one still stored did not read.
  if (!envelope && !lastReadFailed_ && store.defined(lastKey))
    if (auto* log = theApp().theLog)
      log->log(3, QStringLiteral("XJenvelopeIterator"),
               QStringLiteral("Unreadable envelope: ") + logger::peerText(lastKey));
  return true;
}

}  // namespace quillet
