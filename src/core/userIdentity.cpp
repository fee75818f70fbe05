#include "core/userIdentity.h"

#include <sodium.h>

#include <QDir>

#include "core/OSuserName.h"
#include "core/aHash.h"
#include "core/betaStuff.h"

namespace quillet {

namespace {

const QString kName = QStringLiteral("name");
const QString kPassword = QStringLiteral("password");
const QString kUsePassword = QStringLiteral("usePassword");

bool isPasswordHash(const QString& stored) {
  return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

// The Argon2id string of `password`, or the empty text when hashing failed.
QString hashPassword(const QString& password) {
  const QByteArray bytes = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return QString::fromLatin1(out);
}

// Equality of two texts whose time does not depend on where they differ: both are reduced to
// digests of one length first, so their lengths do not show either.
bool equalInConstantTime(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  unsigned char dx[crypto_generichash_BYTES];
  unsigned char dy[crypto_generichash_BYTES];
  crypto_generichash(dx, sizeof dx, reinterpret_cast<const unsigned char*>(x.constData()),
                     static_cast<unsigned long long>(x.size()), nullptr, 0);
  crypto_generichash(dy, sizeof dy, reinterpret_cast<const unsigned char*>(y.constData()),
                     static_cast<unsigned long long>(y.size()), nullptr, 0);
  return sodium_memcmp(dx, dy, sizeof dx) == 0;
}

}  // namespace

QString userIdentity::fileIn(const QString& dataFolder) {
  return QDir(dataFolder).filePath(QStringLiteral("identity"));
}

userIdentity::userIdentity(const QString& dataFolder, const nameDialog& askName,
                           const QString& password) {
  betaStuff::guarded([&] {
    storePassword = password;
    aHash defaults;
    // Open without defaults first: what the file holds decides whether to ask for a name.
    initialize(dataFolder, nullptr, QStringLiteral("identity"), QStringLiteral("prefs"), {});
    const bool storedBefore = len() > 0;
    if (!defined(kName)) {
      QString name = OSuserName::OSUserName();
      if (!askName || !askName(name, QString())) {
        userCancel = true;
        return;
      }
      defaults.set(kName, name);
    }
    firstLaunch = !storedBefore;
    getDefaults(defaults);
    addMissingDefaults(defaults);
  });
}

void userIdentity::getDefaults(hash& defaults) {
  defaults.set(kPassword, QString());
  for (const char* key : {"usePassword", "onLaunch", "onLaunchOnce", "onInactive", "onHiding"})
    defaults.set(QString::fromLatin1(key), false);
  defaults.set(QStringLiteral("passTime"), int32_t{0});
  if (defined(kName)) defaults.set(kName, get(kName));
}

void userIdentity::load() { loadEncrypted(); }

void userIdentity::save() { saveEncrypted(); }

bool userIdentity::setPassword(const QString& password) {
  if (password.isEmpty() || sodium_init() < 0) return false;
  const QString stored = hashPassword(password);
  if (stored.isEmpty()) return false;
  setSave(kPassword, stored);
  return true;
}

bool userIdentity::checkPassword(const QString& entered) {
  const QString stored = get(kPassword).toString();
  if (stored.isEmpty()) return entered.isEmpty();
  if (sodium_init() < 0) return false;
  if (isPasswordHash(stored)) {
    const QByteArray bytes = entered.toUtf8();
    return crypto_pwhash_str_verify(stored.toLatin1().constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
  }
  // A clear-text password from an older version: accepted once, then stored as it should be.
  if (!equalInConstantTime(stored, entered)) return false;
  setPassword(entered);
  return true;
}

void userIdentity::clearPassword() {
  aHash changes;
  changes.set(kPassword, QString());
  changes.set(kUsePassword, false);
  applyChanges(changes);
}

}  // namespace quillet
