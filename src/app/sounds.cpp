/*
 * Builds and serves a table of named sounds, kept as a vector in first-set order plus a hash from
 * folded name to index. The constructor finds out whether files can play, has the built-in sounds
 * filled in, then adds the folders' files, so later sets win over earlier ones. Playing looks the
 * name up, gives the entry its volume and plays it; a file entry opens its file itself when it
 * holds nothing yet. Changes of the reload setting arrive through prefChanged and count from the
 * next play.
 */
#include "app/sounds.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "app/Movie.h"
#include "app/Sound.h"
#include "app/appResources.h"
#include "app/soundMovie.h"
#include "app/soundOpener.h"
#include "app/soundTQFile.h"
#include "app/soundsHost.h"
#include "core/Dictionary.h"
#include "core/betaStuff.h"
#include "core/preferences.h"

namespace quillet {

sounds::sounds(MoviePlayer& player, const QString& folder, soundsHost& app, preferences& prefs,
               soundOpener& opener, const QString& systemFolder)
    : player(player), opener(opener) {
  betaStuff::guarded([&] {
    // Has to run before the folders are considered, since its result decides whether they are read
    // at all.
    setQuickTimeFails();
    prefs.registerPrefClient(*this, QStringLiteral("reloadSounds"));
    mustReload = prefs.get(QStringLiteral("reloadSounds")).toBool();
    // Also with "reloadSounds" on: the default sound settings name these, and without them the
    // program would fall silent wherever no file of the same name exists.
    app.fillDefaultSoundList(*this);
    if (!quickTimeFails) {
      addFileSounds(folder);
      addFileSounds(systemFolder);
    }
  });
}

void sounds::setQuickTimeFails() { quickTimeFails = !opener.canPlayFiles(); }

void sounds::addFileSounds(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QFileInfoList items =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& item : items) {
    const QString file = item.absoluteFilePath();
    if (!isValidSoundFile(file)) continue;
    // Cutting at the first dot names "Chime.old.wav" "Chime". "Glass.aiff" and "Glass.wav" in one
    // folder share the name "Glass", and the WAV wins because it comes later in name order.
    const QString name = item.fileName().section(QLatin1Char('.'), 0, 0);
    // The opening is only a test of the kind; the entry opens the file again at its first
    // play, so that nothing is held for sounds never played.
    if (opener.openSound(file))
      set(name, std::make_shared<soundTQFile>(file, opener));
    else if (opener.openMovie(file))
      set(name, std::make_shared<soundMovie>(file, player, opener));
  }
}

QString sounds::getMacOSXSoundsFolder() {
  for (const QString& folder : {QStringLiteral("/usr/share/sounds/freedesktop/stereo"),
                                QDir::home().filePath(QStringLiteral(".local/share/sounds"))}) {
    if (QFileInfo(folder).isDir()) return folder;
  }
  return QString();
}

void sounds::fillSoundMenu(QComboBox& menu, const QString& selected) {
  QStringList names = keysAsStringList();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  int index = -1;
  // The menu may already have rows, so the new ones are offset: after one existing row, the name
  // at index 2 is selected as row 3.
  const int first = menu.count();
  for (int i = 0; i < names.size(); ++i) {
    menu.addItem(names[i]);
    if (Dictionary::fold(names[i]) == Dictionary::fold(selected)) index = i;
  }
  if (index >= 0) menu.setCurrentIndex(first + index);
}

void sounds::playNamedSound(const QString& name, int32_t volume) {
  if (volume <= 0) return;
  const auto sound = get(name);
  if (!sound) return;
  // Must precede play: a soundTQ applies its stored volume as it plays, and a soundMovie passes
  // the volume straight to the shared player.
  sound->setVolume(volume);
  sound->play();
  if (mustReload) {
    // Dropping the opened sound makes the next play load the file again. The cast leaves out
    // built-in sounds, which have no file to load from, and movie sounds, which keep their movie.
    if (auto* file = dynamic_cast<soundTQFile*>(sound.get())) file->snd.reset();
  }
}

void sounds::addBuiltInSounds(sounds& table) {
  table.set(QStringLiteral("Quillet New"),
            std::make_shared<soundTQ>(appResources::QuilletNew(), 100));
  table.set(QStringLiteral("Quillet Continue"),
            std::make_shared<soundTQ>(appResources::QuilletContinue(), 100));
  table.set(QStringLiteral("Quillet Send"),
            std::make_shared<soundTQ>(appResources::QuilletSend(), 100));
  table.set(QStringLiteral("Quillet Hang Up"),
            std::make_shared<soundTQ>(appResources::QuilletHangUp(), 100));
}

bool sounds::isValidSoundFile(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  return !name.isEmpty() && !name.startsWith(QLatin1Char('.'));
}

void sounds::prefChanged(const QString& key, const variant& newValue, const variant&) {
  if (Dictionary::fold(key) == QStringLiteral("reloadsounds")) mustReload = newValue.toBool();
}

void sounds::set(const QString& name, std::shared_ptr<eSound> sound) {
  const QString folded = Dictionary::fold(name);
  const auto found = where.constFind(folded);
  if (found != where.constEnd()) {
    // Replacing the sound in place keeps the entry's position and its first spelling. Entries are
    // never removed, so the indexes in `where` stay valid.
    entries[*found].sound = std::move(sound);
    return;
  }
  where.insert(folded, entries.size());
  entries.push_back({name, std::move(sound)});
}

std::shared_ptr<eSound> sounds::get(const QString& name) const {
  const auto found = where.constFind(Dictionary::fold(name));
  return found == where.constEnd() ? nullptr : entries[*found].sound;
}

QStringList sounds::keysAsStringList() const {
  QStringList names;
  for (const entry& e : entries) names << e.name;
  return names;
}

}  // namespace quillet
