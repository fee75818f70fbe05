#pragma once
// How the node calls its owner, the application object.
#include <QString>
#include <memory>

namespace quillet {

class XJencryption;

class XJnodeClient {
 public:
  virtual ~XJnodeClient() = default;

  // The cipher for the cipher type that a peer's enciphered opener names; null, with `error`
  // set, for a type this peer does not know.
  virtual std::shared_ptr<XJencryption> XJnodeClientMakeCrypter(const QString& type,
                                                                QString& error) = 0;
};

}  // namespace quillet
