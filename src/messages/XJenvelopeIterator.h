#pragma once
// One walk over the envelope store: the keys are those stored when the walk begins (envelopes
// stored later are not visited; keys deleted meanwhile are, and give nothing). The folder file
// ".DS_Store" that a Mac may leave is no envelope and is passed over.
//
//   XJenvelopeIterator walk(envelopes);
//   std::shared_ptr<XJenvelope> envelope;
//   while (walk.nextEnvelope(envelope)) if (envelope) ...
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/fHash.h"
#include "core/hash.h"
#include "messages/XJenvelope.h"

namespace quillet {

class XJenvelopeIterator {
 public:
  // Takes the store's keys now. The store is held by reference and outlives the walk. A
  // storedHash keeps what the walk reads; its fHash underneath gives the same without keeping it,
  // and is read ahead in batches (fHash::readAhead).
  explicit XJenvelopeIterator(hash& store);
  ~XJenvelopeIterator();
  XJenvelopeIterator(const XJenvelopeIterator&) = delete;
  XJenvelopeIterator& operator=(const XJenvelopeIterator&) = delete;

  // False once every key was visited. Otherwise visits the next key and returns true, with
  // `envelope` its envelope (a delivery envelope is one too) or null when the key holds none; a
  // stored file that does not read as an envelope is logged.
  bool nextEnvelope(std::shared_ptr<XJenvelope>& envelope);
  // The key of the last visit; empty before the first.
  QString lastKeyDelivered() const { return lastKey; }
  // Whether the store could not read the last visit's key (its envelope is then null, yet the
  // key may hold one): not the same as a key without an envelope.
  bool lastReadFailed() const { return lastReadFailed_; }

 protected:
  QStringList keys;
  quillet::hash& store;
  int32_t index = 0;

 private:
  QString lastKey;
  bool lastReadFailed_ = false;
  fHash* files = nullptr;  // the store when it is one of files, else null
  bool readingAhead = false;
};

}  // namespace quillet
