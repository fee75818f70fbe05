#include "core/passwordCipher.h"

#include <sodium.h>

#include <array>
#include <map>

namespace quillet {

namespace {

static_assert(passwordCipher::overhead == crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);

// Fixed for all time: changing it makes every enciphered file unreadable and every peer deaf to
// the others.
constexpr std::array<unsigned char, crypto_pwhash_SALTBYTES> kSalt = {
    'Q', 'u', 'i', 'l', 'l', 'e', 't', ' ', '5', ' ', 'c', 'i', 'p', 'h', 'e', 'r'};

using key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Derived keys by password. The program uses a handful of passwords (the store password and
// the network pass phrase), so the cache stays tiny; the keys are wiped when the program ends.
class keyCache {
 public:
  ~keyCache() {
    for (auto& [password, k] : keys_) sodium_memzero(k.data(), k.size());
  }

  const key* keyFor(const QString& password) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) return nullptr;
    const QByteArray bytes = password.toUtf8();
    if (auto found = keys_.find(bytes); found != keys_.end()) return &found->second;
    key k{};
    if (crypto_pwhash(k.data(), k.size(), bytes.constData(), bytes.size(), kSalt.data(),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
      return nullptr;
    return &keys_.emplace(bytes, k).first->second;
  }

 private:
  std::map<QByteArray, key> keys_;
};

keyCache& cache() {
  static keyCache theCache;
  return theCache;
}

auto* bytesOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
auto* bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

QByteArray passwordCipher::encrypt(const QByteArray& data, const QString& password) {
  const key* k = cache().keyFor(password);
  if (!k) return {};
  QByteArray out(overhead + data.size(), Qt::Uninitialized);
  unsigned char* nonce = bytesOf(out);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytesOf(data), data.size(), nonce,
                        k->data());
  return out;
}

std::optional<QByteArray> passwordCipher::decrypt(const QByteArray& cipherText,
                                                  const QString& password) {
  if (cipherText.size() < overhead) return std::nullopt;
  const key* k = cache().keyFor(password);
  if (!k) return std::nullopt;
  const unsigned char* nonce = bytesOf(cipherText);
  QByteArray out(cipherText.size() - overhead, Qt::Uninitialized);
  if (crypto_secretbox_open_easy(bytesOf(out), nonce + crypto_secretbox_NONCEBYTES,
                                 cipherText.size() - crypto_secretbox_NONCEBYTES, nonce,
                                 k->data()) != 0)
    return std::nullopt;
  return out;
}

}  // namespace quillet
