#pragma once
// The user's preferences: file "preferences" in the sub-folder "Preferences" of the storage
// folder. Notification, sounds, text styles, list and window behaviour, archive and log options;
// the whole behaviour of a first run rests on the defaults table (ZQprefs.cpp).
//
// Three keys hold records and need their factories registered before the store is opened:
// "notifyParams" (notifyMail, notifyAlert), "TextAttributes" (the eight styles) and "stus"
// (startupState). A record line whose factory is missing reads as absent and takes its default.
//
// "identityPass" is the password that enciphers the identity file (userIdentity); its default is
// fileHash::defaultStorePassword, the same in every copy.
#include <QString>

#include "core/preferences.h"

namespace quillet {

class ZQprefs : public preferences {
 public:
  explicit ZQprefs(const QString& storageFolder);

  // Sets every key of the defaults table in `defaults`, in the table's order, with new records
  // on every call.
  virtual void getDefaults(hash& defaults);

  // Whether `key` is one of the defaults table (compared as store keys are), so that a setting
  // pushed by another peer can be checked before it is applied.
  bool isDefaultKey(const QString& key);
};

}  // namespace quillet
