#include "transport/XJencryption.h"

#include "core/betaStuff.h"
#include "transport/cipherFraming.h"

namespace quillet {

std::optional<QByteArray> XJencryption::encryptBlock(const QByteArray& text) { return text; }

std::optional<QByteArray> XJencryption::decryptBlock(const QByteArray& text) { return text; }

std::optional<QByteArray> XJencryption::encryptForSend(const QByteArray& text) {
  return betaStuff::guarded("encryptForSend", [&]() -> std::optional<QByteArray> {
    QByteArray out;
    qsizetype from = 0;
    do {
      const qsizetype n = std::min(text.size() - from, cipherFraming::maxPlainBlock);
      std::optional<QByteArray> cipherText = encryptBlock(text.mid(from, n));
      if (!cipherText) return std::nullopt;
      out += cipherFraming::blockHeader(cipherText->size());
      out += *cipherText;
      from += n;
    } while (from < text.size());
    return out;
  });
}

QString XJencryption::type() const { return {}; }

}  // namespace quillet
