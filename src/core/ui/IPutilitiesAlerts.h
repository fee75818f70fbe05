#pragma once
// The networking windows' entry checks with their alerts: the checks of core/IPutilities.h, and a
// modal caution alert with the check's message and explanation for an entry that is refused.
// Main thread only; each call returns once the user has closed its alert.
#include <QString>
#include <cstdint>

namespace quillet::IPutilities {

// True when `port` lies from 1024 to 65535; otherwise false, after the "Invalid Port Number"
// alert when `showAlert` is true.
bool IPutilsValidatePort(int32_t port, bool showAlert);

// True when `address` is a dotted IPv4 address; otherwise false, after the "Invalid IP address"
// alert when `showAlert` is true.
bool IPutilsValidateIPAddress(const QString& address, bool showAlert);

// True when `address` and the ending number `rangeEnd` make a usable IP scanning range; sets
// `prefix` and `start` as checkIPrange does. A refused ending is explained by an alert when
// `showAlert` is true; an address that is no IPv4 address is refused without one, because the
// window has checked and reported the address already.
bool IPutilsValidateIPrange(const QString& address, const QString& rangeEnd, bool showAlert,
                            QString& prefix, int32_t& start);

}  // namespace quillet::IPutilities
