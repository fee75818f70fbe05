#pragma once
// Enciphers or deciphers the blocks of one large transfer on the thread pool and hands the
// results back on the event-loop thread in the order the blocks went in, so that a bundle moves
// at the speed of several cores while every byte of the exchange is still handled in order on
// the one thread that owns the connection.
//
// A job is a pure function of what it holds by value (a block function from XJencryption, which
// holds its own key, and the block's bytes, shared but never changed): it touches nothing else,
// so workers share no state with the loop.
// Its result is posted back to the event loop; results that arrive after the pipeline has gone
// are dropped there. At most `depth` blocks are in flight or waiting to be taken, which bounds
// the memory a transfer holds whatever the speed of the disk, the network and the workers.
//
// Event-loop thread only (the thread of the application object), except the jobs themselves.
#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "transport/XJencryption.h"

namespace quillet {

class cipherPipeline {
 public:
  // Blocks smaller than this are handled at once on the loop when nothing is in flight: the
  // hop to a worker and back costs more than they do.
  static constexpr qsizetype inlineBelow = 16 * 1024;

  using job = std::function<std::optional<QByteArray>()>;

  // `onResult` runs on the event-loop thread each time the oldest block's result is ready to
  // be taken; it may destroy the pipeline. `depth` is at least 1.
  cipherPipeline(int32_t depth, std::function<void()> onResult);
  ~cipherPipeline();
  cipherPipeline(const cipherPipeline&) = delete;
  cipherPipeline& operator=(const cipherPipeline&) = delete;

  // The depth to use: half as many blocks as the pool has workers, 4 to 8.
  static int32_t defaultDepth();
  // False without an application object to post results to: the caller then works inline.
  static bool available();

  // Starts `work` on a worker. Only when !full().
  void submit(job work);
  bool full() const;
  // Nothing in flight and nothing to take.
  bool empty() const;
  // The oldest block's result has arrived.
  bool hasResult() const;
  // The oldest block's result (nothing: the block failed). Only when hasResult().
  std::optional<QByteArray> take();

 private:
  struct state;
  std::shared_ptr<state> shared;
  int32_t depth;
};

}  // namespace quillet
