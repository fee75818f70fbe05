#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/Movie.h"
#include "app/mediaModule.h"
#include "app/qtMediaBackend.h"
#include "core/ui/uiTestApp.h"

namespace quillet {
namespace {

TEST(mediaModule, loadsTheFirstFileThatIsTheModule) {
  uiTestApp();
  QTemporaryDir folder;
  const QString fake = folder.filePath("libquillet_media.so");
  QFile file(fake);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a library");
  file.close();
  EXPECT_EQ(mediaModule::load({}), nullptr);
  EXPECT_EQ(mediaModule::load({folder.filePath("missing.so"), fake}), nullptr);

  // This build's module is among the places the program looks.
  QStringList places = mediaModule::places();
  places.prepend(fake);
  mediaModule* media = mediaModule::load(places);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(mediaModule::loaded(), media);

  // Its objects work whether or not the machine has an audio output (played at volume 0), once
  // the backend is chosen, as the program does before it makes any.
  ASSERT_TRUE(qtMediaBackend::usable());
  std::unique_ptr<Sound> sound = media->makeSound(":/quillet5/QuilletNew.wav");
  ASSERT_NE(sound, nullptr);
  sound->setVolume(0);
  sound->play();
  std::unique_ptr<MoviePlayer> player = media->makeMoviePlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->hasMovie());
  player->setVolume(0);
  player->setMovie(std::make_shared<Movie>(fake));
  EXPECT_TRUE(player->hasMovie());
  player->stop();
  player->setMovie(nullptr);
  EXPECT_FALSE(player->hasMovie());
}

}  // namespace
}  // namespace quillet
