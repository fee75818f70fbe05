#include "messages/XJdetacherThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include "messages/attachmentsStuff.h"

namespace quillet {

XJdetacherThread::XJdetacherThread(std::shared_ptr<attachmentsCatalog> catalog, QString bundle,
                                   detacherClient* client)
    : bundle(std::move(bundle)), catalog(std::move(catalog)), client(client) {}

void XJdetacherThread::start(std::shared_ptr<attachmentsCatalog> catalog, const QString& bundle,
                             detacherClient* client) {
  auto thread = std::make_shared<XJdetacherThread>(std::move(catalog), bundle, client);
  QThreadPool::globalInstance()->start([thread] { thread->Event_Run(); });
}

void XJdetacherThread::Event_Run() {
  const QString folder = attachmentsStuff::getAttachmentFolderFromBundle(bundle);
  auto result = std::make_shared<attachmentsStuff::detachResult>(
      catalog ? attachmentsStuff::unpackBundle(*catalog, bundle, folder)
              : attachmentsStuff::detachResult{true, {}, 0, 0});
  auto report = [bundle = bundle, catalog = catalog, client = client, folder, result] {
    attachmentsStuff::reportDetachResult(*result);
    if (client) client->finished(bundle, catalog, folder);
  };
  // Dropped with the application when it is already gone: nobody is left to tell.
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(report), Qt::QueuedConnection);
  catalog.reset();
  client = nullptr;
}

}  // namespace quillet
