#pragma once
// For tests only: a node's cipher holder with a factory that makes standard ciphers under a
// chosen pass phrase, and a toy cipher whose bytes are predictable, for exact framing bytes.
#include <algorithm>

#include "transport/XJencryptionStandard.h"
#include "transport/crypterHolder.h"

namespace quillet {

// Reverses the text and appends "!"; a text without the "!" does not decipher.
class mirrorCipher : public XJencryption {
 public:
  std::optional<QByteArray> encryptBlock(const QByteArray& text) override {
    QByteArray out = text;
    std::reverse(out.begin(), out.end());
    return out + '!';
  }
  std::optional<QByteArray> decryptBlock(const QByteArray& text) override {
    if (!text.endsWith('!')) return std::nullopt;
    QByteArray out = text.chopped(1);
    std::reverse(out.begin(), out.end());
    return out;
  }
  QString type() const override { return QStringLiteral("mirror"); }
  qsizetype plainLength(qsizetype cipherLength) const override {
    return std::max<qsizetype>(cipherLength - 1, 0);
  }
};

class fakeCrypterHolder : public crypterHolder {
 public:
  std::shared_ptr<XJencryption> held;
  QString passPhrase = QStringLiteral("shared secret");
  bool required = false;
  int made = 0;
  int adopted = 0;

  std::shared_ptr<XJencryption> heldCrypter() override { return held; }
  std::shared_ptr<XJencryption> makeCrypter(const QString& type, QString& error) override {
    ++made;
    if (type == QLatin1String("std")) return std::make_shared<XJencryptionStandard>(passPhrase);
    if (type == QLatin1String("mirror")) return std::make_shared<mirrorCipher>();
    if (type != QLatin1String("silent")) error = QStringLiteral("unknown encryption type");
    return nullptr;
  }
  void adoptCrypter(std::shared_ptr<XJencryption> crypter) override {
    ++adopted;
    held = std::move(crypter);
  }
  bool encryptionRequired() override { return required; }
};

}  // namespace quillet
