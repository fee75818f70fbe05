#pragma once
// What the check of a cipher opener needs of the local node: the node's one connection cipher,
// the factory that makes a cipher for a type a peer names (the node client's
// XJnodeClientMakeCrypter), and whether plain exchanges are refused (setting "useEncryption").
#include <QString>
#include <memory>

#include "transport/XJencryption.h"

namespace quillet {

class crypterHolder {
 public:
  virtual ~crypterHolder() = default;
  // The node's cipher, or null while it has none.
  virtual std::shared_ptr<XJencryption> heldCrypter() = 0;
  // A new cipher of `type`, or null with `error` set ("unknown encryption type").
  virtual std::shared_ptr<XJencryption> makeCrypter(const QString& type, QString& error) = 0;
  // The node keeps `crypter` as its cipher: later openers are checked with it and the node's
  // own sends are enciphered with it. Called only once a check block has deciphered with it.
  virtual void adoptCrypter(std::shared_ptr<XJencryption> crypter) = 0;
  // True while the node takes enciphered exchanges only.
  virtual bool encryptionRequired() = 0;
};

}  // namespace quillet
