/*
 * Tests the sound table and the queued send sound with fakes that write to one shared journal
 * instead of playing. The fixture makes an own and a system sounds folder in a temporary
 * directory; a test drops small files there, builds the table, plays by name and compares the
 * journal. The fake opener judges a file by its ending, so the content does not matter. The order
 * of the lines shows when files are opened, at what volume they play and how the movie player is
 * shared.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include "app/Movie.h"
#include "app/MoviePlayer.h"
#include "app/Sound.h"
#include "app/sendSoundThread.h"
#include "app/soundMovie.h"
#include "app/soundOpener.h"
#include "app/soundTQ.h"
#include "app/soundTQFile.h"
#include "app/sounds.h"
#include "app/soundsHost.h"
#include "core/aHash.h"
#include "core/preferences.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

// Every play, open and player call, in order, as one line each.
using journal = QStringList;

// The volume starts at -1, so a play without an earlier setVolume would show up in the journal.
class fakeSound : public Sound {
 public:
  fakeSound(QString name, journal& log) : name(std::move(name)), log(log) {}
  void setVolume(int32_t v) override { volume = v; }
  void play() override { log << QString("play %1 %2").arg(name).arg(volume); }
  QString name;
  journal& log;
  int32_t volume = -1;
};

// Tells the kinds apart by ending: .wav opens as a sound, .aiff and .oga as a movie, anything else
// as neither. Opening a sound is journalled, opening a movie is not.
class fakeOpener : public soundOpener {
 public:
  explicit fakeOpener(journal& log) : log(log) {}
  std::shared_ptr<Sound> openSound(const QString& file) override {
    if (!file.endsWith(".wav")) return nullptr;
    log << "open " + QFileInfo(file).fileName();
    return std::make_shared<fakeSound>(QFileInfo(file).fileName(), log);
  }
  std::shared_ptr<Movie> openMovie(const QString& file) override {
    if (!file.endsWith(".aiff") && !file.endsWith(".oga")) return nullptr;
    return std::make_shared<Movie>(file);
  }
  bool canPlayFiles() override { return playsFiles; }
  journal& log;
  bool playsFiles = true;
};

class fakePlayer : public MoviePlayer {
 public:
  explicit fakePlayer(journal& log) : log(log) {}
  bool hasMovie() const override { return movie != nullptr; }
  void stop() override { log << "stop"; }
  void setMovie(std::shared_ptr<Movie> m) override {
    movie = std::move(m);
    // Clearing the movie leaves no line, so a change of movies reads as "stop" followed by the new
    // movie.
    if (movie) log << "movie " + QFileInfo(movie->file).fileName();
  }
  void play() override { log << "player play"; }
  void setVolume(int32_t v) override { log << QString("player volume %1").arg(v); }
  std::shared_ptr<Movie> movie;
  journal& log;
};

// The application's four built-in sounds.
class builtIns : public soundsHost {
 public:
  explicit builtIns(journal& log) : log(log) {}
  void fillDefaultSoundList(sounds& table) override {
    for (const char* name : {"Quillet New", "Quillet Continue", "Quillet Send", "Quillet Hang Up"})
      table.set(name, std::make_shared<soundTQ>(std::make_shared<fakeSound>(name, log), 100));
  }
  journal& log;
};

class soundsTest : public ::testing::Test {
 protected:
  soundsTest() {
    QDir().mkpath(own());
    QDir().mkpath(system());
  }
  QString own() const { return dir.filePath("Data/Sounds"); }
  QString system() const { return dir.filePath("system"); }
  void file(const QString& folder, const QString& name) {
    testFiles::writeFile(QDir(folder).filePath(name), "x");
  }
  // Returns the table with an empty journal, because building it test-opens WAV files and those
  // lines would mix with the plays under test. Files must be written before this call, as the
  // constructor is what reads the folders.
  std::unique_ptr<sounds> table() {
    log.clear();
    auto t = std::make_unique<sounds>(player, own(), host, prefs, opener, system());
    log.clear();
    return t;
  }

  // The order of these members matters: prefs takes its path from dir, and the fakes keep
  // references to log, so both must be built first and destroyed last.
  QTemporaryDir dir;
  journal log;
  fakeOpener opener{log};
  fakePlayer player{log};
  builtIns host{log};
  preferences prefs{dir.path(), nullptr, "preferences", "prefs", ""};
};

TEST_F(soundsTest, tableHoldsBuiltInsThenOwnThenSystemSoundsByNameBeforeTheFirstDot) {
  file(own(), ".DS_Store");
  file(own(), "Alarm");          // no dot, and neither kind: skipped
  file(own(), "Chime.old.wav");  // listed as Chime
  file(own(), "Glass.wav");
  file(own(), "quillet new.wav");  // replaces the built-in sound
  file(system(), "Glass.aiff");    // replaces the own Glass
  file(system(), "bell.oga");
  auto t = table();
  // Replaced entries keep their place and first spelling: "quillet new.wav" is still listed first
  // as "Quillet New", and the system's Glass stands where the own one was.
  EXPECT_EQ(t->keysAsStringList(), (QStringList{"Quillet New", "Quillet Continue", "Quillet Send",
                                                "Quillet Hang Up", "Chime", "Glass", "bell"}));
  EXPECT_TRUE(dynamic_cast<soundTQFile*>(t->get("QUILLET NEW").get()));
  EXPECT_TRUE(dynamic_cast<soundMovie*>(t->get("glass").get()));
  EXPECT_TRUE(dynamic_cast<soundTQFile*>(t->get("Chime").get()));
  EXPECT_FALSE(t->quickTimeFails);
  EXPECT_TRUE(log.isEmpty());  // nothing opened until played
}

TEST_F(soundsTest, withoutPlayableFilesOnlyTheBuiltInSoundsAreThere) {
  file(own(), "Glass.wav");
  file(system(), "bell.oga");
  opener.playsFiles = false;
  auto t = table();
  EXPECT_TRUE(t->quickTimeFails);
  EXPECT_EQ(t->len(), 4);
}

TEST_F(soundsTest, reloadSoundsKeepsTheBuiltInsAndReopensFilesAtEveryPlay) {
  file(own(), "Glass.wav");
  prefs.set("reloadSounds", true);
  auto t = table();
  EXPECT_TRUE(t->mustReload);
  // Four built-in sounds and Glass.
  EXPECT_EQ(t->len(), 5);
  t->playNamedSound("Quillet Send", 75);
  t->playNamedSound("Glass", 50);
  t->playNamedSound("Glass", 40);
  EXPECT_EQ(log, (journal{"play Quillet Send 75", "open Glass.wav", "play Glass.wav 50",
                          "open Glass.wav", "play Glass.wav 40"}));

  // Turning it off during the run keeps what is opened from then on.
  prefs.set("reloadSounds", false);
  EXPECT_FALSE(t->mustReload);
  log.clear();
  t->playNamedSound("Glass", 30);
  // The play at 30 had to open the file, since the last reloading play dropped it; this one finds
  // it still held.
  t->playNamedSound("Glass", 20);
  EXPECT_EQ(log, (journal{"open Glass.wav", "play Glass.wav 30", "play Glass.wav 20"}));
}

TEST_F(soundsTest, playingNeedsAKnownNameAndAVolume) {
  auto t = table();
  t->playNamedSound("Quillet New", 0);
  t->playNamedSound("Quillet New", -5);
  t->playNamedSound("Nothing", 50);
  EXPECT_TRUE(log.isEmpty());
  // The lookup ignores case, while the journal shows the name the fake sound was made with.
  t->playNamedSound("quillet new", 90);
  EXPECT_EQ(log, journal{"play Quillet New 90"});
}

TEST_F(soundsTest, movieSoundsShareThePlayerAndItsVolume) {
  file(system(), "bell.oga");
  file(system(), "horn.aiff");
  auto t = table();
  t->playNamedSound("bell", 100);
  t->playNamedSound("horn", 50);
  // 100 * 2.56 gives 256 and 50 * 2.56 gives 128. No "stop" comes before the first movie because
  // the player was still empty.
  EXPECT_EQ(log, (journal{"player volume 256", "movie bell.oga", "player play", "player volume 128",
                          "stop", "movie horn.aiff", "player play"}));
}

TEST_F(soundsTest, soundMenuListsNamesInOrderAndSelectsOnlyAKnownOne) {
  file(own(), "apple.wav");
  file(own(), "Zebra.wav");
  auto t = table();
  QApplication& app = uiTestApp();
  (void)app;
  QComboBox menu;
  menu.addItem("kept");
  t->fillSoundMenu(menu, "quillet send");
  // One kept row, four built-in sounds and two files make 7. Sorting ignores case, otherwise
  // "apple" would come after "Zebra".
  ASSERT_EQ(menu.count(), 7);
  EXPECT_EQ(menu.itemText(1), "apple");
  EXPECT_EQ(menu.itemText(6), "Zebra");
  EXPECT_EQ(menu.currentText(), "Quillet Send");
  menu.setCurrentIndex(2);
  t->fillSoundMenu(menu, "unknown");
  // Six more rows are appended to the 7 there, and the unknown name leaves row 2 selected.
  EXPECT_EQ(menu.count(), 13);
  EXPECT_EQ(menu.currentIndex(), 2);
}

TEST_F(soundsTest, sendSoundPlaysTheSettingsSoundOnTheEventLoop) {
  // Run gives up when there is no application object, so one must exist first.
  uiTestApp();
  auto t = table();
  prefs.set("sendSound", QString("Quillet Hang Up"));
  prefs.set("sendSoundVolume", int32_t(33));
  // The sendSoundThread is a temporary, gone at the end of this statement, so the queued task has
  // to carry its own pointers.
  sendSoundThread(*t, prefs).Run();
  // Run only queues; the play waits until events are processed below.
  EXPECT_TRUE(log.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(log, journal{"play Quillet Hang Up 33"});

  // A play still queued when the table goes plays nothing.
  sendSoundThread(*t, prefs).Run();
  // Destroying the table expires the weak reference that the queued task checks before it touches
  // the table.
  t.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(log.size(), 1);
}

}  // namespace
}  // namespace quillet
