#pragma once
// A browse for the instances of one DNS-SD service type. It reports to its handler as instances
// appear (XJbonjourHandler::startLookup) and go away (XJbonjourHandler::setUnavailable), and
// stops when it is destroyed.
#include <QString>

namespace quillet {

class bonjourBrowser {
 public:
  virtual ~bonjourBrowser() = default;
  // Starts browsing for `type` in `domain` (empty: the default domains). True when browsing has
  // started; events follow on the event loop.
  virtual bool browse(const QString& type, const QString& domain) = 0;
  // Whether this machine's DNS-SD client can be used.
  virtual bool Available() = 0;
};

}  // namespace quillet
