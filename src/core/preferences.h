#pragma once
// A settings store: a settings file (fileHash) in a settings folder that starts from a table of
// defaults and tells registered clients when a key changes.
//
// Three ways to write a key:
//   set_     stores the value                          (no clients, no file)
//   set      stores it and tells the key's clients      (no file)
//   setSave  stores it, tells the clients, saves
// A change reaches the file with the next save (save, setSave, the apply operations, or a save
// asked for with saveSoon, see there). Clients hear of every set, also when the value did not
// change; a set made while the file is being saved tells them at once, though get gives the old
// value until the save has replayed it.
// Keys of the client registry compare like the store's keys, without regard to letter case.
//
// Every writer that works through the hash interface goes through the notifying set: loading
// the file, copying a dictionary in (hashStuff::copyHash), the apply operations.
//
// Unexpected errors inside an operation go to the exception reporter with the operation's
// place ("preferences.set", ...); an error escaping a client's prefChanged ends that
// notification. Main thread only.
#include <QHash>
#include <QTimer>
#include <vector>

#include "core/fileHash.h"
#include "core/prefsClient.h"

namespace quillet {

class preferences : public fileHash {
 public:
  // The store in `baseFolder`/`folderName`/`fileName` (no sub-folder when `folderName` is
  // empty; a missing one is made, mode 0700). Loads the file, then adds every key of `defaults`
  // (may be null) that the file lacks, without telling anybody, and saves when it added one.
  preferences(const QString& baseFolder, hash* defaults, const QString& fileName,
              const QString& fileType, const QString& folderName);
  // The same in the user's settings folder (PreferencesStuff::preferencesGetOSPrefsFolder).
  preferences(hash* defaults, const QString& fileName, const QString& fileType,
              const QString& folderName);
  // Writes a save that saveSoon still holds back.
  ~preferences() override;

  // Adds `client` to the key's clients, after those already there. A client registered twice
  // for a key is told twice.
  void registerPrefClient(prefsClient& client, const QString& key);
  // Removes every registration of `client`. Safe at any time, also from inside a prefChanged
  // of this store: a notification under way then skips the client.
  void unregisterPrefClientAll(prefsClient& client);

  void set_(const QString& key, const variant& value);
  void set(const QString& key, const variant& value) override;
  void setSave(const QString& key, const variant& value);

  // Sets every pair of `changes`, in its index order, telling each key's clients; saves once.
  virtual void applyChanges(hash& changes);
  // The same without telling anybody.
  void applyChangesNoCallback(hash& changes);
  // Moves the value of `oldKey` to `newKey` (telling newKey's clients, with newKey's previous
  // value as the old one) and saves. Nothing happens when oldKey has no value or holds nil.
  void applyChangeToKey(const QString& oldKey, const QString& newKey);

  // Writes the whole store; a save that saveSoon holds back is then no longer due.
  void save() override;
  // Asks for a save within `delayMs`. An ask made while a save waits joins it, and may bring it
  // forward but never puts it back: however many windows record a change in one span, the file
  // is written once, and no change waits longer than its own ask said. The wait does the plain
  // save; a subclass whose save differs flushes in its own destructor.
  void saveSoon(int delayMs);
  // Writes a save that saveSoon holds back, now; nothing when none waits.
  void flushSave();
  bool saveWaiting() const { return saveTimer.isActive(); }

  // Tells the key's clients again, with its present value as both the new and the old value.
  void notifyClients(const QString& key);

  // The folder that holds the file: `baseFolder`/prefsFolderName, made when missing, or
  // `baseFolder` itself when prefsFolderName is empty.
  virtual QString setupPrefsFolder(const QString& baseFolder);

 protected:
  // For subclasses, which make their defaults first and then call initialize from their own
  // constructor, so that their overrides (load, save, setupPrefsFolder) are the ones used.
  preferences();
  void initialize(const QString& baseFolder, hash* defaults, const QString& fileName,
                  const QString& fileType, const QString& folderName);
  // Stores each pair of `defaults` whose key the store lacks (set_), then saves when it stored
  // one and `saveAdded` says so. Gives whether it did.
  bool addMissingDefaults(hash& defaults, bool saveAdded = true);

  // Calls prefChanged(key, newValue, oldValue) on the key's clients, first registered first.
  // Clients registered meanwhile are not called by this notification.
  void notifyClients(const QString& key, const variant& newValue, const variant& oldValue);

  QString prefsFolderName;

 private:
  friend class prefsClient;
  void applyAll(hash& changes, bool tellClients);
  void forget(prefsClient& client);
  void dropAllClients();

  // Folded key -> clients in registration order. While a notification runs, an unregistered
  // client leaves a null in place so that positions stay put; the nulls go when it ends.
  QHash<QString, std::vector<prefsClient*>> clients;
  int notifying = 0;
  QTimer saveTimer;  // single shot: the save saveSoon holds back
};

}  // namespace quillet
