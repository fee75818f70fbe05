#pragma once
// The table of named sounds that every sound setting names: the four built-in sounds, then the
// sound files of the data folder's "Sounds" folder, then those of the system's sounds folder,
// each later entry replacing an earlier one of the same name (names compare without regard to
// letter case). A file's name is its file name up to the first "."; hidden files are skipped.
// Files are not opened when the table is built, only at their first play.
//
// "reloadSounds" (main settings) makes a WAV file's sound be opened again at every play, so that
// a sound file can be replaced while the program runs. The built-in sounds are always in the
// table: the settings' defaults name them.
//
// When sound files cannot be played at all (quickTimeFails: no working media backend or no
// audio output), the table holds the built-in sounds alone. Main thread only.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/eSound.h"
#include "core/prefsClient.h"

class QComboBox;

namespace quillet {

class MoviePlayer;
class preferences;
class soundOpener;
class soundsHost;

class sounds : public prefsClient {
 public:
  // `folder` may be empty or missing. `systemFolder` defaults to getMacOSXSoundsFolder().
  sounds(MoviePlayer& player, const QString& folder, soundsHost& app, preferences& prefs,
         soundOpener& opener, const QString& systemFolder = getMacOSXSoundsFolder());

  // Adds every sound file of `folder` (not its sub-folders), in name order.
  void addFileSounds(const QString& folder);
  // The system's sounds: the freedesktop theme's stereo sounds, else the user's own sounds
  // folder; empty when neither exists.
  static QString getMacOSXSoundsFolder();
  // The sounds folder of another system: none here.
  static QString getWinSoundsFolder() { return QString(); }
  // Appends one row per name, in ascending order, and selects the row of `selected` when it is
  // there (otherwise the selection stays as it was). The menu is not emptied first.
  void fillSoundMenu(QComboBox& menu, const QString& selected);
  // Plays the named sound at `volume` (1 to 100); nothing for an unknown name or volume <= 0.
  void playNamedSound(const QString& name, int32_t volume);
  static bool isValidSoundFile(const QString& file);
  // The four built-in sounds of the program's resources, each at volume 100: what the
  // application's fillDefaultSoundList sets.
  static void addBuiltInSounds(sounds& table);
  void prefChanged(const QString& key, const variant& newValue, const variant& oldValue) override;
  void setQuickTimeFails();

  void set(const QString& name, std::shared_ptr<eSound> sound);
  std::shared_ptr<eSound> get(const QString& name) const;
  // The names in the order they were first set.
  QStringList keysAsStringList() const;
  int32_t len() const { return int32_t(entries.size()); }

  // Lets a queued play find out whether the table still exists.
  std::weak_ptr<void> liveness() const { return alive; }

  MoviePlayer& player;
  bool mustReload = false;
  bool quickTimeFails = false;

 private:
  struct entry {
    QString name;
    std::shared_ptr<eSound> sound;
  };

  soundOpener& opener;
  std::vector<entry> entries;
  QHash<QString, size_t> where;  // folded name -> index
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace quillet
