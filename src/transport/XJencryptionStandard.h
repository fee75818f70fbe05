#pragma once
// The standard connection cipher, type "std": the program's password cipher keyed with the
// network pass phrase (setting "netPass"), so every peer that shares the pass phrase shares the
// key. Each block gets a fresh random nonce and an authentication tag; a block altered in any
// byte, or enciphered under another pass phrase, deciphers to nothing.
#include "transport/XJencryption.h"

namespace quillet {

class XJencryptionStandard : public XJencryption {
 public:
  // Starts deriving the pass phrase's key at once, off the event loop.
  explicit XJencryptionStandard(const QString& passPhrase);

  std::optional<QByteArray> encryptBlock(const QByteArray& text) override;
  std::optional<QByteArray> decryptBlock(const QByteArray& text) override;
  QString type() const override;
  qsizetype plainLength(qsizetype cipherLength) const override;
  blockFunction concurrentEncryptorForSend() override;
  blockFunction concurrentDecryptor() override;

 private:
  QString passPhrase;
};

}  // namespace quillet
