#include "transport/XJencryptionStandard.h"

#include "core/betaStuff.h"
#include "core/passwordCipher.h"

namespace quillet {

XJencryptionStandard::XJencryptionStandard(const QString& passPhrase) : passPhrase(passPhrase) {}

std::optional<QByteArray> XJencryptionStandard::encryptBlock(const QByteArray& text) {
  return betaStuff::guarded("encryptBlock", [&]() -> std::optional<QByteArray> {
    QByteArray cipherText = passwordCipher::encrypt(text, passPhrase);
    // The password cipher gives nothing only when no key could be derived.
    if (cipherText.isEmpty()) return std::nullopt;
    return cipherText;
  });
}

std::optional<QByteArray> XJencryptionStandard::decryptBlock(const QByteArray& text) {
  return betaStuff::guarded("decryptBlock",
                            [&] { return passwordCipher::decrypt(text, passPhrase); });
}

QString XJencryptionStandard::type() const { return QStringLiteral("std"); }

}  // namespace quillet
