/*
 * Holds settings that are loaded from a file and tells registered clients when a key is set. Setup
 * finds the folder, loads the file and adds missing defaults; later writes change the store first
 * and reach the file through save, at once or when the single-shot timer fires. The registry is
 * linked both ways: the store lists clients by folded key, and a client lists its stores in
 * stores_, so letting go has to clear both sides.
 */
#include "core/preferences.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/PreferencesStuff.h"
#include "core/betaStuff.h"
#include "core/exceptions.h"

namespace quillet {

namespace {

// Used to register and to look up alike, so a client registered for "Sound" hears of "sound";
// prefChanged still gets the key as the caller wrote it.
QString folded(const QString& key) { return key.toCaseFolded(); }

}  // namespace

preferences::preferences(const QString& baseFolder, hash* defaults, const QString& fileName,
                         const QString& fileType, const QString& folderName)
    : preferences() {
  betaStuff::guarded([&] { initialize(baseFolder, defaults, fileName, fileType, folderName); });
}

preferences::preferences(hash* defaults, const QString& fileName, const QString& fileType,
                         const QString& folderName)
    : preferences() {
  betaStuff::guarded([&] {
    initialize(PreferencesStuff::preferencesGetOSPrefsFolder(), defaults, fileName, fileType,
               folderName);
  });
}

preferences::preferences() {
  saveTimer.setSingleShot(true);
  // A store that found no folder has been reported already and has nothing to write to.
  QObject::connect(&saveTimer, &QTimer::timeout, &saveTimer, betaStuff::guardedSlot([this] {
    if (!file().isEmpty()) save();
  }));
}

preferences::~preferences() {
  flushSave();
  dropAllClients();
}

void preferences::save() {
  // Stopped before the write, since stopping it afterwards would also cancel a saveSoon asked for
  // during the write.
  saveTimer.stop();
  fileHash::save();
}

void preferences::saveSoon(int delayMs) {
  // With 300 ms left, an ask for 500 ms joins the waiting save, while one for 100 ms restarts the
  // timer at 100.
  if (saveTimer.isActive() && saveTimer.remainingTime() <= delayMs) return;
  saveTimer.start(std::max(0, delayMs));
}

void preferences::flushSave() {
  if (!saveTimer.isActive()) return;
  saveTimer.stop();
  if (!file().isEmpty()) save();
}

void preferences::initialize(const QString& baseFolder, hash* defaults, const QString& fileName,
                             const QString& fileType, const QString& folderName) {
  betaStuff::guarded([&] {
    prefsFolderName = folderName;
    const QString folder = setupPrefsFolder(baseFolder);
    if (folder.isEmpty()) throw NilObjectException("settings store without a folder");
    setFile(QDir(folder).filePath(fileName), fileType);
    // Clients go before load, whose notifying set would otherwise tell them of the pairs read from
    // the file.
    dropAllClients();
    load();
    if (defaults) addMissingDefaults(*defaults);
  });
}

bool preferences::addMissingDefaults(hash& defaults, bool saveAdded) {
  bool added = false;
  const int32_t n = defaults.len();
  for (int32_t i = 0; i < n; ++i) {
    QString key;
    variant value;
    defaults.nthPair(i, key, value);
    if (!defined(key)) {
      set_(key, value);
      added = true;
    }
  }
  if (added && saveAdded) save();
  return added;
}

QString preferences::setupPrefsFolder(const QString& baseFolder) {
  // An empty baseFolder comes back as it is, which initialize takes as having no folder.
  if (baseFolder.isEmpty() || prefsFolderName.isEmpty()) return baseFolder;
  const QString folder = QDir(baseFolder).filePath(prefsFolderName);
  if (!QDir(folder).exists())
    QDir(baseFolder).mkdir(prefsFolderName, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return folder;
}

void preferences::registerPrefClient(prefsClient& client, const QString& key) {
  clients[folded(key)].push_back(&client);
  auto& stores = client.stores_;
  if (std::find(stores.begin(), stores.end(), this) == stores.end()) stores.push_back(this);
}

void preferences::unregisterPrefClientAll(prefsClient& client) {
  betaStuff::guarded([&] { forget(client); });
}

void preferences::forget(prefsClient& client) {
  for (auto& list : clients) {
    // notifyClients walks by index, so a list must not shrink meanwhile. With clients A, B, C, if
    // A were erased during its own call at index 0, B would slide to 0 and the loop would go on
    // with C.
    if (notifying > 0)
      std::replace(list.begin(), list.end(), &client, static_cast<prefsClient*>(nullptr));
    else
      list.erase(std::remove(list.begin(), list.end(), &client), list.end());
  }
  auto& stores = client.stores_;
  stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

void preferences::dropAllClients() {
  for (auto& list : clients)
    for (prefsClient* client : list)
      if (client) {
        auto& stores = client->stores_;
        stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
      }
  clients.clear();
}

void preferences::set_(const QString& key, const variant& value) {
  // The class is named because a plain set would pick the virtual one, which tells the clients.
  betaStuff::guarded([&] { fileHash::set(key, value); });
}

void preferences::set(const QString& key, const variant& value) {
  betaStuff::guarded([&] {
    const variant old = get(key);
    fileHash::set(key, value);
    notifyClients(key, value, old);
  });
}

void preferences::setSave(const QString& key, const variant& value) {
  betaStuff::guarded([&] {
    set(key, value);
    save();
  });
}

void preferences::applyChanges(hash& changes) {
  betaStuff::guarded([&] { applyAll(changes, true); });
}

void preferences::applyChangesNoCallback(hash& changes) {
  betaStuff::guarded([&] { applyAll(changes, false); });
}

void preferences::applyAll(hash& changes, bool tellClients) {
  const int32_t n = changes.len();
  for (int32_t i = 0; i < n; ++i) {
    QString key;
    variant value;
    changes.nthPair(i, key, value);
    if (tellClients)
      set(key, value);
    else
      set_(key, value);
  }
  save();
}

void preferences::applyChangeToKey(const QString& oldKey, const QString& newKey) {
  betaStuff::guarded([&] {
    const variant value = get(oldKey);
    if (value.isNil()) return;
    // Deleted before the new key is set: if the two differ only in letter case, deleting
    // afterwards would remove the value just stored.
    delete_(oldKey);
    set(newKey, value);
    save();
  });
}

void preferences::notifyClients(const QString& key) {
  betaStuff::guarded([&] {
    const variant value = get(key);
    notifyClients(key, value, value);
  });
}

void preferences::notifyClients(const QString& key, const variant& newValue,
                                const variant& oldValue) {
  const QString k = folded(key);
  auto found = clients.constFind(k);
  if (found == clients.constEnd()) return;
  const size_t count = found->size();
  // Counts nested notifications, as a client may call set on this store again. Only the outermost
  // sweeps out the nulls, because an inner sweep would shift positions the outer loop still uses.
  // As a destructor does it, the count is also restored when a prefChanged throws.
  struct depth {
    preferences& store;
    explicit depth(preferences& s) : store(s) { ++store.notifying; }
    ~depth() {
      if (--store.notifying > 0) return;
      for (auto& list : store.clients)
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
  } running(*this);
  for (size_t i = 0; i < count; ++i) {
    // Looked up afresh each time: a client may register (which may rehash the table) or
    // unregister (which leaves a null) from inside its prefChanged.
    found = clients.constFind(k);
    if (found == clients.constEnd() || i >= found->size()) break;
    if (prefsClient* client = (*found)[i]) client->prefChanged(key, newValue, oldValue);
  }
}

}  // namespace quillet
