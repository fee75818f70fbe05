/*
 * Supplies the network settings with their defaults and turns raw stored values into usable ones.
 * The constructor fills a hash from the table and hands it to the base class's initialize. For
 * scans, the stored range text becomes a list of range records and then a numbered set of
 * addresses. An empty text travels through both steps as null, which differs from a list or
 * dictionary with nothing in it.
 */
#include "core/ZQnetworking.h"

#include <vector>

#include "core/aHash.h"
#include "core/listUtilities.h"
#include "core/stringUtilities.h"

namespace quillet {

namespace {

struct defaultPair {
  QString key;
  variant value;
};

// The defaults, in the order in which they are added. "netPass" is the pass phrase every peer of
// an office shares out of the box; "adminNames" lists who may administer this peer by control
// mail (names joined by ";"), nobody until the user says so.
const std::vector<defaultPair>& defaultPairs() {
  static const std::vector<defaultPair> pairs = {
      {"GetDestsFromNodeAtIP", QString()},
      {"GetDestsFromNodeAtIPActive", false},
      {"IPscanningActive", false},
      {"IPscanningRangeList", QString()},
      {"IPscanningMaxConnections", int32_t{50}},
      {"IPscanningTimeout", int32_t{2}},
      {"listenPort", ZQnetworking::defaultListenPort},
      {"useBonjour", false},
      {"useUDPscan", true},
      {"netPass", "vondagle"},
      {"useEncryption", true},
      {"useCompression", true},
      {"routing", QString()},
      {"maxHops", int32_t{5}},
      {"server", false},
      {"directToServer", false},
      {"serverAutoDelete", true},
      {"scheduleScan", false},
      {"adminNames", QString()},
  };
  return pairs;
}

}  // namespace

ZQnetworking::ZQnetworking(const QString& dataFolder) {
  aHash defaults;
  // getDefaults is virtual, but during construction this class's version runs; an override in a
  // subclass is not reached.
  getDefaults(defaults);
  initialize(dataFolder, &defaults, QStringLiteral("networking"), QStringLiteral("prefs"), {});
}

int32_t ZQnetworking::heldListenPort(const variant& value) {
  const double port = value.toDouble();
  // Written so that NaN fails too.
  if (!(port >= 1 && port < 65536)) return defaultListenPort;
  // The check above keeps the number where the cast is defined: 65535.9 becomes 65535, while 65536
  // has already gone to the default.
  return static_cast<int32_t>(port);
}

int32_t ZQnetworking::listenPort() { return heldListenPort(get(QStringLiteral("listenPort"))); }

void ZQnetworking::getDefaults(hash& defaults) {
  for (const defaultPair& pair : defaultPairs()) defaults.set(pair.key, pair.value);
}

std::shared_ptr<list> ZQnetworking::getIPscanningRanges() {
  return getIPscanningRanges(get("IPscanningRangeList").toString());
}

std::shared_ptr<list> ZQnetworking::getIPscanningRanges(const QString& rangeList) {
  if (rangeList.isEmpty()) return nullptr;
  auto ranges = std::make_shared<list>();
  const list pieces = listUtilities::splitList(rangeList, ",");
  for (const variant& piece : pieces.a) {
    auto range = std::make_shared<IPscanRange>();
    if (range->unserialize(piece.toString())) ranges->push(range);
  }
  return ranges;
}

std::unique_ptr<Dictionary> ZQnetworking::getScanningRangesIPlist() {
  const std::shared_ptr<list> ranges = getIPscanningRanges();
  if (!ranges) return nullptr;
  auto addresses = std::make_unique<Dictionary>();
  for (const variant& element : ranges->a) {
    const auto range = element.as<IPscanRange>();
    // If every range is switched off, the result is an empty dictionary, not null.
    if (!range || !range->active) continue;
    for (int32_t n = range->ipstart; n <= range->ipend; ++n) {
      const QString address = range->prefix + stringUtilities::integerToString(n);
      if (!addresses->HasKey(address)) {
        // The count before the insert is the next free number. For a text with 1-3 and then 2-4,
        // the later range is walked first: 2, 3 and 4 get 0, 1 and 2, then 1 gets 3, while 2 and 3
        // keep theirs.
        addresses->set(address, static_cast<int32_t>(addresses->Count()));
      }
    }
  }
  return addresses;
}

}  // namespace quillet
