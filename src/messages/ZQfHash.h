#pragma once
// The message store: one file per message in the folder "messages" of the data folder, named by
// the message's identifier and holding the message as an object line with the tag "XJme". A
// one-file-per-key store that can also hand back its values as messages.
#include <memory>

#include "core/fHash.h"
#include "messages/XJmessage.h"

namespace quillet {

class ZQfHash : public fHash {
 public:
  using fHash::fHash;

  // The stored message of `id`; null when the store has none, or when the file holds something
  // that is not a message (which is logged).
  std::shared_ptr<XJmessage> getM(const QString& id);
  // getM, telling a file that cannot be read (false, `message` null) from one that holds no
  // message or a key the store does not hold (true, `message` null).
  bool tryGetM(const QString& id, std::shared_ptr<XJmessage>& message);
};

}  // namespace quillet
