/*
 * Drives the save through a real file dialog twice, first rejected and then accepted with a chosen
 * path, and checks the result on disk. Each handler is set up before the call that opens the
 * dialog, because that call returns only once the dialog has closed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "core/ui/fileUtilitiesDialogs.h"
#include "core/ui/uiTestApp.h"

namespace quillet::fileUtilities {
namespace {

TEST(fileUtilitiesDialogs, savesWhereTheUserChoseAndNothingWhenCancelled) {
  uiTestApp();
  QTemporaryDir dir;
  const QString path = dir.filePath("transcript.txt");
  whenModalShows([](QWidget* modal) {
    ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
    static_cast<QFileDialog*>(modal)->reject();
  });
  EXPECT_FALSE(fileUtilsSaveTextAs(QString(), QStringLiteral("nothing"), "mailastext"));
  EXPECT_FALSE(QFile::exists(path));

  whenModalShows([&](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    dialog->selectFile(path);
    // QFileDialog declares accept as protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_TRUE(fileUtilsSaveTextAs(QString(), QStringLiteral("Bob: hi\r"), "mailastext"));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "Bob: hi\r");
}

}  // namespace
}  // namespace quillet::fileUtilities
