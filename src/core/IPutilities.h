#pragma once
// Checks of what the user types into the networking windows before it is stored: the listening
// port, an IPv4 address and an IP scanning range. The checks are plain functions without state;
// each says whether the entry is usable and, when it is not, which caution alert explains why.
// Showing that alert is the widget layer's business (core/ui/IPutilitiesAlerts.h).
//
// Numbers are read strictly: an address is the whole entry (surrounding blanks aside), four runs
// of decimal digits joined by single dots, each run worth 0 to 255 (leading zeros allowed); a range
// ending is digits only. Text around an address or a number is refused, never skipped.
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace quillet::IPutilities {

inline constexpr int32_t kLowestPort = 1024;
inline constexpr int32_t kHighestPort = 65535;
inline constexpr int32_t kCautionAlert = 2;

// A caution alert to show for a refused entry; an empty explanation shows none.
struct IPalert {
  int32_t type = kCautionAlert;
  QString message;
  QString explanation;
  friend bool operator==(const IPalert&, const IPalert&) = default;
};

// The outcome of a check: whether the entry is usable, and the alert that tells the user why not
// (absent when valid, and where a check refuses silently).
struct IPverdict {
  bool valid = false;
  std::optional<IPalert> alert;
};

// The four numbers of a dotted IPv4 address, or nothing when `address` is not one.
std::optional<std::array<int32_t, 4>> parseIPAddress(QStringView address);

// Valid when `port` lies from 1024 to 65535, both included.
IPverdict checkPort(int32_t port);

// The number a port entry holds: digits only (surrounding blanks aside), at most 65535. Nothing
// for an empty entry, any other character or a larger number, however long, so that no entry can
// wrap round into the range.
std::optional<int32_t> parsePort(QStringView text);

// Valid when `address` is an IPv4 address as described at the top of this file.
IPverdict checkIPAddress(QStringView address);

// Splits `address` into `prefix` (its first three numbers, each with its dot, as typed, such as
// "192.168.1.") and `start` (its fourth number), then checks the ending number `rangeEnd` against
// them; an empty (or blank) ending is a range of one address. When `address` is no IPv4 address
// the result is invalid without an alert (the window checks the address first and has already
// said so) and `prefix` and `start` are left untouched; otherwise both are set, also when the
// ending is refused.
IPverdict checkIPrange(QStringView address, QStringView rangeEnd, QString& prefix, int32_t& start);

}  // namespace quillet::IPutilities
