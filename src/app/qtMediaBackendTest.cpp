// Sounds on a machine whose media set-up is missing or broken: the program goes on, silent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/Movie.h"
#include "app/qtMediaBackend.h"
#include "app/qtMoviePlayer.h"
#include "app/qtSound.h"
#include "app/qtSoundOpener.h"
#include "core/testFiles.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

constexpr char kChildRole[] = "QUILLET_MEDIA_CHILD";

// Everything the program does with media: the check at start-up, a WAV sound and the movie
// player, each played at volume 0.
void useEveryMediaObject() {
  uiTestApp();
  QTemporaryDir folder;
  const QString wave = folder.filePath("ding.wav");
  ASSERT_TRUE(QFile::copy(":/quillet5/QuilletNew.wav", wave));
  qtSoundOpener opener;
  opener.canPlayFiles();
  qtSound sound(wave);
  sound.setVolume(0);
  sound.play();
  qtMoviePlayer player;
  player.setVolume(0);
  player.setMovie(std::make_shared<Movie>(wave));
  player.play();
  QTest::qWait(300);
  player.stop();
}

// A fresh machine: GStreamer without a single plugin, and no sound server.
TEST(qtMediaBackend, noMediaSetUpLeavesTheProgramSilentNotDead) {
  if (qEnvironmentVariableIsSet(kChildRole)) {
    useEveryMediaObject();
    return;
  }
  // A crash in the media libraries would end the test program, so the objects are made in a
  // copy of it, in that machine's environment.
  uiTestApp();
  QTemporaryDir folder;
  const QString noPlugins = folder.filePath("gstreamer");
  QDir().mkpath(noPlugins);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildRole, "1");
  for (const char* path : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH",
                           "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH"})
    environment.insert(path, noPlugins);
  environment.insert("GST_REGISTRY_1_0", folder.filePath("registry.bin"));
  environment.insert("PULSE_SERVER", "unix:" + folder.filePath("no-sound-server"));
  environment.remove("QT_MEDIA_BACKEND");
  // What the media libraries keep until the end is not what this looks for.
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=qtMediaBackend.noMediaSetUpLeavesTheProgramSilentNotDead"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(qtMediaBackend, playsOnlyThroughAPluginThatLoads) {
  uiTestApp();
  QTemporaryDir folder;
  const QDir media(folder.filePath("multimedia"));
  QDir().mkpath(media.path());
  EXPECT_FALSE(qtMediaBackend::pluginLoads({folder.path()}));  // none there
  QFile fake(media.filePath("libffmpegmediaplugin.so"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("not a library");
  fake.close();
  EXPECT_FALSE(qtMediaBackend::pluginLoads({folder.path()}));
  EXPECT_FALSE(qtMediaBackend::pluginLoads({}));
  // Qt Multimedia's own package brings the plugin along.
  EXPECT_TRUE(qtMediaBackend::pluginLoads(QCoreApplication::libraryPaths()));
}

bool backendLoaded() { return testFiles::processMaps("libffmpegmediaplugin"); }

TEST(qtMediaBackend, theStartUpFindsTheBackendWithoutLoadingItsLibraries) {
  if (qEnvironmentVariableIsSet(kChildRole)) {
    uiTestApp();
    qtSoundOpener opener;
    EXPECT_TRUE(opener.canPlayFiles());
    EXPECT_FALSE(backendLoaded());
    // Nor Qt Multimedia and the sound libraries under it: the program does not link them.
    EXPECT_FALSE(testFiles::processMaps("libQt6Multimedia"));
    EXPECT_FALSE(testFiles::processMaps("libpulse"));
    // The first sound played loads it.
    EXPECT_TRUE(qtMediaBackend::usable());
    EXPECT_TRUE(backendLoaded());
    return;
  }
  // A fresh process: the other tests here have loaded the plugin into this one.
  uiTestApp();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kChildRole, "1");
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_filter=qtMediaBackend.theStartUpFindsTheBackendWithoutLoadingItsLibraries"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace quillet
