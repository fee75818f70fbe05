#pragma once
// Plain functions that the directory and the transport share: the display colour of a user
// name, the test of a node flag, this system's platform text and the subnet test. They hold no
// state, so the networking module re-exports them as they stand.
#include <QString>
#include <QStringView>
#include <array>

#include "core/color.h"

namespace quillet::destinationStuff {

// The 21 display colours of user names, entry 1 first. Entries 10 and 12 are the same colour,
// and so are 11 and 14; every peer holds the same table.
const std::array<color, 21>& userColorTable();

// The display colour of a user name, from the name alone, so that every peer shows a user in
// the same colour: h starts at 19 and becomes (h * code) mod 21 + 1 for each character's code.
color XJNuserColorPickRandom(QStringView name);

// True when the node flags `flags` hold the letter `flag` (letter case aside); false for an empty
// `flag`. Node flags are single letters; "s" marks a server.
bool XJNhasNodeFlag(QStringView flags, QStringView flag);

// The platform text of this system, carried in messages, hello packets and our own destination.
QString XJNplatform();

// True when the dotted IPv4 addresses `first` and `second` lie in one subnet of the dotted
// netmask `mask` (address and mask arithmetic). False when either address or the mask is not
// one, and for a mask whose one bits do not run unbroken from the top.
bool sameSubnet(const QString& first, const QString& second, const QString& mask);

// The IPv4 address and netmask of the machine's network interface: the first interface that is
// up and running and not the loopback, that has an IPv4 address. Both are empty when there is
// none.
struct localAddress {
  QString address;
  QString mask;
};
localAddress localIPv4();

// True when `ip` is an address of this machine: a loopback address, or one of its interfaces'.
// A TCP peer elsewhere cannot connect from such an address, so a connection from it is our own.
bool isOwnAddress(const QString& ip);

}  // namespace quillet::destinationStuff
