#pragma once

namespace quillet {

// Hears of the start and the end of one network scan (the messaging engine).
class XJnetworkScannerClient {
 public:
  virtual ~XJnetworkScannerClient() = default;
  // The scan has ended, normally or by abortScan: the scanner's last act, once.
  virtual void XJnetworkScannerFinished() = 0;
  // A scan has started: the scanner's first act, from its constructor.
  virtual void XJnetworkScannerScanning() = 0;
};

}  // namespace quillet
