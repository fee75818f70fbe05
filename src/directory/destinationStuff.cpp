/*
 * Works out a user's colour, tests node flags and answers questions about IPv4 addresses. The
 * subnet test turns dotted text into 32-bit numbers through strictIPv4 and compares under the
 * mask. The last two functions ask the system for its interfaces at each call, so a changed
 * network shows at the next call.
 */
#include "directory/destinationStuff.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>
#include <optional>

#include "core/IPutilities.h"

namespace quillet::destinationStuff {

const std::array<color, 21>& userColorTable() {
  static const std::array<color, 21> table = {{
      {127, 0, 0},   {0, 127, 0},   {0, 0, 127},   {127, 63, 0},  {127, 0, 63},  {63, 127, 0},
      {0, 127, 63},  {63, 0, 127},  {0, 63, 127},  {127, 127, 0}, {127, 0, 127}, {127, 127, 0},
      {0, 127, 255}, {127, 0, 127}, {0, 127, 127}, {190, 63, 0},  {190, 0, 63},  {63, 190, 0},
      {0, 190, 63},  {63, 0, 190},  {0, 63, 190},
  }};
  return table;
}

color XJNuserColorPickRandom(QStringView name) {
  const auto& table = userColorTable();
  const int32_t n = static_cast<int32_t>(table.size());
  int32_t h = 19;
  // h never passes 21 and a code point never passes 0x10FFFF, so the product fits.
  for (char32_t code : name.toUcs4()) h = (h * static_cast<int32_t>(code)) % n + 1;
  return table[h - 1];
}

bool XJNhasNodeFlag(QStringView flags, QStringView flag) {
  // contains finds an empty text in any string, so the first test is what makes an empty flag
  // false.
  return !flag.isEmpty() && flags.contains(flag, Qt::CaseInsensitive);
}

QString XJNplatform() { return QStringLiteral("linux"); }

namespace {

// A strictly dotted IPv4 address (IPutilities refuses the short and octal forms that the socket
// layer's own parser would take).
std::optional<QHostAddress> strictIPv4(const QString& text) {
  auto parts = IPutilities::parseIPAddress(text);
  if (!parts) return std::nullopt;
  quint32 value = 0;
  for (int32_t part : *parts) value = (value << 8) | static_cast<quint32>(part);
  return QHostAddress(value);
}

}  // namespace

bool sameSubnet(const QString& first, const QString& second, const QString& mask) {
  auto a = strictIPv4(first), b = strictIPv4(second), m = strictIPv4(mask);
  if (!a || !b || !m) return false;
  const quint32 bits = m->toIPv4Address();
  int prefix = 0;
  while (prefix < 32 && (bits & (0x80000000u >> prefix))) ++prefix;
  const quint32 expected = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
  if (bits != expected) return false;  // a mask with holes describes no subnet
  return b->isInSubnet(*a, prefix);
}

localAddress localIPv4() {
  for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
    const auto flags = itf.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      return {entry.ip().toString(), entry.netmask().toString()};
    }
  }
  return {};
}

bool isOwnAddress(const QString& ip) {
  const QHostAddress address(ip);
  if (address.isNull()) return false;
  if (address.isLoopback()) return true;
  const QList<QHostAddress> own = QNetworkInterface::allAddresses();
  // isEqual, unlike ==, also matches an IPv4 address with its IPv6-mapped form.
  return std::any_of(own.cbegin(), own.cend(),
                     [&](const QHostAddress& a) { return a.isEqual(address); });
}

}  // namespace quillet::destinationStuff
