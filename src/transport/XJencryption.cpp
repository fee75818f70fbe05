/*
 * Passes blocks through unchanged and cuts a text into length-prefixed blocks with whatever block
 * function it is given. encryptForSend gives frame the virtual encryptBlock, so a derived cipher
 * gets the same framing by overriding that one method.
 */
#include "transport/XJencryption.h"

#include "transport/cipherFraming.h"

namespace quillet {

std::optional<QByteArray> XJencryption::encryptBlock(const QByteArray& text) { return text; }

std::optional<QByteArray> XJencryption::decryptBlock(const QByteArray& text) { return text; }

std::optional<QByteArray> XJencryption::encryptForSend(const QByteArray& text) {
  return frame(text, [this](const QByteArray& block) { return encryptBlock(block); });
}

QString XJencryption::type() const { return {}; }

qsizetype XJencryption::plainLength(qsizetype cipherLength) const { return cipherLength; }

XJencryption::blockFunction XJencryption::concurrentEncryptorForSend() { return {}; }

XJencryption::blockFunction XJencryption::concurrentDecryptor() { return {}; }

std::optional<QByteArray> XJencryption::frame(const QByteArray& text,
                                              const blockFunction& encrypt) noexcept {
  try {
    QByteArray out;
    qsizetype from = 0;
    // The test stands at the end so that an empty text still gives one block. A text one byte over
    // maxPlainBlock gives two, the second made from a single plain byte.
    do {
      const qsizetype n = std::min(text.size() - from, cipherFraming::maxPlainBlock);
      std::optional<QByteArray> cipherText = encrypt(text.mid(from, n));
      if (!cipherText) return std::nullopt;
      out += cipherFraming::blockHeader(cipherText->size());
      out += *cipherText;
      from += n;
    } while (from < text.size());
    return out;
  } catch (...) {
    // Out of memory, or a cipher's own fault: the block cannot go out either way.
    return std::nullopt;
  }
}

}  // namespace quillet
