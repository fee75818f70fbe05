#pragma once
// Unpacks one received bundle away from the event loop. The work (reading the bundle, making
// files) runs on a worker of Qt's global thread pool and touches nothing but the bundle's own
// folder; the catalog is only read, and nobody changes it meanwhile. The outcome comes back to
// the main thread, where the problems are logged, the caution alert is shown when something
// failed and the client is told. Several bundles may be unpacked at once, each into its own
// folder. At the end of the program the application object waits for unpackings under way.
#include <QString>
#include <memory>

#include "messages/attachmentsCatalog.h"
#include "messages/detacherClient.h"

namespace quillet {

class XJdetacherThread {
 public:
  // Starts unpacking `bundle` into attachmentsStuff::getAttachmentFolderFromBundle(bundle).
  // `client` (not owned; may be null) must outlive the unpacking; it is called once, on the
  // main thread. The caller keeps no reference.
  static void start(std::shared_ptr<attachmentsCatalog> catalog, const QString& bundle,
                    detacherClient* client);

  XJdetacherThread(std::shared_ptr<attachmentsCatalog> catalog, QString bundle,
                   detacherClient* client);

  // The thread's body: unpacks, then hands the outcome to the main thread.
  void Event_Run();

 private:
  QString bundle;
  std::shared_ptr<attachmentsCatalog> catalog;
  detacherClient* client;
};

}  // namespace quillet
