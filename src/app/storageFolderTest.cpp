/*
 * Runs storageFolder on a temporary data folder and checks what it leaves on disk. A replacement
 * alert presenter records each question and answers from a flag, so both answers to the import
 * question can be tried without a window. makeOldFolder lays out a previous version's folder; the
 * tests then resolve the folders and look at paths, modes, contents and the launch setting. An
 * object's first call decides whether this is a first run, so the starting folders must be
 * arranged before it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/storageFolder.h"
#include "core/SerializableStuff.h"
#include "core/SystemAlerts.h"
#include "core/TextAttributes.h"
#include "core/ZQnetworking.h"
#include "core/ZQprefs.h"
#include "core/fileHash.h"
#include "core/hashStuff.h"
#include "core/notifyParams.h"
#include "core/startupItemsState.h"
#include "core/testFiles.h"
#include "core/testSettingsRecords.h"

namespace quillet {
namespace {

using testFiles::readFile;
using testFiles::writeFile;

class storageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SystemAlerts::setAlertPresenter([this](const SystemAlerts::alertRequest& r) {
      questions << r.message;
      // 1 accepts the import and 2 declines it.
      return answerYes ? 1 : 2;
    });
  }
  // The presenter captures this fixture, so it must not stay installed after the test.
  void TearDown() override { SystemAlerts::setAlertPresenter(previous); }

  QString path(const QString& relative) const { return dir.filePath(relative); }

  // A previous version's folder: a plain identity with a lock password, networking with
  // discovery on, and main settings that launch at login.
  void makeOldFolder() {
    fileHash identity(path("Quillet/Data/identity"));
    identity.set("name", QString("Ann Lee"));
    identity.set("password", QString("secret"));
    identity.set("onLaunch", true);
    QDir().mkpath(path("Quillet/Data"));
    identity.save();
    fileHash networking(path("Quillet/Data/networking"));
    networking.set("useBonjour", true);
    networking.set("listenPort", int32_t(4000));
    networking.save();
    fileHash prefs(path("Quillet/Preferences/preferences"));
    prefs.set("startupState", std::make_shared<startupItemsState>(true, true));
    QDir().mkpath(path("Quillet/Preferences"));
    prefs.save();
    writeFile(path("Quillet/Data/messages/123"), "a message");
  }

  startupItemsState launchState(const QString& prefsFile) {
    fileHash prefs(prefsFile);
    prefs.load();
    auto state = prefs.get("startupState").as<startupItemsState>();
    // A missing record reads as (true, true), so a check for (false, false) can pass only when
    // that state was really stored.
    return state ? *state : startupItemsState(true, true);
  }

  testSettingsRecords records;
  QTemporaryDir dir;
  QStringList questions;
  // Declining is the default; a test that wants the import sets this before the first
  // getFolderStorage.
  bool answerYes = false;
  SystemAlerts::alertPresenter previous;
};

TEST_F(storageFolderTest, firstRunWithoutOldFolderMakesPrivateEmptyFolderAndAsksNothing) {
  storageFolder folders(dir.path());
  EXPECT_EQ(folders.getFolderStorage(), path("Quillet 5"));
  EXPECT_TRUE(folders.firstRun());
  EXPECT_FALSE(folders.imported);
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5")), 0700);
  // Checked before getFolderData is called, because that call makes "Data" inside.
  EXPECT_TRUE(QDir(path("Quillet 5")).isEmpty());
  EXPECT_EQ(folders.getFolderData(), path("Quillet 5/Data"));
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5/Data")), 0700);
}

TEST_F(storageFolderTest, existingFolderIsTakenAsItIsAndOldFolderIsLeftAlone) {
  makeOldFolder();
  QDir().mkpath(path("Quillet 5"));
  // Taken before the call, so that the comparison below shows the old launch setting was not
  // switched off either.
  const QByteArray oldPrefs = readFile(path("Quillet/Preferences/preferences"));
  storageFolder folders(dir.path());
  EXPECT_EQ(folders.getFolderStorage(), path("Quillet 5"));
  EXPECT_FALSE(folders.firstRun());
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_EQ(readFile(path("Quillet/Preferences/preferences")), oldPrefs);
}

TEST_F(storageFolderTest, declinedImportMakesEmptyFolderAndSwitchesOldLaunchOff) {
  makeOldFolder();
  storageFolder folders(dir.path());
  folders.getFolderStorage();
  EXPECT_EQ(questions,
            QStringList{"Would you like to import your Quillet 4 settings and preferences?"});
  // Declining leaves out the copy, but the new folder is still made and the old launch setting is
  // still changed.
  EXPECT_TRUE(QDir(path("Quillet 5")).isEmpty());
  EXPECT_FALSE(folders.imported);
  EXPECT_EQ(launchState(path("Quillet/Preferences/preferences")), startupItemsState(false, false));
}

TEST_F(storageFolderTest, acceptedImportCopiesEverythingKeepingOnlyTheNameOfTheIdentity) {
  makeOldFolder();
  answerYes = true;
  storageFolder folders(dir.path());
  folders.getFolderStorage();
  EXPECT_TRUE(folders.imported);
  EXPECT_EQ(readFile(path("Quillet 5/Data/messages/123")), "a message");

  // The identity is enciphered now and holds the name alone.
  aHash plain;
  hashStuff::unserializeHash(plain, QString::fromUtf8(readFile(path("Quillet 5/Data/identity"))));
  // Reading the file as a plain hash must yield no entries; loadEncrypted below then finds the
  // name in it.
  EXPECT_EQ(plain.len(), 0);
  EXPECT_FALSE(readFile(path("Quillet 5/Data/identity")).contains("secret"));
  fileHash identity(path("Quillet 5/Data/identity"));
  identity.loadEncrypted();
  // The old identity held three entries: name, password and onLaunch.
  EXPECT_EQ(identity.len(), 1);
  EXPECT_EQ(identity.get("name").toString(), "Ann Lee");

  fileHash networking(path("Quillet 5/Data/networking"));
  networking.load();
  EXPECT_EQ(networking.get("useBonjour"), variant(false));
  // The import rewrites useBonjour alone; other networking settings, like this port, come across
  // as they were.
  EXPECT_EQ(networking.get("listenPort"), variant(int32_t(4000)));

  // The copy keeps the old launch-at-login choice; the old folder's own is switched off.
  EXPECT_EQ(launchState(path("Quillet 5/Preferences/preferences")), startupItemsState(true, true));
  // This relies on the old setting being switched off after the copy; the other way round, the new
  // folder would take over (false, false) as well.
  EXPECT_EQ(launchState(path("Quillet/Preferences/preferences")), startupItemsState(false, false));
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5")), 0700);
}

TEST_F(storageFolderTest, vanishedFoldersComeBackQuietlyWithoutASecondFirstRun) {
  storageFolder folders(dir.path());
  folders.getFolderData();
  makeOldFolder();  // would be offered for import on a first run
  // The object has already resolved its path, so the next call only remakes the folder and skips
  // the look for an old one.
  ASSERT_TRUE(QDir(path("Quillet 5")).removeRecursively());
  EXPECT_EQ(folders.getFolderData(), path("Quillet 5/Data"));
  EXPECT_TRUE(QFileInfo(path("Quillet 5/Data")).isDir());
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5")), 0700);
  EXPECT_TRUE(questions.isEmpty());
  // Still (true, true), since switching it off belongs to the first run, which was over before the
  // old folder appeared.
  EXPECT_EQ(launchState(path("Quillet/Preferences/preferences")), startupItemsState(true, true));

  // This time the storage folder stays and "Data" alone is missing.
  ASSERT_TRUE(QDir(path("Quillet 5/Data")).removeRecursively());
  EXPECT_EQ(folders.getFolderData(), path("Quillet 5/Data"));
  EXPECT_TRUE(QFileInfo(path("Quillet 5/Data")).isDir());
}

TEST_F(storageFolderTest, firstRunStoresWriteTheirDefaultsIntoTheNewFolders) {
  storageFolder folders(dir.path());
  ZQprefs prefs(folders.getFolderStorage());
  ZQnetworking networking(folders.getFolderData());

  aHash prefsDefaults;
  prefs.getDefaults(prefsDefaults);
  // Compared byte for byte with the serialized defaults, so an extra, missing or reordered entry
  // fails.
  EXPECT_EQ(readFile(path("Quillet 5/Preferences/preferences")),
            hashStuff::serializeHash(prefsDefaults).toUtf8());
  aHash netDefaults;
  networking.getDefaults(netDefaults);
  EXPECT_EQ(readFile(path("Quillet 5/Data/networking")),
            hashStuff::serializeHash(netDefaults).toUtf8());
  EXPECT_TRUE(readFile(path("Quillet 5/Data/networking")).contains("netPass\r\nsvondagle\r\n"));
  // The settings file is private too: readable and writable by its owner alone.
  EXPECT_EQ(testFiles::modeOf(path("Quillet 5/Preferences/preferences")), 0600);
}

TEST_F(storageFolderTest, funnyFileIsNamedInTheResourcesEvenWhenMissing) {
  // The folder "res" is never made, so the paths below must be put together without asking the
  // disk.
  storageFolder folders(dir.path(), path("res"));
  EXPECT_EQ(folders.getDictionaryFolder(), path("res"));
  EXPECT_EQ(folders.getFunnyFile(), path("res/Quillet Funnies.txt"));
}

}  // namespace
}  // namespace quillet
