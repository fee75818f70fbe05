#pragma once
#include <cstdint>

namespace quillet {

// The owner of a UDP notifier (the server): told of every socket error, with the socket's error
// code. The call arrives from the event loop, never from inside the notifier's constructor; the
// client may close the notifier there but must drop it later (deleteLater), not inside the call.
class UDPnotifierClient {
 public:
  virtual ~UDPnotifierClient() = default;
  virtual void UDPerror(int32_t code) = 0;
};

}  // namespace quillet
