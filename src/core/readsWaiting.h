#pragma once
// Received bytes already at hand that a connection reads on a coming turn of the event loop.
// While any wait, the slices that fill text views step aside for a while: a message whose bytes
// have all come is read and answered first, since its sender waits for the answer (and so do
// the messages behind it), while a person reading a long text sees it go on a few turns later.
//
// A connection holds a token from the moment it queues its next turn until that turn begins.
// All on the event-loop thread.
namespace quillet::readsWaiting {

class token {
 public:
  token();
  ~token();
  token(const token&) = delete;
  token& operator=(const token&) = delete;
};

// Whether some connection holds a token.
bool any();

}  // namespace quillet::readsWaiting
