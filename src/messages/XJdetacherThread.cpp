#include "messages/XJdetacherThread.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QThreadPool>
#include <atomic>

#include "core/betaStuff.h"
#include "messages/attachmentsStuff.h"

namespace quillet {

namespace {

std::atomic<uint64_t> stopGeneration{0};

// Never deleted: at the end of the program a worker that did not stop in the time the quit
// allows ends with the process instead of holding it up.
QThreadPool& detacherPool() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(4);
    return made;
  }();
  return *pool;
}

// The bundles started and not yet back, counted, on the main thread.
QHash<QString, int>& unpacking() {
  static QHash<QString, int> bundles;
  return bundles;
}

void unpackingEnded(const QString& bundle) {
  auto found = unpacking().find(bundle);
  if (found != unpacking().end() && --found.value() <= 0) unpacking().erase(found);
}

}  // namespace

XJdetacherThread::XJdetacherThread(std::shared_ptr<attachmentsCatalog> catalog, QString bundle,
                                   detacherClient* client)
    : bundle(std::move(bundle)),
      catalog(std::move(catalog)),
      client(client),
      generation(stopGeneration.load()) {}

void XJdetacherThread::start(std::shared_ptr<attachmentsCatalog> catalog, const QString& bundle,
                             detacherClient* client) {
  auto thread = std::make_shared<XJdetacherThread>(std::move(catalog), bundle, client);
  ++unpacking()[bundle];
  detacherPool().start([thread] { thread->Event_Run(); });
}

void XJdetacherThread::stopAll() { ++stopGeneration; }

bool XJdetacherThread::waitForAll(int32_t ms) { return detacherPool().waitForDone(ms); }

bool XJdetacherThread::isUnpacking(const QString& bundle) { return unpacking().contains(bundle); }

void XJdetacherThread::Event_Run() {
  const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(bundle);
  attachmentsStuff::detachControl control;
  control.stopRequested = [generation = generation] {
    return stopGeneration.load(std::memory_order_relaxed) != generation;
  };
  auto result = std::make_shared<attachmentsStuff::detachResult>(
      catalog ? attachmentsStuff::unpackBundle(*catalog, bundle, folder, control)
              : attachmentsStuff::detachResult{true, false, {}, 0, 0});
  // Stopped because the program ends: the main thread may already be taking itself apart, so
  // it is told only that the run is over.
  auto report = [bundle = bundle, catalog = catalog, client = client, folder, result] {
    unpackingEnded(bundle);
    if (result->stopped) return;
    attachmentsStuff::reportDetachResult(*result);
    if (client) client->finished(bundle, catalog, folder);
  };
  // Dropped with the application when it is already gone: nobody is left to tell.
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, betaStuff::guardedSlot(std::move(report)), Qt::QueuedConnection);
  catalog.reset();
  client = nullptr;
}

}  // namespace quillet
