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
  static constexpr char context[] = "Quillet 5 kept store key";
  const QByteArray bytes = password.toUtf8();
  QByteArray digest(kDigestBytes, Qt::Uninitialized);
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), kDigestBytes,
                     reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                     reinterpret_cast<const unsigned char*>(context), sizeof context - 1);
  return digest;
}

QByteArray readAll(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

}  // namespace

QByteArray wrap(const key& storeKey, const QString& storePassword, const key& wrappingKey) {
  QByteArray plain = digestOf(storePassword);
  plain.append(reinterpret_cast<const char*>(storeKey.data()), int(storeKey.size()));
  QByteArray kept = passwordCipher::encrypt(plain, wrappingKey);
  sodium_memzero(plain.data(), plain.size());
  return kept;
}

std::shared_ptr<const key> unwrap(const QByteArray& kept, const QString& storePassword,
                                  const key& wrappingKey) {
  std::optional<QByteArray> plain = passwordCipher::decrypt(kept, wrappingKey);
  if (!plain) return nullptr;
  std::shared_ptr<key> storeKey;
  if (plain->size() == kDigestBytes + int(sizeof(key)) &&
      sodium_memcmp(plain->constData(), digestOf(storePassword).constData(), kDigestBytes) == 0) {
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
  if (!QFile::exists(keptFile) || passwordCipher::isKeyDerived(storePassword)) return false;
  const std::shared_ptr<const key> wrappingKey = passwordCipher::keyFor(wrappingPassword);
  if (!wrappingKey) return false;
  std::shared_ptr<const key> storeKey = unwrap(readAll(keptFile), storePassword, *wrappingKey);
  if (!storeKey || !passwordCipher::decrypt(readAll(storeFile), *storeKey)) return false;
  passwordCipher::adoptKey(storePassword, std::move(storeKey));
  return true;
}

bool keep(const QString& keptFile, const QString& storePassword, const QString& wrappingPassword) {
  const std::shared_ptr<const key> wrappingKey = passwordCipher::keyFor(wrappingPassword);
  const std::shared_ptr<const key> storeKey = passwordCipher::keyFor(storePassword);
  if (!wrappingKey || !storeKey) return false;
  const std::shared_ptr<const key> already = unwrap(readAll(keptFile), storePassword, *wrappingKey);
  if (already && sodium_memcmp(already->data(), storeKey->data(), storeKey->size()) == 0)
    return true;
  const QByteArray kept = wrap(*storeKey, storePassword, *wrappingKey);
  if (kept.isEmpty()) return false;
  QSaveFile out(keptFile);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return out.write(kept) == kept.size() && out.commit();
}

}  // namespace quillet::storeKeyWrap
