#pragma once
// What the networking window needs of the running program: the networking settings it edits, the
// store that keeps its place, and two questions about the network that only the node and the
// server can answer. The application implements it; tests pass a fake. Main thread only.
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace quillet {

class ZQnetworking;
class preferences;

// Runs the scan address list modally over the three values, with `parent` as its window: true
// when the user confirmed it, the three values then replaced by the edited ones; false leaves
// them untouched.
using scanListEditor = std::function<bool(QWidget* parent, QString& rangeList, int32_t& timeout,
                                          int32_t& maxConnections)>;

class networkingHost {
 public:
  virtual ~networkingHost() = default;

  // The networking settings store; it outlives the window.
  virtual ZQnetworking& networking() = 0;
  // The window-states store; it outlives the window.
  virtual preferences& winStates() = 0;
  // Whether another peer that serves (flag "s", on or off, not this user) is known at an address
  // in this computer's own subnet: then this one may not volunteer as a server.
  virtual bool serverInMySubnet() = 0;
  // Whether service discovery cannot be used on this machine.
  virtual bool noBonjour() = 0;
};

}  // namespace quillet
