#pragma once
// Where the wire reader streams a received message's attachment bundle: a new file that it
// fills as the bytes arrive, so a bundle is never held in memory. The sink outlives the reader.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "messages/fileDescriptor.h"
#include "messages/fileItem.h"

namespace quillet {

class messageBundleSink {
 public:
  virtual ~messageBundleSink() = default;

  // A bundle of `length` bytes begins: make a new file for it. The empty text, or why not.
  virtual QString bundleBegin(int64_t length) = 0;
  // Appends the next bytes; the empty text, or why they could not be written.
  virtual QString bundleWrite(const QByteArray& bytes) = 0;
  // Every byte arrived: closes the file and gives it, or null with the reason in `error`.
  virtual std::shared_ptr<fileItem> bundleEnd(QString& error) = 0;
  // The bundle begun or finished for the message being read is not wanted (the read failed or
  // stopped, or the message came without a catalog): delete it. Nothing when there is none.
  virtual void bundleDiscard() = 0;

  // For writing bytes of the bundle at their places from other threads (writeAllAt): the open
  // bundle file, which stays open for as long as it is held, so that a late write after the
  // bundle was discarded lands in the deleted file and never in another. Null when there is
  // none; the bytes then go through bundleWrite.
  virtual std::shared_ptr<const fileDescriptor> bundleFile() { return nullptr; }
  // The next `n` bytes were written at their places through bundleFile: the next bundleWrite
  // goes after them. The empty text, or why not.
  virtual QString bundleSkip(int64_t) { return QStringLiteral("no attachments file is open"); }
};

}  // namespace quillet
