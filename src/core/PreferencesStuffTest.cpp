/*
 * Checks the folder functions against XDG variables that point into a temporary folder, and the
 * reading of the stored item order against a store in memory. xdgFolders has to be alive before
 * the first folder is asked for, so that the user's real folders stay out of the test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/PreferencesStuff.h"
#include "core/aHash.h"
#include "core/preferences.h"
#include "core/testFiles.h"

namespace quillet {
namespace {

using namespace testFiles;

// Points the XDG folders into a temporary folder for the test's life.
class xdgFolders {
 public:
  // Keeps the old values before setting new ones. "share" and "config" are only named here and not
  // made, so the code under test has to make them.
  xdgFolders() {
    saved[0] = qgetenv("XDG_DATA_HOME");
    saved[1] = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
  }
  // A variable that was not set before ends up set but empty, which the XDG specification treats
  // the same way.
  ~xdgFolders() {
    qputenv("XDG_DATA_HOME", saved[0]);
    qputenv("XDG_CONFIG_HOME", saved[1]);
  }
  // Members are built before the constructor body, which already needs this path; the folder is
  // removed, with what is in it, after the destructor body has run.
  QTemporaryDir dir;

 private:
  QByteArray saved[2];
};

TEST(PreferencesStuff, foldersFollowTheXdgBaseDirectories) {
  xdgFolders xdg;
  EXPECT_EQ(PreferencesStuff::preferencesGetOSDataFolder(), xdg.dir.filePath("share"));
  EXPECT_EQ(PreferencesStuff::preferencesGetOSAppSupportFolder(), xdg.dir.filePath("share"));
  EXPECT_EQ(PreferencesStuff::preferencesGetOSPrefsFolder(), xdg.dir.filePath("config"));
  // Must follow the calls above, since those are what makes the folders.
  EXPECT_EQ(modeOf(xdg.dir.filePath("share")), 0700);  // made when missing, private
  EXPECT_EQ(modeOf(xdg.dir.filePath("config")), 0700);

  // Saves through a real store to show that its file lands below the redirected settings folder.
  preferences store(nullptr, "window states", "prefs", "Preferences");
  store.setSave("a", "b");
  EXPECT_TRUE(QFileInfo::exists(xdg.dir.filePath("config/Preferences/window states")));
}

TEST(PreferencesStuff, orderIsTheTabSeparatedNamesUnderUnderscore) {
  aHash store;
  EXPECT_FALSE(PreferencesStuff::prefrencesGetOrder(store));
  store.set("_", "");
  EXPECT_EQ(PreferencesStuff::prefrencesGetOrder(store)->len(), 0);
  store.set("_", "b\ta");
  std::optional<list> order = PreferencesStuff::prefrencesGetOrder(store);
  ASSERT_TRUE(order);
  ASSERT_EQ(order->len(), 2);
  EXPECT_EQ(order->get(0), variant("b"));
  EXPECT_EQ(order->get(1), variant("a"));
}

}  // namespace
}  // namespace quillet
