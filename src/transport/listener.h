#pragma once
// A listening socket, as its owner (the server) sees it.
#include <QString>

namespace quillet {

class listener {
 public:
  virtual ~listener() = default;

  // Stops listening; connections already accepted go on.
  virtual void stop() = 0;
  // Listens on the address and port currently set; a failure reaches the client as an error.
  virtual void startListening() = 0;
  // This machine's address as peers reach it; empty while not listening.
  virtual QString getLocalIPaddress() = 0;
};

}  // namespace quillet
