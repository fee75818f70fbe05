#pragma once
// Message identifiers. They name a message in the message store and its envelope in the envelope
// store, so they must be unique among both and safe as file names: decimal digits only. New ones
// come from one generator: the milliseconds since the Unix epoch, but always above the last one
// it gave, and bumped while the caller says the id is in use.
#include <QString>
#include <cstdint>
#include <functional>

namespace quillet {

class XJmessage;

class messageIdGenerator {
 public:
  // Whether an id already names a stored message or envelope.
  using inUseTest = std::function<bool(const QString& id)>;

  // The clock; tests replace it.
  std::function<int64_t()> currentMSecs;

  messageIdGenerator();

  // A new id: max(previous + 1, now), bumped by one while `inUse` (when given) says it is taken.
  QString next(const inUseTest& inUse = {});

  // 1 to 20 ASCII decimal digits: what this system accepts as an id from a peer.
  static bool isValidId(const QString& id);

  // Gives `message` a fresh id when its "id" is missing, not a valid id, or in use; a replaced
  // id is kept under "idorig". True when the id was replaced.
  bool ensureUsableId(XJmessage& message, const inUseTest& inUse = {});

 private:
  uint64_t previous_ = 0;
};

// The one generator of the process.
messageIdGenerator& messageIds();

}  // namespace quillet
