#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "core/testApplication.h"
#include "messages/XJattacher.h"
#include "messages/XJdetacherThread.h"
#include "messages/attachmentsTestFiles.h"
#include "messages/slowBundleTestFile.h"

namespace quillet {
namespace {

using attachmentsTest::readFile;
using attachmentsTest::writeFile;

class recordingClient : public detacherClient {
 public:
  struct call {
    QString bundle;
    std::shared_ptr<attachmentsCatalog> catalog;
    QString folder;
    bool onMainThread;
  };
  std::vector<call> calls;
  void finished(const QString& bundle, const std::shared_ptr<attachmentsCatalog>& catalog,
                const QString& folder) override {
    calls.push_back({bundle, catalog, folder, QThread::currentThread() == qApp->thread()});
  }
};

// Two bundles received one right after the other are unpacked side by side, each into its own
// folder, and each reports once on the main thread.
TEST(XJdetacherThread, unpacksEachBundleBesideItAndReportsOnTheMainThread) {
  testApplication();
  QTemporaryDir dir;
  writeFile(dir.filePath("a.txt"), "first");
  writeFile(dir.filePath("b.txt"), "second");
  std::vector<std::shared_ptr<XJattachments>> bundles;
  for (const char* name : {"a.txt", "b.txt"}) {
    XJattacher attacher;
    attacher.add(dir.filePath(name));
    auto packed = attacher.bundleAttachments(dir.filePath("attachments"), false, "none");
    ASSERT_TRUE(packed);
    bundles.push_back(packed);
  }
  recordingClient client;
  attachmentsTest::alertRecorder alerts;
  for (const auto& b : bundles) XJdetacherThread::start(b->catalog, b->bundle->path, &client);
  XJdetacherThread::start(bundles[0]->catalog, dir.filePath("attachments/404"), nullptr);
  // Until its outcome is back, a bundle's folder may still grow.
  EXPECT_TRUE(XJdetacherThread::isUnpacking(bundles[0]->bundle->path));
  EXPECT_FALSE(XJdetacherThread::isUnpacking(dir.filePath("attachments/405")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.calls.size() == 2; }, kOutcomeWaitMs));
  EXPECT_TRUE(XJdetacherThread::waitForAll(10000));
  QCoreApplication::processEvents();

  ASSERT_EQ(client.calls.size(), 2u);
  // The two run side by side, so either may finish first.
  if (client.calls[0].bundle != bundles[0]->bundle->path)
    std::swap(client.calls[0], client.calls[1]);
  for (size_t i = 0; i < 2; ++i) {
    const auto& call = client.calls[i];
    EXPECT_TRUE(call.onMainThread);
    EXPECT_EQ(call.catalog, bundles[i]->catalog);
    EXPECT_EQ(call.bundle, bundles[i]->bundle->path);
    EXPECT_EQ(call.folder, bundles[i]->bundle->path + "f");
  }
  EXPECT_EQ(readFile(bundles[0]->bundle->path + "f/a.txt"), "first");
  EXPECT_EQ(readFile(bundles[1]->bundle->path + "f/b.txt"), "second");
  for (const auto& b : bundles) EXPECT_FALSE(XJdetacherThread::isUnpacking(b->bundle->path));
  EXPECT_FALSE(XJdetacherThread::isUnpacking(dir.filePath("attachments/404")));
  // The bundle that was never received fails without a client to tell, but the user hears.
  EXPECT_EQ(alerts.alerts,
            QStringList{"There may have been an error extracting one or more attachments."});
}

// At the end of the program unpacking stops when asked, however long it had still to go, and
// tells nobody; an unpacking started afterwards runs as usual.
TEST(XJdetacherThread, stopsWhenAskedAndTellsNobody) {
  testApplication();
  QTemporaryDir dir;
  QDir().mkdir(dir.filePath("attachments"));
  const QString bundle = dir.filePath("attachments/1");
  recordingClient client;
  attachmentsTest::alertRecorder alerts;
  XJdetacherThread::start(attachmentsTest::slowBundle(bundle), bundle, &client);
  EXPECT_FALSE(XJdetacherThread::waitForAll(300));  // well under way

  QElapsedTimer stopping;
  stopping.start();
  XJdetacherThread::stopAll();
  EXPECT_TRUE(XJdetacherThread::waitForAll(2000));
  EXPECT_LT(stopping.elapsed(), 2000);
  QCoreApplication::processEvents();
  EXPECT_TRUE(client.calls.empty());
  EXPECT_TRUE(alerts.alerts.isEmpty());
  EXPECT_FALSE(XJdetacherThread::isUnpacking(bundle));

  writeFile(dir.filePath("a.txt"), "after");
  XJattacher attacher;
  attacher.add(dir.filePath("a.txt"));
  auto packed = attacher.bundleAttachments(dir.filePath("attachments"), false, "none");
  ASSERT_TRUE(packed);
  XJdetacherThread::start(packed->catalog, packed->bundle->path, &client);
  ASSERT_TRUE(QTest::qWaitFor([&] { return client.calls.size() == 1; }, kOutcomeWaitMs));
  EXPECT_EQ(readFile(packed->bundle->path + "f/a.txt"), "after");
}

}  // namespace
}  // namespace quillet
