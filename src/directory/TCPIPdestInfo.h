#pragma once
#include "directory/XJdestInfo.h"

namespace quillet {

// A destination reached over TCP/IP.
class TCPIPdestInfo : public XJdestInfo {
 public:
  QString getPrintableAddress() override { return ipAddr; }

  QString ipAddr;  // dotted IPv4 address; empty while none has been learned
};

}  // namespace quillet
