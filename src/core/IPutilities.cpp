/*
 * Turns typed text into ports, addresses and ranges, or into a verdict with the alert to show.
 * Runs of digits go through one bounded reader, parseBoundedNumber; parseIPAddress calls it for
 * the four numbers in turn, and the address and range checks build on parseIPAddress. checkPort
 * takes a number that has already been read, so a typed port goes through parsePort first. Nothing
 * is kept between calls.
 */
#include "core/IPutilities.h"

namespace quillet::IPutilities {

namespace {

constexpr int32_t kHighestOctet = 255;

// The value of a run of decimal digits that must not pass `highest`, or nothing when the run is
// empty, holds anything but ASCII digits, or is too large. Stops before overflow, so a run of any
// length is safe.
std::optional<int32_t> parseBoundedNumber(QStringView digits, int32_t highest) {
  if (digits.isEmpty()) return std::nullopt;
  int32_t value = 0;
  for (QChar c : digits) {
    // Compared by code point because QChar::isDigit would also accept the digits of other scripts.
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    // Tested after each digit, so `value` is at most `highest` when the next digit comes: with
    // 65535 the largest value ever formed is 655359, well inside int32_t. Leading zeros leave it
    // at 0 and do not count against the limit.
    if (value > highest) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::array<int32_t, 4>> parseIPAddress(QStringView address) {
  const QStringView text = address.trimmed();
  std::array<int32_t, 4> numbers{};
  qsizetype from = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const bool last = i + 1 == numbers.size();
    // The last number takes the rest of the text, so a fifth part cannot slip by: in "1.2.3.4.5"
    // it is "4.5", which is refused for its dot.
    const qsizetype dot = last ? text.size() : text.indexOf(u'.', from);
    if (dot < 0) return std::nullopt;
    const auto number = parseBoundedNumber(text.sliced(from, dot - from), kHighestOctet);
    if (!number) return std::nullopt;
    numbers[i] = *number;
    // After a dot that ends the text, as in "1.2.3.", this equals text.size(); sliced still allows
    // that with length 0, and the empty run is refused.
    from = dot + 1;
  }
  return numbers;
}

IPverdict checkPort(int32_t port) {
  if (port >= kLowestPort && port <= kHighestPort) return {true, std::nullopt};
  return {false, IPalert{kCautionAlert, "Invalid Port Number",
                         "The port number must be between 1024 and 65535, inclusive."}};
}

std::optional<int32_t> parsePort(QStringView text) {
  // Applies the upper limit only: "80" reads as 80, and checkPort is what refuses ports below
  // 1024.
  return parseBoundedNumber(text.trimmed(), kHighestPort);
}

IPverdict checkIPAddress(QStringView address) {
  if (parseIPAddress(address)) return {true, std::nullopt};
  return {false,
          IPalert{kCautionAlert, "Invalid IP address",
                  "IP addresses consist of four numbers separated by dots, e.g. 192.168.1.1"}};
}

IPverdict checkIPrange(QStringView address, QStringView rangeEnd, QString& prefix, int32_t& start) {
  const auto numbers = parseIPAddress(address);
  if (!numbers) return {false, std::nullopt};
  const QStringView text = address.trimmed();
  // The address has been parsed by now, so it has exactly three dots and the last one ends the
  // prefix.
  prefix = text.first(text.lastIndexOf(u'.') + 1).toString();
  start = (*numbers)[3];

  const QStringView ending = rangeEnd.trimmed();
  if (ending.isEmpty()) return {true, std::nullopt};
  const auto end = parseBoundedNumber(ending, kHighestOctet);
  if (!end) {
    return {false, IPalert{kCautionAlert, "The IP range number must be between 0 and 255", {}}};
  }
  // An ending equal to the start passes and gives a range of one address.
  if (*end < start) {
    return {false, IPalert{kCautionAlert,
                           "The IP range's ending number must not be below its beginning number",
                           {}}};
  }
  return {true, std::nullopt};
}

}  // namespace quillet::IPutilities
