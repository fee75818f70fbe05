#include "transport/XJencryptionStandard.h"

#include "core/betaStuff.h"
#include "core/passwordCipher.h"
#include "transport/cipherFraming.h"

namespace quillet {

XJencryptionStandard::XJencryptionStandard(const QString& passPhrase) : passPhrase(passPhrase) {
  // The key takes a deliberately slow hash: it is derived on a worker from now on, so that the
  // first exchange, often in the middle of a start-up's rush of them, does not stall the loop.
  passwordCipher::prepareKey(passPhrase);
}

std::optional<QByteArray> XJencryptionStandard::encryptBlock(const QByteArray& text) {
  return betaStuff::guarded(betaStuff::failWith(std::nullopt), [&]() -> std::optional<QByteArray> {
    QByteArray cipherText = passwordCipher::encrypt(text, passPhrase);
    // The password cipher gives nothing only when no key could be derived.
    if (cipherText.isEmpty()) return std::nullopt;
    return cipherText;
  });
}

std::optional<QByteArray> XJencryptionStandard::decryptBlock(const QByteArray& text) {
  return passwordCipher::decrypt(text, passPhrase);
}

QString XJencryptionStandard::type() const { return QStringLiteral("std"); }

qsizetype XJencryptionStandard::plainLength(qsizetype cipherLength) const {
  // A shorter cipher text does not decipher at all.
  return std::max<qsizetype>(cipherLength - passwordCipher::overhead, 0);
}

XJencryption::blockFunction XJencryptionStandard::concurrentEncryptorForSend() {
  std::shared_ptr<const passwordCipher::key> k = passwordCipher::keyFor(passPhrase);
  if (!k) return {};
  return [k](const QByteArray& text) -> std::optional<QByteArray> {
    if (text.size() > cipherFraming::maxPlainBlock)
      return frame(text, [&k](const QByteArray& block) -> std::optional<QByteArray> {
        return passwordCipher::encrypt(block, *k);
      });
    // One block, header and cipher text made in place: a bundle's blocks take this way.
    try {
      const QByteArray header = cipherFraming::blockHeader(text.size() + passwordCipher::overhead);
      QByteArray out(header.size() + text.size() + passwordCipher::overhead, Qt::Uninitialized);
      std::copy(header.begin(), header.end(), out.begin());
      passwordCipher::encryptInto(out.data() + header.size(), text, *k);
      return out;
    } catch (...) {
      return std::nullopt;  // out of memory: the block cannot go out
    }
  };
}

XJencryption::blockFunction XJencryptionStandard::concurrentDecryptor() {
  std::shared_ptr<const passwordCipher::key> k = passwordCipher::keyFor(passPhrase);
  if (!k) return {};
  return [k](const QByteArray& text) -> std::optional<QByteArray> {
    try {
      return passwordCipher::decrypt(text, *k);
    } catch (...) {
      return std::nullopt;  // out of memory: the block is refused like one that fails
    }
  };
}

}  // namespace quillet
