#pragma once
// The peer's network settings, file "networking" directly in the data folder: the listening
// port, the ways of finding peers (service discovery, UDP broadcast, scans of IP ranges and their
// schedule), the connection cipher's pass phrase and switches, compression, routing through
// server peers, the server role, and who may administer this peer.
//
// The scan timer writes two keys that have no default: "scheduleScanTimelength" (a double, time
// units between scheduled scans) and "scheduleScanTimeUnit" (0 minutes, 1 hours, 2 days).
#include <QString>
#include <memory>

#include "core/Dictionary.h"
#include "core/IPscanRange.h"
#include "core/list.h"
#include "core/preferences.h"

namespace quillet {

class ZQnetworking : public preferences {
 public:
  explicit ZQnetworking(const QString& dataFolder);

  // The file in the data folder that keeps the key of "netPass" from one start to the next.
  static constexpr const char* keptKeyName = "pass phrase key";

  // The port a peer listens on when nothing else is set.
  static constexpr int32_t defaultListenPort = 3484;
  // The listening port that "listenPort" holding `value` stands for: a number from 1 to 65535
  // (a fraction cut), or the default port for anything else (a file edited by hand, say), which
  // could not be listened on.
  static int32_t heldListenPort(const variant& value);
  // heldListenPort of the stored "listenPort".
  int32_t listenPort();

  // Sets every default pair in `defaults`, in the table's order.
  virtual void getDefaults(hash& defaults);
  // The ranges of "IPscanningRangeList" (see the overload).
  virtual std::shared_ptr<list> getIPscanningRanges();
  // The ranges of a list text as IPscanRange records, the last range of the text first; pieces
  // that are no range are skipped. Null for the empty text.
  virtual std::shared_ptr<list> getIPscanningRanges(const QString& rangeList);
  // The addresses of the active ranges, each mapped to the order in which it was first met
  // (0, 1, 2 ...). Null when "IPscanningRangeList" is empty.
  virtual std::unique_ptr<Dictionary> getScanningRangesIPlist();
};

}  // namespace quillet
