#pragma once
// The one password-keyed cipher of the program: the enciphered settings file uses it, and the
// connection cipher is built on it too, so both sides of an exchange and every stored file share
// one byte layout.
//
// Layout of a cipher text: a 24-byte random nonce, then crypto_secretbox_easy (XSalsa20 with a
// Poly1305 tag) of the plain text. The key is crypto_pwhash (Argon2id, interactive limits) of the
// password's UTF-8 bytes with a fixed salt of our own, so the same password gives the same key on
// every peer. Deriving a key is deliberately slow; each password's key is derived once and kept
// for the rest of the run.
//
// Keys come from the cache on the main thread only (it is not locked), like every other store of
// the program. A key once handed out is immutable, so enciphering and deciphering with it are pure
// functions that any thread may call: large transfers use them on worker threads.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace quillet {

class passwordCipher {
 public:
  passwordCipher() = delete;

  // Bytes that a cipher text has beyond its plain text (nonce and authentication tag).
  static constexpr int overhead = 24 + 16;

  // The cipher text of `data` under `password`; a fresh random nonce each call, so enciphering
  // the same text twice gives two different cipher texts. Empty only when no key could be
  // derived (out of memory), which callers treat as a failure: a real cipher text is never
  // shorter than `overhead`.
  static QByteArray encrypt(const QByteArray& data, const QString& password);

  // The plain text of `cipherText`, or nothing when it is too short, was made with another
  // password, or was altered in any byte. Never a garbled text.
  static std::optional<QByteArray> decrypt(const QByteArray& cipherText, const QString& password);

  // A derived key; wiped when its last holder lets it go.
  using key = std::array<unsigned char, 32>;
  // The key of `password`, derived once per run; null when none could be derived. When the key
  // is still being prepared, waits for that derivation. Main thread.
  static std::shared_ptr<const key> keyFor(const QString& password);
  // Starts deriving the key of `password` on a worker thread, so that the event loop goes on
  // meanwhile and the first keyFor finds it ready (or waits only for the rest). Nothing happens
  // when the key is derived or under way already. Main thread.
  static void prepareKey(const QString& password);
  // Takes `k` as the key of `password` without deriving it (a key that was kept enciphered under
  // another: storeKeyWrap). The caller answers for `k` being that password's key. Nothing
  // happens when the password has a key already or one under way. Main thread.
  static void adoptKey(const QString& password, std::shared_ptr<const key> k);
  // Drops the key of `password` from the run's keys (it is wiped once its last holder lets it
  // go); the next use derives it again. Main thread.
  static void forgetKey(const QString& password);
  // Whether the key of `password` is ready, without waiting. Main thread.
  static bool isKeyDerived(const QString& password);
  // The key of `password` derived now, bypassing the cache; any thread.
  static std::shared_ptr<const key> deriveKey(const QString& password);
  // How many keys this run has derived (each costs a deliberately slow hash): tests and start-up
  // measurements check that no password is derived twice.
  static int derivationCount();
  // As above, with a key from keyFor; any thread.
  static QByteArray encrypt(const QByteArray& data, const key& k);
  // The cipher text of `data` written to `out`, which has room for data.size() + overhead bytes
  // (for callers that put it straight into a larger buffer); any thread.
  static void encryptInto(char* out, const QByteArray& data, const key& k);
  static std::optional<QByteArray> decrypt(const QByteArray& cipherText, const key& k);
};

}  // namespace quillet
