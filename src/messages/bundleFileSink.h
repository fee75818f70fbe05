#pragma once
// The receiving side's bundle sink: each received bundle goes into a new file of the attachments
// folder that only this sink creates (exclusively, never through an existing name or link, mode
// 0600), after checking that the disk keeps enough room. A discarded bundle is deleted like any
// other (bundleRemoval), never outside the attachments folder.
#include <QFile>
#include <functional>

#include "messages/attachmentsStuff.h"
#include "messages/messageBundleSink.h"

namespace quillet {

class bundleFileSink : public messageBundleSink {
 public:
  // A bundle is refused when the disk would keep less than this free after it.
  static constexpr int64_t kMinFreeBytes = attachmentsStuff::minFreeBytes;

  explicit bundleFileSink(QString attachmentsFolder);
  // Closes a file still open; deleting it is the reader's call (bundleDiscard).
  ~bundleFileSink() override;

  // Free bytes of the file system holding `folder`; tests replace it.
  attachmentsStuff::freeSpaceProbe freeBytes;
  // The path of a new bundle file in the attachments folder (named by digits, not yet existing)
  // each time it is called, or the empty text when there is none: by default
  // attachmentsStuff::XJNmakeAttachmentsFile; tests replace it.
  std::function<QString()> newBundlePath;

  QString bundleBegin(int64_t length) override;
  QString bundleWrite(const QByteArray& bytes) override;
  std::shared_ptr<fileItem> bundleEnd(QString& error) override;
  void bundleDiscard() override;
  std::shared_ptr<const fileDescriptor> bundleFile() override;
  QString bundleSkip(int64_t n) override;

 private:
  // Closes the file and lets go of the descriptor handed out for it.
  void close();

  QString attachmentsFolder_;
  QFile file_;
  std::shared_ptr<const fileDescriptor> shared_;  // a descriptor of file_ of its own, once asked
  QString path_;  // the bundle being written or last finished; empty when there is none
};

}  // namespace quillet
