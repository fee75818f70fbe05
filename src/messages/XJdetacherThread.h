#pragma once
// Unpacks one received bundle away from the event loop. The work (reading the bundle, making
// files) runs on a worker of the detacher's own thread pool and touches nothing but the bundle's
// own folder; the catalog is only read, and nobody changes it meanwhile. The outcome comes back
// to the main thread, where the problems are logged, the caution alert is shown when something
// failed and the client is told. Several bundles may be unpacked at once, each into its own
// folder.
//
// A bundle may unpack to gigabytes, so the end of the program does not wait for that: it asks
// the unpackings under way to stop (stopAll) and waits a bounded time (waitForAll). A stopped
// unpacking tells nobody. The pool is not Qt's global one, whose workers also flush the stores
// and whose end the application waits for without limit.
#include <QString>
#include <cstdint>
#include <memory>

#include "messages/attachmentsCatalog.h"
#include "messages/detacherClient.h"

namespace quillet {

class XJdetacherThread {
 public:
  // Starts unpacking `bundle` into attachmentsStuff::getAttachmentFolderFromBundle(bundle).
  // `client` (not owned; may be null) must outlive the unpacking; it is called once, on the
  // main thread, unless the unpacking was stopped. The caller keeps no reference.
  static void start(std::shared_ptr<attachmentsCatalog> catalog, const QString& bundle,
                    detacherClient* client);
  // Asks every unpacking started so far to stop soon (within one chunk of its work); returns at
  // once. Unpackings started afterwards run normally. Any thread.
  static void stopAll();
  // Waits at most `ms` milliseconds until no unpacking runs; true when none does.
  static bool waitForAll(int32_t ms);
  // Whether `bundle` was started and its outcome has not yet come back to the main thread: its
  // folder may still be growing. Main thread only.
  static bool isUnpacking(const QString& bundle);

  XJdetacherThread(std::shared_ptr<attachmentsCatalog> catalog, QString bundle,
                   detacherClient* client);

  // The thread's body: unpacks, then hands the outcome to the main thread.
  void Event_Run();

 private:
  QString bundle;
  std::shared_ptr<attachmentsCatalog> catalog;
  detacherClient* client;
  uint64_t generation;  // stopAll's count when it was made: a later stopAll stops it
};

}  // namespace quillet
