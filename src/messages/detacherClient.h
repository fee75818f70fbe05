#pragma once
// Told when a received bundle has been unpacked.
#include <QString>
#include <memory>

namespace quillet {

class attachmentsCatalog;

class detacherClient {
 public:
  virtual ~detacherClient() = default;

  // The bundle has been unpacked into `folder`, whether every item could be made or not (the
  // user has already been told of failures). Called once, on the main thread.
  virtual void finished(const QString& bundle, const std::shared_ptr<attachmentsCatalog>& catalog,
                        const QString& folder) = 0;
};

}  // namespace quillet
