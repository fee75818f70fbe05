#pragma once
// Who the user is and how the program is locked: file "identity" directly in the data folder,
// always written enciphered (fileHash's enciphered form), so that nothing in it stands in plain
// text on disk.
//
// Keys: "name" (the peer's name on the network; set by the name dialog of the first run),
// "password", "usePassword", "onLaunch", "onLaunchOnce", "onInactive", "onHiding", "passTime"
// (minutes without use before the idle lock), "appVersion" (written by the application at the
// end of its start-up; no default) and "formerNames" (the names the user had until lately, with
// when each was left: written by the node on a rename of its own name, see formerOwnNames; no
// default).
//
// The lock password is never stored: "password" holds its Argon2id string (crypto_pwhash_str,
// interactive limits), or the empty text when there is none. Use setPassword, checkPassword and
// clearPassword rather than writing the key. A "password" left by an older version in clear text
// is still accepted, once: checkPassword compares it in constant time and, when it matches,
// replaces it by its Argon2id string, so nobody is locked out by the upgrade.
//
// The password that enciphers the file is a setting of the main settings ("identityPass"), whose
// default is fileHash::defaultStorePassword; the application passes its value in.
#include <QString>
#include <functional>

#include "core/preferences.h"

namespace quillet {

class userIdentity : public preferences {
 public:
  // Shows the name dialog modally with `name` proposed, all of it selected; an empty `title`
  // shows the welcome text. True with `name` set to the accepted name, false when cancelled
  // (`name` unchanged).
  using nameDialog = std::function<bool(QString& name, const QString& title)>;

  // Opens the store in `dataFolder`. When it holds no "name" (a first run, or a file that could
  // not be read), asks `askName` for one, proposing the operating system's user name; without a
  // dialog that counts as a cancel. Afterwards test `userCancel` first: when set, nothing was
  // stored and the program must end. Otherwise the store holds "name" and every default.
  userIdentity(const QString& dataFolder, const nameDialog& askName,
               const QString& storePassword = QString::fromLatin1(defaultStorePassword));

  // The file that holds the store's key between runs, enciphered under the network pass
  // phrase's (storeKeyWrap), so that a start need not derive it; beside the identity file.
  static constexpr const char* keptKeyName = "identity key";
  static QString fileIn(const QString& dataFolder);

  // "password" empty; the lock switches off; "passTime" 0; and "name" when the store has one.
  virtual void getDefaults(hash& defaults);

  // Both forms go through the enciphered file.
  void load() override;
  void save() override;
  // A save that saveSoon still holds back is written here, enciphered, before the plain store
  // goes.
  ~userIdentity() override { flushSave(); }

  // Stores the Argon2id string of `password` under "password" (its clients are told) and saves.
  // False, with nothing changed, for the empty text (dialogs send it for "unchanged") or when
  // hashing failed (out of memory).
  bool setPassword(const QString& password);
  // Whether `entered` is the lock password. With no password stored only the empty text is.
  bool checkPassword(const QString& entered);
  // Turns the lock password off: "password" empty and "usePassword" false, saved at once.
  void clearPassword();

  bool firstLaunch = false;  // this run made the identity
  bool userCancel = false;   // the first-run name dialog was cancelled; the store is unusable
};

}  // namespace quillet
