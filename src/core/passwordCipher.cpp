#include "core/passwordCipher.h"

#include <sodium.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <system_error>

namespace quillet {

namespace {

static_assert(passwordCipher::overhead == crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);

// Fixed for all time: changing it makes every enciphered file unreadable and every peer deaf to
// the others.
constexpr std::array<unsigned char, crypto_pwhash_SALTBYTES> kSalt = {
    'Q', 'u', 'i', 'l', 'l', 'e', 't', ' ', '5', ' ', 'c', 'i', 'p', 'h', 'e', 'r'};

using key = passwordCipher::key;
static_assert(std::tuple_size_v<key> == crypto_secretbox_KEYBYTES);

// Derived keys by password. The program uses a handful of passwords (the store password and
// the network pass phrase), so the cache stays tiny; a key is wiped once the cache and every
// worker that borrowed it have let it go. A key may still be under way on a worker: whoever asks
// for it first waits for that derivation instead of starting another.
class keyCache {
 public:
  std::shared_ptr<const key> keyFor(const QString& password) {
    if (!ready()) return nullptr;
    const QByteArray bytes = password.toUtf8();
    auto found = keys_.find(bytes);
    if (found == keys_.end()) {
      std::promise<std::shared_ptr<const key>> now;
      now.set_value(derive(bytes));
      found = keys_.emplace(bytes, now.get_future().share()).first;
    }
    std::shared_ptr<const key> k = found->second.get();
    // Only a lack of memory fails; the next request tries again.
    if (!k) keys_.erase(found);
    return k;
  }

  void prepare(const QString& password) {
    if (!ready()) return;
    const QByteArray bytes = password.toUtf8();
    if (keys_.contains(bytes)) return;
    try {
      keys_.emplace(bytes,
                    std::async(std::launch::async, [bytes] { return derive(bytes); }).share());
    } catch (const std::system_error&) {
      // No thread to be had: the key is derived where it is first needed, as without preparing.
    }
  }

  void adopt(const QString& password, std::shared_ptr<const key> k) {
    const QByteArray bytes = password.toUtf8();
    if (!k || keys_.contains(bytes)) return;
    std::promise<std::shared_ptr<const key>> now;
    now.set_value(std::move(k));
    keys_.emplace(bytes, now.get_future().share());
  }

  void forget(const QString& password) {
    const auto found = keys_.find(password.toUtf8());
    if (found == keys_.end()) return;
    // One still under way is waited for here rather than left to a worker nobody waits on.
    found->second.wait();
    keys_.erase(found);
  }

  bool isDerived(const QString& password) const {
    const auto found = keys_.find(password.toUtf8());
    return found != keys_.end() &&
           found->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  int derivations() const { return derived.load(); }

 private:
  static bool ready() {
    static const bool initialized = sodium_init() >= 0;
    return initialized;
  }

  static std::shared_ptr<key> fresh() {
    return std::shared_ptr<key>(new key{}, [](key* doomed) {
      sodium_memzero(doomed->data(), doomed->size());
      delete doomed;
    });
  }

 public:
  // Pure computation over its own copy of the password: any thread.
  static std::shared_ptr<const key> derive(const QByteArray& bytes) {
    std::shared_ptr<key> k = fresh();
    ++derived;
    if (crypto_pwhash(k->data(), k->size(), bytes.constData(), bytes.size(), kSalt.data(),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
      return nullptr;
    return k;
  }

 private:
  static inline std::atomic<int> derived{0};
  std::map<QByteArray, std::shared_future<std::shared_ptr<const key>>> keys_;
};

keyCache& cache() {
  static keyCache theCache;
  return theCache;
}

auto* bytesOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
auto* bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

std::shared_ptr<const key> passwordCipher::keyFor(const QString& password) {
  return cache().keyFor(password);
}

void passwordCipher::prepareKey(const QString& password) { cache().prepare(password); }

void passwordCipher::adoptKey(const QString& password, std::shared_ptr<const key> k) {
  cache().adopt(password, std::move(k));
}

void passwordCipher::forgetKey(const QString& password) { cache().forget(password); }

bool passwordCipher::isKeyDerived(const QString& password) { return cache().isDerived(password); }

int passwordCipher::derivationCount() { return cache().derivations(); }

std::shared_ptr<const key> passwordCipher::deriveKey(const QString& password) {
  return keyCache::derive(password.toUtf8());
}

QByteArray passwordCipher::encrypt(const QByteArray& data, const QString& password) {
  const std::shared_ptr<const key> k = keyFor(password);
  return k ? encrypt(data, *k) : QByteArray();
}

std::optional<QByteArray> passwordCipher::decrypt(const QByteArray& cipherText,
                                                  const QString& password) {
  if (cipherText.size() < overhead) return std::nullopt;
  const std::shared_ptr<const key> k = keyFor(password);
  if (!k) return std::nullopt;
  return decrypt(cipherText, *k);
}

QByteArray passwordCipher::encrypt(const QByteArray& data, const key& k) {
  QByteArray out(overhead + data.size(), Qt::Uninitialized);
  encryptInto(out.data(), data, k);
  return out;
}

void passwordCipher::encryptInto(char* out, const QByteArray& data, const key& k) {
  auto* nonce = reinterpret_cast<unsigned char*>(out);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytesOf(data), data.size(), nonce,
                        k.data());
}

std::optional<QByteArray> passwordCipher::decrypt(const QByteArray& cipherText, const key& k) {
  if (cipherText.size() < overhead) return std::nullopt;
  const unsigned char* nonce = bytesOf(cipherText);
  QByteArray out(cipherText.size() - overhead, Qt::Uninitialized);
  if (crypto_secretbox_open_easy(bytesOf(out), nonce + crypto_secretbox_NONCEBYTES,
                                 cipherText.size() - crypto_secretbox_NONCEBYTES, nonce,
                                 k.data()) != 0)
    return std::nullopt;
  return out;
}

}  // namespace quillet
