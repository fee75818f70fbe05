#pragma once
#include <QString>

namespace quillet {

// What the destination list reads of the local node: its own user name (which a rename can
// change) and the program's version. The node implements it and owns the list.
class XJnodeIdentity {
 public:
  virtual ~XJnodeIdentity() = default;

  virtual QString getMyname() = 0;
  virtual QString getVersion() = 0;
};

}  // namespace quillet
