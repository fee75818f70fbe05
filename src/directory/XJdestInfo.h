#pragma once
// Where a destination can be reached and whether it is, as far as this peer last learned.
#include <QString>

namespace quillet {

class XJdestInfo {
 public:
  virtual ~XJdestInfo() = default;

  // The address for people to read; each kind of address gives its own.
  virtual QString getPrintableAddress();

  bool available = false;  // marked available: reachable when this peer last heard
};

}  // namespace quillet
