/*
 * Keeps derived keys on disk, enciphered, so that a later run can adopt them instead of deriving
 * them again. A kept file holds a digest of the password followed by its key; wrap builds it and
 * unwrap returns the key only for the matching password. Store keys are enciphered under the key
 * of another password, pass phrase keys under a quick hash of the pass phrase itself. The adopt
 * functions hand a recovered key to passwordCipher, and the keep functions write one out.
 */
#include "core/storeKeyWrap.h"

#include <sodium.h>

#include <QFile>
#include <QSaveFile>
#include <cstring>

namespace quillet::storeKeyWrap {

namespace {

using key = passwordCipher::key;

constexpr int kDigestBytes = crypto_generichash_BYTES;

// Which password a kept key belongs to. Only ever stored enciphered.
QByteArray digestOf(const QString& password) {
  // The text is the key of the hash, which sets this digest apart from other hashes of the same
  // password. Changing it makes existing kept files stop matching.
  static constexpr char context[] = "Quillet 5 kept store key";
  const QByteArray bytes = password.toUtf8();
  QByteArray digest(kDigestBytes, Qt::Uninitialized);
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), kDigestBytes,
                     reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                     reinterpret_cast<const unsigned char*>(context), sizeof context - 1);
  return digest;
}

// A file that cannot be opened gives the same result as an empty one.
QByteArray readAll(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The key a kept pass phrase key is enciphered under: quick to work out from the pass phrase.
// The context names the derivation the kept key came from, so that a key kept for another one
// is never taken.
key quickKeyOf(const QString& passPhrase) {
  // crypto_generichash accepts a key of at most 64 bytes; this text has 56, so there is little
  // room to lengthen it.
  static constexpr char context[] = "Quillet 5 kept pass phrase key, Argon2id 1.3 interactive";
  const QByteArray bytes = passPhrase.toUtf8();
  key k{};
  crypto_generichash(k.data(), k.size(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                     bytes.size(), reinterpret_cast<const unsigned char*>(context),
                     sizeof context - 1);
  return k;
}

// Writes `kept` atomically, readable by its owner only.
bool writeKept(const QString& keptFile, const QByteArray& kept) {
  // An empty result from wrap is refused here, before the earlier file can be replaced.
  if (kept.isEmpty()) return false;
  QSaveFile out(keptFile);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // The permissions are narrowed before any byte is written, so the content is never on disk with
  // wider ones.
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return out.write(kept) == kept.size() && out.commit();
}

// Whether `kept` holds `k` for `password` already.
bool holds(const QByteArray& kept, const QString& password, const key& k, const key& wrappingKey) {
  const std::shared_ptr<const key> already = unwrap(kept, password, wrappingKey);
  return already && sodium_memcmp(already->data(), k.data(), k.size()) == 0;
}

}  // namespace

QByteArray wrap(const key& storeKey, const QString& storePassword, const key& wrappingKey) {
  // The order is digest, then key; unwrap relies on it to find the key at offset kDigestBytes.
  QByteArray plain = digestOf(storePassword);
  plain.append(reinterpret_cast<const char*>(storeKey.data()), int(storeKey.size()));
  QByteArray kept = passwordCipher::encrypt(plain, wrappingKey);
  // sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
  // again.
  sodium_memzero(plain.data(), plain.size());
  return kept;
}

std::shared_ptr<const key> unwrap(const QByteArray& kept, const QString& storePassword,
                                  const key& wrappingKey) {
  std::optional<QByteArray> plain = passwordCipher::decrypt(kept, wrappingKey);
  if (!plain) return nullptr;
  std::shared_ptr<key> storeKey;
  // The size is tested first, so that the comparison and the copy below stay inside the buffer. A
  // digest that differs means the key was kept for another password, and the result stays null.
  if (plain->size() == kDigestBytes + int(sizeof(key)) &&
      sodium_memcmp(plain->constData(), digestOf(storePassword).constData(), kDigestBytes) == 0) {
    // The deleter wipes the key when its last owner lets go, wherever that happens.
    storeKey = std::shared_ptr<key>(new key{}, [](key* doomed) {
      sodium_memzero(doomed->data(), doomed->size());
      delete doomed;
    });
    std::memcpy(storeKey->data(), plain->constData() + kDigestBytes, storeKey->size());
  }
  sodium_memzero(plain->data(), plain->size());
  return storeKey;
}

bool adoptKept(const QString& keptFile, const QString& storePassword,
               const QString& wrappingPassword, const QString& storeFile) {
  // With no kept file, or with the key at hand already, there is nothing to gain, so this returns
  // before asking for the wrapping key.
  if (!QFile::exists(keptFile) || passwordCipher::isKeyDerived(storePassword)) return false;
  const std::shared_ptr<const key> wrappingKey = passwordCipher::keyFor(wrappingPassword);
  if (!wrappingKey) return false;
  std::shared_ptr<const key> storeKey = unwrap(readAll(keptFile), storePassword, *wrappingKey);
  // The key must also open the store file as it is now. A match of the password digest alone does
  // not show that the store is still enciphered under this key.
  if (!storeKey || !passwordCipher::decrypt(readAll(storeFile), *storeKey)) return false;
  passwordCipher::adoptKey(storePassword, std::move(storeKey));
  return true;
}

bool keep(const QString& keptFile, const QString& storePassword, const QString& wrappingPassword) {
  const std::shared_ptr<const key> wrappingKey = passwordCipher::keyFor(wrappingPassword);
  const std::shared_ptr<const key> storeKey = passwordCipher::keyFor(storePassword);
  if (!wrappingKey || !storeKey) return false;
  // A file that already holds this key for this password is left alone, which saves a rewrite on
  // each call.
  if (holds(readAll(keptFile), storePassword, *storeKey, *wrappingKey)) return true;
  return writeKept(keptFile, wrap(*storeKey, storePassword, *wrappingKey));
}

bool adoptKeptPassPhrase(const QString& keptFile, const QString& passPhrase) {
  if (!QFile::exists(keptFile) || passwordCipher::isKeyDerived(passPhrase)) return false;
  key quick = quickKeyOf(passPhrase);
  std::shared_ptr<const key> k = unwrap(readAll(keptFile), passPhrase, quick);
  // The quick key is wiped before the result is looked at, so both ways out are covered.
  sodium_memzero(quick.data(), quick.size());
  if (!k) return false;
  passwordCipher::adoptKey(passPhrase, std::move(k));
  return true;
}

bool keepPassPhrase(const QString& keptFile, const QString& passPhrase) {
  const std::shared_ptr<const key> k = passwordCipher::keyFor(passPhrase);
  if (!k) return false;
  key quick = quickKeyOf(passPhrase);
  // The file is written only when it does not hold the key yet; either way the result says whether
  // the key is now kept.
  const bool kept = holds(readAll(keptFile), passPhrase, *k, quick) ||
                    writeKept(keptFile, wrap(*k, passPhrase, quick));
  sodium_memzero(quick.data(), quick.size());
  return kept;
}

}  // namespace quillet::storeKeyWrap
