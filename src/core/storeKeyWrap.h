#pragma once
// Spares a start-up one of its deliberately slow key derivations. An enciphered store (the
// identity file) needs its password's key before anything else can start, and so does the
// network pass phrase; each derivation costs a large share of a whole start-up. So once both
// keys are known the store's key is kept in a file of its own, enciphered under the pass phrase's
// key, and the next start takes it from there: one derivation instead of two.
//
// The kept key is never in clear text on disk. It is tied to the store's password (a digest of
// the password is enciphered with it) and is taken only when it also opens the store's file; a
// changed password or pass phrase, a damaged or foreign file, all make the start derive the key
// as before and keep it anew. Whoever can read the storage folder learns nothing they could not
// work out already, since the store's password is a setting in the same folder.
//
// The pass phrase's key itself is kept too, in a file of its own enciphered under a quick digest
// of the pass phrase, so that a start derives no key at all. That file tells nothing to whoever
// lacks the pass phrase, and the pass phrase is a setting in the same folder; the peers' cipher
// texts on the network still need the slow derivation for every guess.
//
// Main thread only (keys come from passwordCipher's cache).
#include <QByteArray>
#include <QString>
#include <memory>

#include "core/passwordCipher.h"

namespace quillet::storeKeyWrap {

// The kept form of `storeKey`, the key of `storePassword`, enciphered under `wrappingKey`.
QByteArray wrap(const passwordCipher::key& storeKey, const QString& storePassword,
                const passwordCipher::key& wrappingKey);
// The store key back out of `kept`; null when it does not decipher under `wrappingKey` or was
// kept for another password than `storePassword`.
std::shared_ptr<const passwordCipher::key> unwrap(const QByteArray& kept,
                                                  const QString& storePassword,
                                                  const passwordCipher::key& wrappingKey);

// Hands passwordCipher the key of `storePassword` kept in `keptFile` under the key of
// `wrappingPassword` (which is derived here unless it is ready or under way), provided it opens
// `storeFile`. False, with nothing changed, when there is no such key to be had.
bool adoptKept(const QString& keptFile, const QString& storePassword,
               const QString& wrappingPassword, const QString& storeFile);
// Keeps the key of `storePassword` in `keptFile` under the key of `wrappingPassword`, both
// taken from passwordCipher (so derived here if need be), unless the file holds it already.
// Written atomically and readable by its owner only; false when it could not be written.
bool keep(const QString& keptFile, const QString& storePassword, const QString& wrappingPassword);

// Hands passwordCipher the key of `passPhrase` kept in `keptFile`, unless it is ready or under
// way. False, with nothing changed, when the file holds no key for this pass phrase.
bool adoptKeptPassPhrase(const QString& keptFile, const QString& passPhrase);
// Keeps the key of `passPhrase`, taken from passwordCipher (so derived here if need be), in
// `keptFile`, unless the file holds it already. As keep.
bool keepPassPhrase(const QString& keptFile, const QString& passPhrase);

}  // namespace quillet::storeKeyWrap
