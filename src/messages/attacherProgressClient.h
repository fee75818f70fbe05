#pragma once
// What the attacher tells an optional watcher while it packs a bundle. Called on the thread
// that packs, in this order: Start once, then SetCaption and SetLength for each file, then Done
// once, whether the bundle was written or not.
#include <QString>
#include <cstdint>

namespace quillet {

class attacherProgressClient {
 public:
  virtual ~attacherProgressClient() = default;

  // "Compressing: <name>" or "Attaching: <name>", before the file is written.
  virtual void attacherProgressClientSetCaption(const QString& caption) = 0;
  // The file's length in bytes, right after attacherProgressClientSetCaption.
  virtual void attacherProgressClientSetLength(int64_t bytes) = 0;
  // "Attaching Files", when packing begins.
  virtual void attacherProgressClientStart(const QString& caption) = 0;
  virtual void attacherProgressClientDone() = 0;
};

}  // namespace quillet
